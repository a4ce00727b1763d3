// New, Open, Save and Save as of the editor's main window, and the shape of a drawing through its file.
#include <QLineEdit>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "editor/preview_window.h"
#include "editor_fixture.h"
#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "support/temp_dir_test.h"

namespace {

using namespace editor_menu;
using Answer = UserMessages::Answer;

class FileCommandsTest : public editor_testing::EditorWindowTest {
 protected:
  // Water, saved under `name` in the temporary folder; the window is closed again.
  std::string SavedWater(const char* name, const char* molecule_name = "water") {
    const std::string path = Path(name);
    auto w = Open();
    Type(*w, "O         2");
    Click(*w, 0, 0);
    Press(*w, kAddHydrogens);
    w->nameField()->setText(molecule_name);
    picker_.answers.push_back(path);
    // Both of the oxygen's valencies are bound by hydrogens, which saving requires. The save also
    // leaves the drawing unchanged, so the close below needs no queued answer.
    EXPECT_TRUE(w->SaveAs());
    EXPECT_TRUE(w->CloseEditor());
    // Messages and dialog requests from the preparation are dropped, so the test can count its own
    // from zero.
    messages_.entries.clear();
    picker_.requests.clear();
    return path;
  }
  std::vector<RecordingUserMessages::Entry::Kind> Kinds() const {
    std::vector<RecordingUserMessages::Entry::Kind> k;
    for (const auto& e : messages_.entries) k.push_back(e.kind);
    return k;
  }
};

TEST_F(FileCommandsTest, NewAsksOnlyAboutAChangedDrawingAndKeepsItOnCancel) {
  auto w = Open();
  w->RunCommand(kNew);
  EXPECT_TRUE(messages_.entries.empty()) << "an unchanged drawing is cleared without a question";
  Click(*w, 0, 0);
  messages_.choices = {Answer::kCancel};
  w->RunCommand(kNew);
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "Save current molecule ?");
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 1) << "Cancel keeps the drawing";
  // Yes, then a cancelled save dialog: the drawing is kept, nothing is saved.
  messages_.choices = {Answer::kYes};
  w->RunCommand(kNew);
  ASSERT_EQ(picker_.requests.size(), 1u);
  EXPECT_EQ(picker_.requests[0].kind, "save");
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 1);
  EXPECT_FALSE(w->drawWindow()->Unchanged());
  // No: cleared.
  messages_.choices = {Answer::kNo};
  w->RunCommand(kNew);
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 0);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 ");
}

TEST_F(FileCommandsTest, YesWithAFailedSaveKeepsTheDrawing) {
  auto w = Open();
  Click(*w, 0, 0);  // a carbon with open valences cannot be saved
  messages_.choices = {Answer::kYes};
  // With a path supplied, the command gets past the dialog and fails at the check of the
  // valencies, not for want of a name.
  picker_.answers.push_back(Path("carbon.kbf"));
  w->RunCommand(kNew);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be saved\nSome valencies are not bound."});
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("carbon.kbf")));
}

TEST_F(FileCommandsTest, SaveAsTitlesTheWindowAndTheNameFieldNamesTheMolecule) {
  // The molecule name differs from the file name, so the test can tell which of the two reaches
  // the title and which the name field.
  const std::string path = SavedWater("water.kbf", "aqua");
  auto w = Open();
  w->OpenFile(path);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 [" + path + "]");
  EXPECT_EQ(w->fileName(), path);
  EXPECT_EQ(w->nameField()->text().toStdString(), "aqua");
  EXPECT_EQ(w->drawWindow()->MoleculeName(), "aqua");
  // Save with a file name writes the field's text as the name; the title stays.
  w->nameField()->setText("dihydrogen oxide");
  ASSERT_TRUE(w->Save());
  EXPECT_TRUE(picker_.requests.empty()) << "Save with a name asks for none";
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 [" + path + "]");
  // Reads the file through the library directly, so the new name is proved to be on disk and not
  // only in the window. fail() is checked once, after both opening and reading.
  KBF store;
  Molecule m;
  store.open(path, KBF::kRead | KBF::k2D);
  store.getMolecule(0, m);
  EXPECT_EQ(store.fail(), 0);
  store.close();
  EXPECT_STREQ(m.molName(), "dihydrogen oxide");
  EXPECT_TRUE(w->drawWindow()->Unchanged());
  ASSERT_NE(w->preview()->molecule(), nullptr);
  EXPECT_STREQ(w->preview()->molecule()->molName(), "dihydrogen oxide") << "the preview shows what was saved";
}

TEST_F(FileCommandsTest, TheScratchFileLoadsWithoutItsName) {
  // The name "tmp.kbf" is what matters: its contents load like those of another file, but the
  // window does not adopt the path.
  const std::string scratch = SavedWater("tmp.kbf");
  auto w = Open();
  w->OpenFile(scratch);
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 3);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 ");
  EXPECT_EQ(w->fileName(), "");
  // A later Save asks for a name.
  Click(*w, 5000, 5000);
  w->Save();
  ASSERT_EQ(picker_.requests.size(), 1u);
  EXPECT_EQ(picker_.requests[0].kind, "save");
}

