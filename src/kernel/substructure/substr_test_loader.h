// The generator input reader proves that every substructure file it lists
// loads, through the seam of the input library; the substructure library
// sits above it and supplies the real loader.
#pragma once

#include <cstdint>

#include "kernel/foundation/string_tg.h"

// Loads structure `number` of the file into a scratch object with Lese_SUBSTR
// and drops it; `kind` as Lese_SUBSTR takes and gives it.
bool LoadSubstrAndDrop(const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset);

// Makes LoadSubstrAndDrop the loader of the generator input reader. Programs
// that read generator input files call it once at start-up.
void InstallSubstrTestLoader();
