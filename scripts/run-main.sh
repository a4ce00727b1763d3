#!/usr/bin/env bash
# The main job. Until the generator exists it reports what the release build produced.
set -euo pipefail
build_dir=${1:-build/release}
echo "Release build in $build_dir:"
find "$build_dir" -maxdepth 3 -type f \( -name '*.a' -o -perm -u+x \) ! -name '*.sh' ! -path '*/CMakeFiles/*' \
  | sed "s|^$build_dir/|  |" | sort
