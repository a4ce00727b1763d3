/*
 * Keeps a text as a list of lines and finds groups and keys by classifying those lines again on
 * each call. No index is stored beside the lines, so an edit has nothing else to update. Get, Keys
 * and the search in Set share one walk over the key lines, which is why they agree on what belongs
 * to a group. Parse and Serialize convert between the lines and the bytes.
 */
#include "gui/ini_document.h"

namespace {

enum class LineKind { kOther, kGroup, kKey };

// The views point into the line given to Classify and end with it, so callers copy what they
// return, and Set remembers a line's index.
struct LineInfo {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // group or key name, trimmed
  std::string_view value;  // raw value of a key line
};

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The name is trimmed but the value is not: "  k = v " gives the name "k" and the value " v ". A
// line that starts with '[' is never a key, even when it lacks the ']' and holds an '='.
LineInfo Classify(std::string_view line) {
  LineInfo info;
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#') return info;
  if (t.front() == '[') {
    if (t.back() == ']') {
      info.kind = LineKind::kGroup;
      // A lone "[" fails the test above, so two characters at least are present here. "[]" yields
      // the empty name and thus leads back to the empty group.
      info.name = Trim(t.substr(1, t.size() - 2));
    }
    return info;
  }
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return info;
  info.kind = LineKind::kKey;
  info.name = Trim(line.substr(0, eq));
  info.value = line.substr(eq + 1);
  return info;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Calls f(index, info) for every key line of the group, in file order.
template <typename F>
void ForEachKeyLine(const std::vector<std::string>& lines, std::string_view group, F&& f) {
  bool inside = group.empty();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineInfo info = Classify(lines[i]);
    if (info.kind == LineKind::kGroup) {
      // Decided anew at every header, so another group's header ends the walk's interest and a
      // repeated header resumes it.
      inside = info.name == group;
    } else if (inside && info.kind == LineKind::kKey) {
      // The callback returns false to stop the walk early.
      if (!f(i, info)) return;
    }
  }
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) == kBom) {
    doc.bom_ = std::string(kBom);
    bytes.remove_prefix(kBom.size());
  }
  while (!bytes.empty()) {
    const auto nl = bytes.find('\n');
    std::string_view line = bytes.substr(0, nl);
    // Every carriage return at the end: a file edited on several systems may carry more than one, and a
    // value never holds one (Write turns them into blanks), so a save keeps the text as it was read.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines_.emplace_back(line);
    // Reached when the last line has no line feed. "a\nb" and "a\nb\n" both give two lines, as the
    // loop ends once no bytes remain.
    if (nl == std::string_view::npos) break;
    bytes.remove_prefix(nl + 1);
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out = bom_;
  for (const std::string& line : lines_) {
    out += line;
    out += '\n';
  }
  return out;
}

std::optional<std::string> IniDocument::Get(std::string_view group, std::string_view key) const {
  std::optional<std::string> found;
  ForEachKeyLine(lines_, group, [&](std::size_t, const LineInfo& info) {
    // The first of several equal keys wins; Set picks the same one, so a value just set is the one
    // read back.
    if (info.name != key) return true;
    found = std::string(info.value);
    return false;
  });
  return found;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Keys(std::string_view group) const {
  std::vector<std::pair<std::string, std::string>> keys;
  ForEachKeyLine(lines_, group, [&](std::size_t, const LineInfo& info) {
    keys.emplace_back(std::string(info.name), std::string(info.value));
    return true;
  });
  return keys;
}

// The names are not checked here: callers test them with ValidKey and ValidGroup first, as
// IniFile::Write does.
void IniDocument::Set(std::string_view group, std::string_view key, std::string_view value) {
  std::optional<std::size_t> same;
  ForEachKeyLine(lines_, group, [&](std::size_t i, const LineInfo& info) {
    if (info.name != key) return true;
    same = i;
    return false;
  });
  if (same) {
    std::string& line = lines_[*same];
    // Cuts behind the first '=', which a key line is sure to have, so the name keeps its spacing:
    // "k = 1" set to "2" becomes "k =2".
    line.erase(line.find('=') + 1);
    line += value;
    return;
  }
  std::string text(key);
  text += '=';
  text += value;
  // After the group's last key line, else after its last header; a missing group goes at the end.
  std::optional<std::size_t> after;
  bool inside = group.empty();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineInfo info = Classify(lines_[i]);
    if (info.kind == LineKind::kGroup) {
      inside = info.name == group;
      // A header counts only while no place is known: with "[a]", "x=1", "[a]" the new line goes
      // behind "x=1".
      if (inside && !after) after = i;
    } else if (inside && info.kind == LineKind::kKey) {
      after = i;
    }
  }
  if (after) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*after + 1), std::move(text));
  } else if (group.empty()) {
    // The front lies before any header, the one place sure to belong to the empty group.
    lines_.insert(lines_.begin(), std::move(text));
  } else {
    std::string header(1, '[');
    header += group;
    header += ']';
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(text));
  }
}

bool IniDocument::ValidKey(std::string_view key) {
  if (key.empty() || Trim(key) != key || HasLineBreak(key)) return false;
  if (key.find('=') != std::string_view::npos) return false;
  // Classify would take such a line for a header or a comment.
  return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

bool IniDocument::ValidGroup(std::string_view group) {
  return Trim(group) == group && !HasLineBreak(group) && group.find(']') == std::string_view::npos;
}
