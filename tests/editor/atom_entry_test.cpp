/*
 * Checks the text side of the atom list: how typed text is split into a name and a valence,
 * whether it may join the list, and how the user's own entries are written to one string and read
 * back. The built-in entries are the common base, both as the list that typed text is compared
 * with and as the part skipped when the user's entries are written. Most cases sit in tables, one
 * input per row beside the full expected result.
 */
#include "editor/atom_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using atom_entry::CheckEntry;

TEST(AtomEntry, TheSevenBuiltInEntriesArePaddedToTenCharacters) {
  const std::vector<std::string>& e = atom_entry::BuiltInEntries();
  ASSERT_EQ(e.size(), 7u);
  const char* names[] = {"C", "O", "N", "FV", "H", "Cl", "X"};
  const char* valences[] = {"4", "2", "3", "1", "1", "1", "?"};
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].size(), 11u) << e[i];
    // Ten blanks are added before the cut, so a shorter name is filled up: "Cl" becomes "Cl" and
    // eight blanks, and the valence follows at index 10.
    EXPECT_EQ(e[i].substr(0, 10), (std::string(names[i]) + std::string(10, ' ')).substr(0, 10));
    EXPECT_EQ(e[i].substr(10), valences[i]);
  }
}

TEST(AtomEntry, ChecksOfTypedEntries) {
  const std::vector<std::string> entries = atom_entry::BuiltInEntries();
  // An empty message with append false means the text is already in the list. On a refusal the
  // valence is kInvalid, but the name found so far is still returned. The rows mark the limits:
  // valences 1 and 12 pass while 0 and 13 fail, and a name of 15 characters passes while one of 16
  // fails.
  struct Case {
    std::string text;
    std::string name;
    int valence;
    std::string message;
    bool append;
  } cases[] = {
      {"Si 4", "Si", 4, "", true},
      {"  Si    4  ", "Si", 4, "", true},
      {"C         4", "C", 4, "", false},  // a list entry as it is
      {"X         ?", "X", 0, "", false},  // the wildcard's "?" reads as 0, accepted unchecked
      {"N 5", "N", 5, "", true},           // appended; the drawing then takes the built-in N
      {"Se 13", "Se", atom_entry::kInvalid, atom_entry::kBadValence, false},
      {"Se 0", "Se", atom_entry::kInvalid, atom_entry::kBadValence, false},
      {"Se -2", "Se", atom_entry::kInvalid, atom_entry::kBadValence, false},
      {"Se", "Se", atom_entry::kInvalid, atom_entry::kBadValence, false},
      {"Se ?", "Se", atom_entry::kInvalid, atom_entry::kBadValence, false},
      {"Se 99999999999999999999", "Se", atom_entry::kInvalid, atom_entry::kBadValence, false},
      {"Se 12", "Se", 12, "", true},
      {"Se 1", "Se", 1, "", true},
      {"4", "", atom_entry::kInvalid, atom_entry::kNameMissing, false},
      {"  4 ", "", atom_entry::kInvalid, atom_entry::kNameMissing, false},
      {"2 Si", "", atom_entry::kInvalid, atom_entry::kNameMissing, false},
      {"", "", atom_entry::kInvalid, atom_entry::kNameMissing, false},
      {"   ", "", atom_entry::kInvalid, atom_entry::kNameMissing, false},
      {"Abcdefghijklmnop 2", "Abcdefghijklmnop", atom_entry::kInvalid, atom_entry::kNameTooLong, false},
      {"Abcdefghijklmno 2", "Abcdefghijklmno", 2, "", true},
  };
  for (const Case& c : cases) {
    const atom_entry::Checked got = CheckEntry(c.text, entries);
    EXPECT_EQ(got.name, c.name) << "'" << c.text << "'";
    EXPECT_EQ(got.valence, c.valence) << "'" << c.text << "'";
    EXPECT_EQ(got.message, c.message) << "'" << c.text << "'";
    EXPECT_EQ(got.append, c.append) << "'" << c.text << "'";
  }
}

TEST(AtomEntry, UserAtomsAreTheEntriesFromTheEighthOnEachFollowedByABlank) {
  std::vector<std::string> entries = atom_entry::BuiltInEntries();
  // The seven built-in entries are skipped by position, so the untouched list gives an empty
  // string.
  EXPECT_EQ(atom_entry::UserAtomsText(entries), "");
  entries.push_back("Si 4");
  EXPECT_EQ(atom_entry::UserAtomsText(entries), "Si 4 ");
  entries.push_back("Se 2");
  EXPECT_EQ(atom_entry::UserAtomsText(entries), "Si 4 Se 2 ");
}

TEST(AtomEntry, ReadingUserAtoms) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"", {}},
      {"Si 4 ", {"Si 4"}},
      {"  Si   4   Se 2 ", {"Si 4", "Se 2"}},
      {"Si 4 Sel", {"Si 4", "Sel "}},  // a name without its valence still makes an entry
      {"Si 4 Se", {"Si 4"}},           // two characters or fewer end the list
  };
  for (const Case& c : cases) EXPECT_EQ(atom_entry::ReadUserAtoms(c.text), c.entries) << "'" << c.text << "'";
  // What is written reads back.
  std::vector<std::string> entries = atom_entry::BuiltInEntries();
  // The new entries must go behind the seven built-in ones, because UserAtomsText starts at the
  // eighth.
  entries.insert(entries.end(), {"Si 4", "Se 2", "Ge 4"});
  EXPECT_EQ(atom_entry::ReadUserAtoms(atom_entry::UserAtomsText(entries)),
            (std::vector<std::string>{"Si 4", "Se 2", "Ge 4"}));
}

TEST(AtomEntry, DuplicatesGoTheFirstStays) {
  std::vector<std::string> e = {"C 4", "Si 4", "C 4", "Si 4", "Si 4", "Se 2", "C 4"};
  atom_entry::RemoveDuplicates(e);
  // Equal entries need not be neighbours: "C 4" stands at 0, 2 and 6, and just the one at 0 is
  // kept. The order of the rest does not change.
  EXPECT_EQ(e, (std::vector<std::string>{"C 4", "Si 4", "Se 2"}));
  std::vector<std::string> none;
  atom_entry::RemoveDuplicates(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
