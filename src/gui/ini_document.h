// The text of an INI file as lines, with reads and one-key edits that leave every other line as it was.
//
// A group starts at a line "[name]"; a key line is "name=value" inside a group (lines before the first group
// belong to the group with the empty name). Names are compared exactly, with blanks around them ignored. A
// value is everything after the first '=' up to the line end, raw: blanks are kept and nothing is unquoted.
// Lines that start with ';' or '#', blank lines and lines without '=' are kept as they are and are no keys.
// A group that appears in more than one place is one group whose keys follow file order.
//
// Parse accepts LF and CRLF line ends; Serialize writes LF after every line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniDocument {
 public:
  static IniDocument Parse(std::string_view bytes);
  std::string Serialize() const;

  // The value of the key in the group; nullopt when the group has no such key.
  std::optional<std::string> Get(std::string_view group, std::string_view key) const;
  // Names and values of the group's keys in file order.
  std::vector<std::pair<std::string, std::string>> Keys(std::string_view group) const;
  // Replaces the value of the key's line in place; a new key becomes the last key line of its group (right
  // after the header when the group has no key yet); a new group is appended at the end of the file.
  void Set(std::string_view group, std::string_view key, std::string_view value);

  const std::vector<std::string>& lines() const { return lines_; }

  // A key name that Set can store so that it reads back as itself: not empty, no '=', no line break, no
  // blank at either end, and not starting with '[', ';' or '#'.
  static bool ValidKey(std::string_view key);
  // A group name that reads back as itself: no ']' , no line break, no blank at either end.
  static bool ValidGroup(std::string_view group);

 private:
  std::string bom_;  // a UTF-8 byte order mark at the start of the file, written back
  std::vector<std::string> lines_;
};
