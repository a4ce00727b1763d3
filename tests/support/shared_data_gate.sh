#!/bin/sh
# shared_data_gate.sh FOLDER COMMAND [ARG...]: runs a command that reads the shared data beside the checkout.
# Without FOLDER it exits 77 (a skipped test), or 1 under CI=true, where the folder must always be there.
folder=$1
shift
if [ ! -d "$folder" ]; then
  case "$CI" in
    true | 1)
      echo "$folder missing (CI=true: the shared folder must lie beside the checkout)"
      exit 1
      ;;
  esac
  echo "$folder missing: skipped"
  exit 77
fi
exec "$@"
