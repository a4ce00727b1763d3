/*
 * Hooks a trial load into the input reader: the file is read into a local object destroyed on
 * return, so just the result and the updated `kind` remain.
 */
#include "kernel/substructure/substr_test_loader.h"

#include "kernel/input/substr_loader.h"
#include "kernel/substructure/substr_inp.h"

// `kind` crosses the seam as a bare int8_t, so differing numberings would compile unnoticed.
static_assert(kernel::input::kSubstrKindSubstructure == kSubstrFileSubstr &&
                  kernel::input::kSubstrKindMolfile == kSubstrFileMolfile &&
                  kernel::input::kSubstrKindKbf == kSubstrFileKbf && kernel::input::kSubstrKindAny == kSubstrFileAny,
              "the input reader and the loader must agree on the file kinds");

bool LoadSubstrAndDrop(const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset) {
  SUBSTR_INP scratch;
  return Lese_SUBSTR(scratch, path, kind, number, offset);
}

void InstallSubstrTestLoader() { kernel::input::SetSubstrTestLoader(LoadSubstrAndDrop); }
