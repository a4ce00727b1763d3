/*
 * Checks SpectraDocument on files written into the fixture's folder and on a shared JCAMP-DX file
 * when there is one. Open reads Transpec records and Import reads peak lists or JCAMP-DX; both
 * fill a list that is counted from 1. SelectSpectrum copies an entry of that list into the current
 * spectrum, the edits change only this copy, and Save and SaveAs write the list. A load or save
 * that fails has to return false and leave list, title and path as they were. ms_paths and the
 * show flags of TranSpecWin are global, so a test that sets them affects what runs after it.
 */
#include "app/spectra_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "gui/user_messages.h"
#include "support/shared_data.h"

namespace {

using app_testing::AppTest;
using app_testing::Spectrum;
using testing_support::ReadFileBytes;

class SpectraDocumentTest : public AppTest {
 protected:
  std::string Path(const std::string& name) const { return (dir() / name).string(); }

  // Binary mode keeps line ends such as \r\n exactly as the test gives them. The temporary stream
  // closes at the end of the statement, so the file is complete before a document reads it.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // A Transpec file of the records in the order given.
  void WriteTranspec(const std::string& name, std::vector<TranSpecWin> records) const {
    std::ofstream out(Path(name), std::ios::binary);
    // The cast selects the output operator of the base class TranSpec. It needs an object that is
    // not const, which is why the records are taken by value.
    for (TranSpecWin& r : records) out << static_cast<TranSpec&>(r);
  }

  // Peaks are counted from 1 up to and including PeakCount, so a peak of mass 0 shows up in the
  // result like any other.
  static std::vector<int> Masses(const TranSpec& t) {
    std::vector<int> v;
    for (int i = 1; i <= t.PeakCount(); ++i) v.push_back(t.masses(KPOS, i));
    return v;
  }
  static std::vector<float> Intensities(const TranSpec& t) {
    std::vector<float> v;
    for (int i = 1; i <= t.PeakCount(); ++i) v.push_back(t.intensities(KPOS, i));
    return v;
  }

  // Documents get a pointer to this recorder. As a fixture member it outlives the documents, which
  // are locals of the test bodies.
  RecordingUserMessages messages_;
};

TEST_F(SpectraDocumentTest, OpenOrdersByIdentAndShowsTheLowestFirst) {
  // The file order 30, 10, 20 differs from the ident order, so the checks below cannot pass by
  // mere reading order.
  WriteTranspec("three.tra", {Spectrum(30, {{30, 100}}), Spectrum(10, {{10, 100}}), Spectrum(20, {{20, 100}})});
  SpectraDocument doc(&messages_);
  std::vector<std::string> seen;
  // A count of 0 means a message without a number and is recorded bare; a count of 1 turns
  // "Loading" into "Loading Spectra:1".
  doc.SetProgress([&](const std::string& message, uint32_t count) {
    seen.push_back(message + (count > 0 ? " " + SpectraDocument::CountText(count) : std::string()));
  });
  // Both flags are static and start at 1 here, so the zeros checked after Open can only come from
  // Open.
  TranSpecWin::showPeakMasses = 1;
  TranSpecWin::showSolution = 1;
  ASSERT_TRUE(doc.Open(Path("three.tra")));
  ASSERT_EQ(doc.count(), 3u);
  EXPECT_EQ(doc.spectrum(1).ident, 10u);
  EXPECT_EQ(doc.spectrum(2).ident, 20u);
  EXPECT_EQ(doc.spectrum(3).ident, 30u);
  EXPECT_EQ(doc.currentIndex(), 1u);
  EXPECT_EQ(doc.current().ident, 10u);
  EXPECT_EQ(Masses(doc.current()), std::vector<int>{10});
  // A spectrum that becomes current gets its group maxima.
  ASSERT_EQ(doc.current().groupMaxMass.x1_used, 1);
  EXPECT_EQ(doc.current().groupMaxMass(KPOS, 1), 10u);
  EXPECT_EQ(TranSpecWin::showPeakMasses, 0);
  EXPECT_EQ(TranSpecWin::showSolution, 0);
  EXPECT_EQ(doc.title(), "three.tra");
  // One call opens the load with no count, one follows for each record, and the last gives the
  // total.
  EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading Spectra:1", "Loading Spectra:2",
                                            "Loading Spectra:3", "Ready Spectra:3"}));
  EXPECT_TRUE(messages_.entries.empty());
}