TEST_F(FileCommandsTest, AMissingFileLeavesAnEmptyDrawing) {
  const std::string path = SavedWater("water.kbf");
  auto w = Open();
  // Starts from a loaded molecule, so that the empty drawing, title and preview below show that
  // the failed open cleared them.
  w->OpenFile(path);
  ASSERT_EQ(w->drawWindow()->model().AtomCount(), 3);
  w->OpenFile(Path("nothing-here.kbf"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"The file doesn't exist"});
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 0);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 ");
  EXPECT_EQ(w->preview()->molecule(), nullptr);
}

TEST_F(FileCommandsTest, ATextFileIsNoMoleculeAndItsNameIsNotTaken) {
  const std::string path = Path("notes.kbf");
  std::ofstream(path) << "these are notes, not molecules\n";
  auto w = Open();
  w->OpenFile(path);
  ASSERT_EQ(Messages().size(), 1u);
  // rfind() with position 0 can match only at the start, so this tests the beginning of the
  // message and leaves the reason after it open.
  EXPECT_EQ(Messages()[0].rfind("The molecule cannot be opened\n", 0), 0u) << Messages()[0];
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 ");
  EXPECT_EQ(w->fileName(), "");
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 0);
}

TEST_F(FileCommandsTest, AFailedSaveKeepsTheOldFileAndTheDrawingChanged) {
  const std::string path = SavedWater("water.kbf");
  // The bytes are kept to show at the end that the failed save neither shortened nor rewrote the
  // file.
  const std::string before = testing_support::ReadFileBytes(path);
  ASSERT_FALSE(before.empty());
  auto w = Open();
  w->OpenFile(path);
  Click(*w, 5000, 5000);  // an unbonded carbon makes the drawing unconnected
  Click(*w, 5000, 5000);
  Press(*w, kArrange);
  messages_.entries.clear();
  // A drawing that can be saved, into a folder the save cannot write.
  w->RunCommand(kNew);
  messages_.entries.clear();
  w->OpenFile(path);
  Type(*w, "O         2");
  Click(*w, -5000, -5000);
  Press(*w, kAddHydrogens);  // a second water: unconnected
  messages_.entries.clear();
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // The save goes through "<name>.tmp": a folder of that name, or a folder without write permission for a
  // user other than root, stops it.
  const bool root = ::geteuid() == 0;
  // Root may write in spite of the permission bits, so a folder takes the place of the temporary
  // file instead. The folder inside it keeps it from being removed as an empty one.
  if (root) {
    std::filesystem::create_directories(path + ".tmp/blocker");
  } else {
    // Read and execute rights still let the old file be read, but no new file can be created in
    // the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  // The loaded water has the indices 0 to 2, and the second oxygen with its two hydrogens makes
  // six atoms, so 6 - 3 = 3 is that oxygen.
  w->drawWindow()->model().DeleteAtom(w->drawWindow()->model().AtomCount() - 3);  // leaves one water
  // An EXPECT, so that a failure here still reaches the next line. The write permission has to
  // come back before the temporary folder can be removed.
  EXPECT_FALSE(w->Save());
  if (!root) std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("The molecule cannot be saved\n", 0), 0u) << Messages()[0];
  // The text must be longer than the fixed first line. The reason itself is not compared, as it
  // depends on which obstacle was used.
  EXPECT_GT(Messages()[0].size(), std::string("The molecule cannot be saved\n").size()) << "with the reason";
  EXPECT_EQ(testing_support::ReadFileBytes(path), before);
  EXPECT_FALSE(w->drawWindow()->Unchanged());
}

// Bond vectors of the drawing: every bonded pair j < i.
struct Bonds {
  std::vector<std::pair<int, int>> pairs;
  std::vector<QPointF> vectors;
};
// Visits the pairs in the order of the atom indices, so two drawings with the same numbering give
// lists that can be compared entry by entry. Each vector points from the higher index i to the
// lower index j and uses the exact position, not the rounded one.
Bonds BondsOf(const EditModel& m) {
  Bonds b;
  for (int i = 0; i < m.AtomCount(); ++i) {
    for (int j = 0; j < i; ++j) {
      if (m.Bond(i, j) == 0) continue;
      const auto [xi, yi] = m.AtomExactPosition(i);
      const auto [xj, yj] = m.AtomExactPosition(j);
      b.pairs.emplace_back(j, i);
      b.vectors.emplace_back(xj - xi, yj - yi);
    }
  }
  return b;
}
// The signed angle from a to b in degrees, from the cross and the dot product: (1, 0) to (0, 1)
// gives atan2(1, 0), which is 90, and the reverse gives -90. A mirrored drawing therefore shows as
// a changed sign. The lengths of the vectors do not matter.
double Angle(QPointF a, QPointF b) {
  const double d = std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y());
  return d * 180.0 / std::numbers::pi;
}

