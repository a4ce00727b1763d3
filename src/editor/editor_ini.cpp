/*
 * Reads and writes single keys of one settings group and converts numbers to blank-separated
 * decimal text and back. The typed methods all end in ReadString or WriteString, which open the
 * file object, use it and drop it; an object opened by hand with Open is therefore replaced and
 * gone after such a call. The readers first fill a local array, so the caller's variables change
 * only when there was a value.
 */
#include "editor/editor_ini.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, which has to outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Optional sign and the digits that follow; anything after them is ignored, no digits give 0.
int ToShort(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // The cap keeps long digit strings from overflowing: the value is at most 100000 before each
    // step. "70000" stays 70000 here and is clamped to 32767 below.
    value = std::min<long>(value * 10 + (c - '0'), 100000);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int16_t>::min(),
                                           std::numeric_limits<int16_t>::max()));
}

// Numbers are written without a limit, though ReadNumbers clamps them to 16 bits: 40000 is stored
// as "40000" and comes back as 32767.
std::string Joined(std::initializer_list<int> numbers) {
  std::string text;
  for (int n : numbers) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  return text;
}

}  // namespace

EditorIni::EditorIni(std::string file_name, std::string group)
    : file_name_(std::move(file_name)), group_(std::move(group)) {}

EditorIni::~EditorIni() = default;

void EditorIni::Open() {
  ini_ = std::make_unique<IniFile>(file_name_);
  ini_->SelectGroup(group_);
}

void EditorIni::Close() { ini_.reset(); }

std::string EditorIni::ReadString(std::string_view key) {
  Open();
  std::string value = ini_->Read(key);
  Close();
  return value;
}

bool EditorIni::WriteString(std::string_view key, std::string_view value) {
  Open();
  const bool ok = ini_->Write(key, value);
  Close();
  return ok;
}

// The count must be at least 1, since the last number is stored without a check.
bool EditorIni::ReadNumbers(std::string_view key, int count, int* numbers) {
  const std::string value = ReadString(key);
  if (value.empty()) return false;
  std::string_view rest = TrimBlanks(value);
  // Each number but the last ends at the next blank. For "10" read as a point, the rest is empty
  // after the first number, so the second becomes 0.
  for (int i = 0; i + 1 < count; ++i) {
    const auto blank = std::find_if(rest.begin(), rest.end(), IsBlank) - rest.begin();
    numbers[i] = ToShort(rest.substr(0, static_cast<std::size_t>(blank)));
    rest = TrimBlanks(rest.substr(static_cast<std::size_t>(blank)));
  }
  // The last number gets the whole rest, and ToShort stops at the first blank: "1 2 3" read as a
  // point gives 1 and 2.
  numbers[count - 1] = ToShort(rest);
  return true;
}

bool EditorIni::ReadShort(std::string_view key, int16_t* value) {
  int n[1];
  if (!ReadNumbers(key, 1, n)) return false;
  *value = static_cast<int16_t>(n[0]);
  return true;
}

bool EditorIni::ReadPoint(std::string_view key, QPoint* point) {
  int n[2];
  if (!ReadNumbers(key, 2, n)) return false;
  *point = QPoint(n[0], n[1]);
  return true;
}

bool EditorIni::ReadSize(std::string_view key, QSize* size) {
  int n[2];
  if (!ReadNumbers(key, 2, n)) return false;
  *size = QSize(n[0], n[1]);
  return true;
}

bool EditorIni::ReadPosSize(std::string_view key, QPoint* point, QSize* size) {
  int n[4];
  if (!ReadNumbers(key, 4, n)) return false;
  *point = QPoint(n[0], n[1]);
  *size = QSize(n[2], n[3]);
  return true;
}

bool EditorIni::WriteShort(int16_t value, std::string_view key) { return WriteString(key, Joined({value})); }

bool EditorIni::WritePoint(QPoint point, std::string_view key) {
  return WriteString(key, Joined({point.x(), point.y()}));
}

bool EditorIni::WriteSize(QSize size, std::string_view key) {
  return WriteString(key, Joined({size.width(), size.height()}));
}

// The order x, y, width, height has to match the one ReadPosSize takes apart.
bool EditorIni::WritePosSize(QPoint point, QSize size, std::string_view key) {
  return WriteString(key, Joined({point.x(), point.y(), size.width(), size.height()}));
}