TEST_F(SpectraDocumentTest, TwoRecordsOfOneIdentStayWithTheLaterInFront) {
  TranSpecWin earlier = Spectrum(7, {{50, 100}});
  earlier.name = "earlier";
  TranSpecWin later = Spectrum(7, {{60, 100}});
  later.name = "later";
  WriteTranspec("twice.tra", {Spectrum(9, {{9, 100}}), earlier, later});
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(Path("twice.tra")));
  ASSERT_EQ(doc.count(), 3u);
  EXPECT_STREQ(doc.spectrum(1).name.c_str(), "later");
  EXPECT_STREQ(doc.spectrum(2).name.c_str(), "earlier");
  EXPECT_EQ(doc.spectrum(3).ident, 9u);

  // Repeats far apart: each ident's records stand newest first.
  std::vector<TranSpecWin> mixed;
  // The digit becomes the ident and the letter gives the file order within it, so 5a, 5b, 5c must
  // come back as 5c, 5b, 5a, behind the records of 3 and 4.
  for (const char* tag : {"5a", "3a", "5b", "4a", "3b", "5c"}) {
    mixed.push_back(Spectrum(static_cast<uint32_t>(tag[0] - '0'), {{50, 100}}));
    mixed.back().name = tag;
  }
  WriteTranspec("mixed.tra", mixed);
  // The document still holds the three spectra of twice.tra; the six names expected below show
  // that Open replaces the list and does not append to it.
  ASSERT_TRUE(doc.Open(Path("mixed.tra")));
  std::vector<std::string> names;
  for (uint32_t i = 1; i <= doc.count(); ++i) names.push_back(doc.spectrum(i).name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"3b", "3a", "4a", "5c", "5b", "5a"}));
}