TEST_F(FileCommandsTest, ArrangedMoleculesKeepTheirShapeThroughTheirFile) {
  struct Case {
    const char* name;
    void (*draw)(FileCommandsTest&, EditorMainWindow&);
  } cases[] = {
      {"hexane", [](FileCommandsTest&, EditorMainWindow& w) {
         // A zigzag from x = -5000 to 5000 in steps of 2000, with y changing between 0 and 1200.
         // The sixth atom lands at (5000, 1200), and the click that follows on the same place ends
         // the chain.
         for (int k = 0; k < 6; ++k) Click(w, -5000 + 2000 * k, k % 2 == 0 ? 0 : 1200);
         Click(w, 5000, 1200);
       }},
      {"naphthalene", [](FileCommandsTest&, EditorMainWindow& w) {
         // Two hexagons sharing the bond 0-5 ... drawn as a ten-ring closed by one bridge.
         const double r = 1500, s = r * std::sqrt(3.0) / 2;
         const QPointF p[10] = {{0, r / 2}, {-s, r}, {-2 * s, r / 2}, {-2 * s, -r / 2}, {-s, -r},
                                {0, -r / 2}, {s, -r}, {2 * s, -r / 2}, {2 * s, r / 2}, {s, r}};
         for (const QPointF& q : p) Click(w, q.x(), q.y());
         Click(w, p[0].x(), p[0].y());  // closes the ten-ring
         Click(w, p[0].x(), p[0].y());  // ends the chain
         Click(w, p[5].x(), p[5].y());  // the bridge 5-0
         Click(w, p[0].x(), p[0].y());
         Click(w, p[0].x(), p[0].y());
         // Five double bonds: 1-2, 3-4, 5-0 (the bridge), 6-7, 8-9 at their midpoints.
         for (auto [a, b] : {std::pair{1, 2}, {3, 4}, {5, 0}, {6, 7}, {8, 9}}) {
           Click(w, (p[a].x() + p[b].x()) / 2, (p[a].y() + p[b].y()) / 2);
         }
       }},
  };
  for (const Case& c : cases) {
    auto w = Open();
    c.draw(*this, *w);
    Press(*w, kAddHydrogens);
    Press(*w, kArrange);
    // The streamed Messages()[0] is evaluated only when the assertion fails, and then there is a
    // message to show.
    ASSERT_TRUE(Messages().empty()) << c.name << ": " << Messages()[0];
    const EditModel& m = w->drawWindow()->model();
    // Must be taken before OpenFile() replaces the drawing that m refers to.
    const Bonds drawn = BondsOf(m);
    const std::string path = Path((std::string(c.name) + ".kbf").c_str());
    picker_.answers.push_back(path);
    ASSERT_TRUE(w->SaveAs()) << c.name;
    w->OpenFile(path);
    const Bonds back = BondsOf(w->drawWindow()->model());
    // Stops the test on a difference, because the loops below use the same index in both lists.
    ASSERT_EQ(back.pairs, drawn.pairs) << c.name;
    // Lengths are compared as multiples of the first bond, so a different overall scale after
    // loading does not matter, while a distortion of more than 2 percent does.
    const double first = std::hypot(drawn.vectors[0].x(), drawn.vectors[0].y());
    const double first_back = std::hypot(back.vectors[0].x(), back.vectors[0].y());
    for (std::size_t k = 0; k < drawn.pairs.size(); ++k) {
      const double ratio = std::hypot(drawn.vectors[k].x(), drawn.vectors[k].y()) / first;
      const double ratio_back = std::hypot(back.vectors[k].x(), back.vectors[k].y()) / first_back;
      EXPECT_NEAR(ratio_back / ratio, 1.0, 0.02) << c.name << " bond " << k;
      // Every angle between two bonds at one atom.
      for (std::size_t l = 0; l < k; ++l) {
        const auto [a, b] = drawn.pairs[k];
        const auto [e, f] = drawn.pairs[l];
        // Skips two bonds without a common atom. For the rest, the vectors need not both point
        // away from that atom: a straight chain 0-1-2 gives 0 and not 180 degrees. Both drawings
        // follow the same rule, so their angles can still be compared.
        if (a != e && a != f && b != e && b != f) continue;
        EXPECT_NEAR(Angle(back.vectors[k], back.vectors[l]), Angle(drawn.vectors[k], drawn.vectors[l]), 2.0)
            << c.name << " bonds " << k << ", " << l;
      }
    }
    // The file has just been opened, so the drawing is unchanged and closing needs no answer.
    EXPECT_TRUE(w->CloseEditor());
  }
}

}  // namespace
