// Writing a file so that it is either the old one or the whole new one: the bytes go to a temporary file
// beside the target, which is then renamed over it.
#pragma once

#include <string>
#include <string_view>

// False, with the reason in `error` and the target untouched, when the temporary file cannot be made,
// written or renamed. A new file gets the usual permissions; a replaced one keeps its own. A symbolic
// link is followed, so its target is replaced and the link stays.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error);