TEST_F(SpectraDocumentTest, PeakListsSplitIntoSpectraNormalisedToOneHundred) {
  struct Expected {
    uint32_t ident;
    std::vector<int> masses;
    std::vector<float> intensities;
  };
  struct Case {
    const char* text;
    std::vector<Expected> spectra;
  };
  // Each spectrum is scaled by its own largest intensity and idents are given from 1 in order of
  // appearance. In the first case the second spectrum has 80 and 30, which become 100 and 30 / 80
  // * 100 = 37.5.
  const std::vector<Case> cases = {
      // The mass falls back from 43 to 41: a second spectrum begins.
      {"41 100 43 50 41 80 55 30", {{1, {41, 43}, {100, 50}}, {2, {41, 55}, {100, 37.5f}}}},
      // A pair of mass 0 separates two spectra and is dropped.
      {"41 100 43 50 0 0 55 30 60 20", {{1, {41, 43}, {100, 50}}, {2, {55, 60}, {100, 200.0f / 3}}}},
      // A single pair before the zero joins the following run, the zero included.
      {"10 5 0 0 20 5 30 5", {{1, {10, 0, 20, 30}, {100, 0, 100, 100}}}},
      {"41 100 0 0 55 30 60 20", {{1, {41, 0, 55, 60}, {100, 0, 30, 20}}}},
      // Line ends of either kind, a decimal mass truncated, and the first word that is no number ends it.
      {"41.9 100\r\n43 50\n44 25 end 99 99", {{1, {41, 43, 44}, {100, 50, 25}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("list.txt", c.text);
    SpectraDocument doc(&messages_);
    ASSERT_TRUE(doc.Import(Path("list.txt")));
    // An ASSERT, because the loop below indexes the document by the expected count.
    ASSERT_EQ(doc.count(), c.spectra.size());
    for (std::size_t i = 0; i < c.spectra.size(); ++i) {
      const TranSpecWin& s = doc.spectrum(static_cast<uint32_t>(i + 1));
      EXPECT_EQ(s.ident, c.spectra[i].ident);
      EXPECT_EQ(Masses(s), c.spectra[i].masses);
      const std::vector<float> got = Intensities(s);
      ASSERT_EQ(got.size(), c.spectra[i].intensities.size());
      for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.spectra[i].intensities[k], 1e-4);
    }
    EXPECT_EQ(doc.title(), "list.txt");
  }
  EXPECT_TRUE(messages_.entries.empty());
  // These lists hold complete pairs up to their end, so the line that an odd count leaves in the
  // error log must not be there.
  EXPECT_EQ(ErrorLog().find("next no listelem"), std::string::npos);
}

TEST_F(SpectraDocumentTest, OddCountEndsWithAPeakOfIntensityZeroAndIsLogged) {
  Write("odd.txt", "41 100 43 50 44");
  SpectraDocument doc;
  // A user's file: the process goes on even before the continue flag is set.
  ms_paths.continue_fl = false;
  const bool imported = doc.Import(Path("odd.txt"));
  // Set back to true before the ASSERT: a failing ASSERT leaves the test at once, and the global
  // would stay false for the tests that follow.
  ms_paths.continue_fl = true;
  ASSERT_TRUE(imported);
  ASSERT_EQ(doc.count(), 1u);
  EXPECT_EQ(Masses(doc.spectrum(1)), (std::vector<int>{41, 43, 44}));
  // The last word, 44, has no partner. It is kept as a third peak with intensity 0 and does not
  // disturb the scaling of the other two.
  EXPECT_EQ(Intensities(doc.spectrum(1)), (std::vector<float>{100, 50, 0}));
  EXPECT_NE(ErrorLog().find("next no listelem\n"), std::string::npos);
}

// NPOINTS of each record of a JCAMP-DX file, by its title number.
std::map<uint32_t, int> PointsByTitle(const std::string& path) {
  // A NPOINTS line is booked under the last TITLE line before it. Two records with one title
  // number would share an entry, so the map's size equals the number of records only while the
  // titles differ. A title that does not start with a number makes stoul throw.
  std::ifstream in(path);
  std::map<uint32_t, int> points;
  std::string line;
  uint32_t title = 0;
  while (std::getline(in, line)) {
    if (line.rfind("##TITLE=", 0) == 0) title = static_cast<uint32_t>(std::stoul(line.substr(8)));
    if (line.rfind("##NPOINTS=", 0) == 0) points[title] = std::stoi(line.substr(10));
  }
  return points;
}

TEST_F(SpectraDocumentTest, RealJcampFileImportsEveryRecordAndSavesStably) {
  const std::string jdx = std::string(KARVEN_SHARED_DATA) + "/ei-spectra/spectra.jdx";
  if (!std::filesystem::exists(jdx)) KARVEN_SKIP_WITHOUT_SHARED_DATA("no shared spectra at " + jdx);
  const std::map<uint32_t, int> points = PointsByTitle(jdx);
  ASSERT_EQ(points.size(), 136u);

  SpectraDocument doc(&messages_);
  uint32_t importing = 0, last = 0;
  std::string final_message;
  // While importing, the counts must rise by exactly one per call; last holds the previous count.
  // The final message is kept to check that the run ends with "Ready".
  doc.SetProgress([&](const std::string& message, uint32_t count) {
    if (message == "Importing" && count > 0) {
      ++importing;
      EXPECT_EQ(count, last + 1);
      last = count;
    }
    final_message = message;
  });
  ASSERT_TRUE(doc.Import(jdx));
  ASSERT_EQ(doc.count(), 136u);
  EXPECT_EQ(importing, 136u);
  EXPECT_EQ(final_message, "Ready");
  // The map is sorted by title number and the document by ident, so both can be walked in step.
  auto expected = points.begin();
  for (uint32_t i = 1; i <= doc.count(); ++i, ++expected) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc.spectrum(i).ident, expected->first);
    EXPECT_EQ(doc.spectrum(i).PeakCount(), expected->second);
  }
  EXPECT_EQ(doc.title(), "spectra.jdx");
  // The imported spectra have no file of their own yet.
  EXPECT_TRUE(doc.path().empty());
  EXPECT_FALSE(doc.Save());

  ASSERT_TRUE(doc.SaveAs(Path("first.tra")));
  EXPECT_EQ(doc.path(), Path("first.tra"));
  SpectraDocument again(&messages_);
  ASSERT_TRUE(again.Open(Path("first.tra")));
  ASSERT_EQ(again.count(), 136u);
  // Writing, reading and writing again must give the same bytes, which shows that a saved file
  // survives a reload unchanged. The size check below keeps two empty files from passing as equal.
  ASSERT_TRUE(again.SaveAs(Path("second.tra")));
  const std::string first = ReadFileBytes(Path("first.tra"));
  EXPECT_GT(first.size(), 10000u);
  EXPECT_EQ(first, ReadFileBytes(Path("second.tra")));
  EXPECT_TRUE(messages_.entries.empty());
}

