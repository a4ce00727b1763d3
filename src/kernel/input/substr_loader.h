// The test load of the files listed in SUBSTR_LIST.
//
// The reader of the substructure list proves that every listed file can be
// loaded before it accepts it, and forgets what was loaded. The substructure
// loader lives above this library, so the reader calls it through this one
// seam; the program installs the real loader at start-up.
#pragma once

#include <cstdint>
#include <functional>

#include "kernel/foundation/string_tg.h"

namespace kernel::input {

// Kinds of substructure file the loader knows.
inline constexpr int8_t kSubstrKindSubstructure = 4;
inline constexpr int8_t kSubstrKindMolfile = 1;  // MDL molfile or SD file
inline constexpr int8_t kSubstrKindKbf = 3;
inline constexpr int8_t kSubstrKindAny = 5;  // try 4, then 1, then 3

// Loads structure `number` (from 1) of the file at `path` into a scratch
// object and drops it again. `kind` comes in as one of the kinds above and,
// for kSubstrKindAny, goes out as the kind found; `offset` -1 lets the loader
// locate the structure itself. True when the structure loaded; on failure the
// loader has appended its own message to "karven.wrn" of the run folder.
using SubstrTestLoader = std::function<bool(const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset)>;

// Installs the loader the reader calls and returns the previous one; an empty
// function puts the default back. Not synchronised: install it before any
// input file is read.
SubstrTestLoader SetSubstrTestLoader(SubstrTestLoader loader);

// Calls the installed loader.
bool TestLoadSubstr(const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset);

// The default while no loader is installed: a file that opens for reading is
// accepted (kind unchanged); any other path gets the loader's own message,
// "Couldn't open " path " !\n" in "karven.wrn" of the run folder, and false. It proves less
// than the real loader (the content is not parsed) and never more.
bool FileOpensLoader(const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset);

}  // namespace kernel::input
