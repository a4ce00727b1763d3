// The current-atom entry of the editor's main window: an atom name, blanks and a valence ("Si 4"). The
// checks of a typed entry, the built-in entries of the list and the text of the user's entries in the
// settings ("UserAtoms") are plain functions over the list's texts.
#pragma once

#include <string>
#include <vector>

namespace atom_entry {

inline constexpr const char* kNameMissing = "Name of atom missing";
inline constexpr const char* kBadValence = "An atoms valency must be in [1,12]";
inline constexpr const char* kNameTooLong = "The name of an atom can have at most 15 characters";
// The valence of an entry that blocks the click that asked.
inline constexpr int kInvalid = -255;
inline constexpr int kMaxNameLength = 15;

// The seven entries every list starts with: the name padded with blanks to 10 characters, then the valence
// ("?" for the wildcard "X").
const std::vector<std::string>& BuiltInEntries();
inline constexpr int kBuiltInCount = 7;

struct Checked {
  std::string text;  // the entry without blanks at its ends
  std::string name;
  int valence = kInvalid;   // kInvalid when the entry was refused
  std::string message;      // why it was refused; empty otherwise
  bool append = false;      // a valid entry not yet in the list: it becomes a user entry
};

// The name is the text before the first blank, the valence the rest read as a decimal number (0 when it is
// none, as for "?"); a text that starts with a digit is a valence without a name. A text equal to one of the entries is taken as it is; otherwise an empty name, a
// valence outside 1..12 or a name too long for an atom type refuses it.
Checked CheckEntry(const std::string& text, const std::vector<std::string>& entries);

// Every entry from the eighth on, each followed by one blank.
std::string UserAtomsText(const std::vector<std::string>& entries);
// The entries a "UserAtoms" text lists, each as name, one blank and valence.
std::vector<std::string> ReadUserAtoms(const std::string& text);
// Removes every entry equal to an earlier one; the first stays.
void RemoveDuplicates(std::vector<std::string>& entries);

}  // namespace atom_entry