TEST_F(SpectraDocumentTest, ImportAfterOpenLeavesTheOpenedFileAlone) {
  WriteTranspec("old.tra", {Spectrum(5, {{50, 100}})});
  const std::string before = ReadFileBytes(Path("old.tra"));
  Write("new.txt", "41 100 43 50");
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(Path("old.tra")));
  ASSERT_TRUE(doc.Import(Path("new.txt")));
  // Import drops the path that Open had set. If it stayed, Save would write the imported peaks
  // over old.tra.
  EXPECT_FALSE(doc.Save());
  EXPECT_EQ(ReadFileBytes(Path("old.tra")), before);
}

TEST_F(SpectraDocumentTest, SaveIntoAReadOnlyFolderReportsAndKeepsTheOldFile) {
  std::filesystem::create_directory(Path("locked"));
  const std::string target = Path("locked/kept.tra");
  WriteTranspec("locked/kept.tra", {Spectrum(5, {{50, 100}})});
  const std::string before = ReadFileBytes(target);
  WriteTranspec("other.tra", {Spectrum(6, {{60, 100}}), Spectrum(7, {{70, 100}})});
  SpectraDocument doc(&messages_);
  ASSERT_TRUE(doc.Open(Path("other.tra")));
  // Without write permission on the folder no file can be created or renamed in it, so a save that
  // goes through a temporary file fails too.
  ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
  // The save runs in a child that cannot bypass the folder's permissions even when the tests run as root.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // Test assertions made in the child would not reach the parent, so the outcome travels in the
  // exit code. _exit also skips the static destructors and the rest of the test run, which belong
  // to the parent.
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    const bool saved = doc.SaveAs(target);
    // Exactly one message is expected, and it must name the target file.
    const bool told = messages_.entries.size() == 1 && messages_.entries[0].kind == RecordingUserMessages::Entry::kMessage &&
                      messages_.entries[0].text.find(target) != std::string::npos;
    const bool kept = doc.path() == Path("other.tra") && doc.title() == "other.tra";
    _exit(saved ? 1 : (told && kept ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The permissions come back before the status is checked, so a failed check does not leave a
  // folder that cannot be emptied.
  chmod(Path("locked").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved; 2: no report or the document changed; 3: no user to drop to";
  EXPECT_EQ(ReadFileBytes(target), before);
  // The old file must be the only entry, so a failed save may not leave a partial file behind.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(Path("locked"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"kept.tra"});
}

TEST_F(SpectraDocumentTest, SaveReplacesTheFileWhole) {
  WriteTranspec("doc.tra", {Spectrum(3, {{30, 100}}), Spectrum(1, {{10, 100}})});
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(Path("doc.tra")));
  // With the common umask 022 a newly created file would get 0644, so finding 0640 after Save
  // shows that the mode was carried over.
  ASSERT_EQ(chmod(Path("doc.tra").c_str(), 0640), 0);
  ASSERT_TRUE(doc.Save());
  SpectraDocument back;
  ASSERT_TRUE(back.Open(Path("doc.tra")));
  ASSERT_EQ(back.count(), 2u);
  EXPECT_EQ(back.spectrum(1).ident, 1u);
  struct stat st {};
  ASSERT_EQ(stat(Path("doc.tra").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir()))
    if (e.is_regular_file()) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  // Any name with .tmp in it would be a leftover of the save.
  EXPECT_TRUE(std::find_if(files.begin(), files.end(), [](const std::string& f) {
                return f.find(".tmp") != std::string::npos;
              }) == files.end());
}

TEST_F(SpectraDocumentTest, ImportOfAnotherExtensionChangesNothing) {
  WriteTranspec("kept.tra", {Spectrum(5, {{50, 100}}), Spectrum(6, {{60, 100}})});
  Write("x.csv", "41 100 43 50");
  SpectraDocument doc(&messages_);
  ASSERT_TRUE(doc.Open(Path("kept.tra")));
  // Open selects the first spectrum, so moving to the second lets the index check below notice a
  // refused import that resets the selection.
  ASSERT_TRUE(doc.SelectSpectrum(2));
  EXPECT_FALSE(doc.Import(Path("x.csv")));
  EXPECT_EQ(doc.count(), 2u);
  EXPECT_EQ(doc.spectrum(1).ident, 5u);
  EXPECT_EQ(doc.currentIndex(), 2u);
  EXPECT_EQ(doc.current().ident, 6u);
  EXPECT_EQ(doc.title(), "kept.tra");
  EXPECT_EQ(doc.path(), Path("kept.tra"));
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_NE(messages_.entries[0].text.find("x.csv"), std::string::npos);
}

TEST_F(SpectraDocumentTest, MissingFileIsReportedAndChangesNothing) {
  WriteTranspec("kept.tra", {Spectrum(5, {{50, 100}})});
  SpectraDocument doc(&messages_);
  ASSERT_TRUE(doc.Open(Path("kept.tra")));
  EXPECT_FALSE(doc.Open(Path("missing.tra")));
  EXPECT_FALSE(doc.Import(Path("missing.jdx")));
  // A folder with a fitting extension passes a check for existence but cannot be read as a file,
  // so it has to be refused like a missing one.
  std::filesystem::create_directory(Path("folder.tra"));
  std::filesystem::create_directory(Path("folder.txt"));
  EXPECT_FALSE(doc.Open(Path("folder.tra")));
  EXPECT_FALSE(doc.Import(Path("folder.txt")));
  EXPECT_EQ(doc.count(), 1u);
  EXPECT_EQ(doc.current().ident, 5u);
  EXPECT_EQ(doc.title(), "kept.tra");
  // Four refused calls, one message each: two missing files and two folders.
  EXPECT_EQ(messages_.entries.size(), 4u);
}

TEST_F(SpectraDocumentTest, OpenWithoutSpectraEmptiesTheCurrentSpectrumLikeNew) {
  WriteTranspec("one.tra", {Spectrum(5, {{50, 100}, {51, 10}})});
  Write("none.tra", "no records here\n");
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(Path("one.tra")));
  ASSERT_EQ(doc.current().PeakCount(), 2);
  // A file without any record is no failure: Open returns true and the document becomes empty,
  // with index 0 as the sign that nothing is selected.
  ASSERT_TRUE(doc.Open(Path("none.tra")));
  EXPECT_EQ(doc.count(), 0u);
  EXPECT_EQ(doc.currentIndex(), 0u);
  EXPECT_EQ(doc.current().ident, 0u);
  EXPECT_EQ(doc.current().PeakCount(), 0);
  EXPECT_EQ(doc.current().groupMaxMass.x1_used, 0);
  // After New there is no path either, so Save has nowhere to write and returns false.
  doc.New();
  EXPECT_EQ(doc.title(), "Untitled");
  EXPECT_FALSE(doc.Save());
}

TEST_F(SpectraDocumentTest, EditsStayInTheCurrentSpectrum) {
  // Twelve peaks; the fifth largest intensity, 50, is shared by three of them.
  TranSpecWin twelve = Spectrum(1, {{10, 5},  {11, 100}, {12, 50}, {13, 20}, {14, 90}, {15, 50},
                                    {16, 30}, {17, 80},  {18, 50}, {19, 10}, {20, 70}, {21, 1}});
  TranSpecWin small = Spectrum(2, {{40, 1000}, {41, 5}, {42, 20}, {43, 0.5f}, {44, 9.99f}});
  WriteTranspec("edits.tra", {twelve, small});
  const std::string file = ReadFileBytes(Path("edits.tra"));
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(Path("edits.tra")));

  // Asking for more peaks than there are keeps them all.
  doc.SelectHighest(20);
  EXPECT_EQ(doc.current().PeakCount(), 12);
  doc.SelectHighest(5);
  // 100, 90, 80 and 70 are the four largest. The fifth place is 50, and since masses 12, 15 and 18
  // tie there, all three stay and seven peaks are left.
  EXPECT_EQ(Masses(doc.current()), (std::vector<int>{11, 12, 14, 15, 17, 18, 20}));
  ASSERT_TRUE(doc.SelectSpectrum(2));
  doc.DeleteUnder(0.01f);  // under 10 of 1000
  EXPECT_EQ(Masses(doc.current()), (std::vector<int>{40, 42}));
  // Selecting the same index again takes a fresh copy from the list and so undoes the deletion;
  // without it the next cut would start from two peaks.
  ASSERT_TRUE(doc.SelectSpectrum(2));
  doc.DeleteUnder(0.001f);  // under 1 of 1000
  EXPECT_EQ(Masses(doc.current()), (std::vector<int>{40, 41, 42, 44}));

  ASSERT_TRUE(doc.SelectSpectrum(1));
  EXPECT_EQ(doc.current().PeakCount(), 12);
  doc.SelectHighest(5);
  ASSERT_TRUE(doc.SaveAs(Path("saved.tra")));
  // The current spectrum is cut down to seven peaks at this point, yet the saved bytes equal the
  // original file, because the list is saved and not the edited copy. The idents were already in
  // ascending order, so sorting changes nothing.
  EXPECT_EQ(ReadFileBytes(Path("saved.tra")), file);
  // Valid indexes run from 1 to count, here 2. A refused index leaves the selection where it was.
  EXPECT_FALSE(doc.SelectSpectrum(3));
  EXPECT_FALSE(doc.SelectSpectrum(0));
  EXPECT_EQ(doc.currentIndex(), 1u);
}

