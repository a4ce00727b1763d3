// The texts of the message boxes a recording shows, in order (queries and beeps left out).
#pragma once

#include <string>
#include <vector>

#include "gui/user_messages.h"

namespace testing_support {

inline std::vector<std::string> MessageTexts(const RecordingUserMessages& messages) {
  std::vector<std::string> out;
  for (const RecordingUserMessages::Entry& e : messages.entries) {
    if (e.kind == RecordingUserMessages::Entry::kMessage) out.push_back(e.text);
  }
  return out;
}

}  // namespace testing_support