TEST_F(SpectraDocumentTest, GroupLabelsFollowThePeaksAnEditKeeps) {
  // Four groups of neighbouring masses; the maxima of the weak groups go with an edit, their labels too.
  TranSpecWin groups = Spectrum(1, {{41, 20}, {42, 15}, {43, 100}, {55, 8}, {56, 6}, {57, 9}, {71, 40}, {72, 3},
                                    {85, 5}, {86, 7}, {100, 30}});
  WriteTranspec("groups.tra", {groups});
  SpectraDocument doc;
  ASSERT_TRUE(doc.Open(Path("groups.tra")));
  // Returns the masses that carry a group label and reports each one whose peak is no longer in
  // the current spectrum.
  const auto labels_on_peaks = [&] {
    const std::vector<int> kept = Masses(doc.current());
    std::vector<int> labels;
    for (int g = 1; g <= doc.current().groupMaxMass.x1_used; ++g) {
      const int m = static_cast<int>(doc.current().groupMaxMass(KPOS, g));
      labels.push_back(m);
      EXPECT_NE(std::find(kept.begin(), kept.end(), m), kept.end()) << "label " << m << " without its peak";
    }
    return labels;
  };
  // Without labels at the start, the checks after the edits would pass without testing anything.
  ASSERT_FALSE(labels_on_peaks().empty());
  doc.SelectHighest(5);
  // The five largest intensities are 100, 40, 30, 20 and 15; they are listed by mass, not by size.
  EXPECT_EQ(Masses(doc.current()), (std::vector<int>{41, 42, 43, 71, 100}));
  const std::vector<int> after_highest = labels_on_peaks();
  // Mass 57 with 9 led the group 55 to 57, and 86 with 7 led 85 and 86. Both peaks were cut, so
  // their labels must be gone.
  EXPECT_EQ(std::count(after_highest.begin(), after_highest.end(), 57), 0);
  EXPECT_EQ(std::count(after_highest.begin(), after_highest.end(), 86), 0);
  ASSERT_TRUE(doc.SelectSpectrum(1));
  // The limit is 0.1 * 100 = 10, so 57 with its 9 falls just below it.
  doc.DeleteUnder(0.1f);  // under 10 of 100
  const std::vector<int> after_under = labels_on_peaks();
  EXPECT_EQ(std::count(after_under.begin(), after_under.end(), 57), 0);
}

}  // namespace
