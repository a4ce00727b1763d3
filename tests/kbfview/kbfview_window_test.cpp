// The list viewer's window: stored points, lazy layout of long lists, the hand-over to drafo, zoom and copy.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/file_picker.h"
#include "gui/install_tree.h"
#include "platform/launcher.h"
#include "gui/recording_canvas.h"
#include "gui/structure_drawer.h"
#include "platform/user_messages.h"
#include "kbf/kbf.h"
#include "kbfview/cell_drawing.h"
#include "kbfview/kbfview_window.h"
#include "kbfview_fixture.h"
#include "kernel/convert/kbf_convert.h"
#include "moldriver/recording_driver.h"
#include "moldriver/zugriff.h"

namespace {

using kbfview::KbfViewWindow;
using kbfview_testing::DrawnCell;
using kbfview_testing::FileBytes;
using kbfview_testing::ReadCell;

class KbfViewWindowTest : public kbfview_testing::HandoverTest {
 protected:
  std::unique_ptr<KbfViewWindow> MakeWindow() {
    auto window = std::make_unique<KbfViewWindow>(driver_, messages_, editor_launcher_, picker_, root());
    window->show();
    return window;
  }

  moldriver::RecordingDriver driver_;
  RecordingUserMessages messages_;
  RecordingLauncher editor_launcher_;
  RecordingFilePicker picker_;
};

// The least-squares fit of the drawn ball centres to the stored points, per axis (sx, sy) or with one scale
// for both: the largest distance of a ball from its fitted place, over the drawing's size.
double FitError(const Molecule& m, const DrawnCell& cell, bool one_scale) {
  const int atoms = static_cast<int>(m.atomC());
  double mx = 0, my = 0, dx = 0, dy = 0;
  for (int i = 0; i < atoms; ++i) {
    mx += m.atom2D(i).x;
    my += m.atom2D(i).y;
    dx += cell.atoms[static_cast<std::size_t>(i)].x();
    dy += cell.atoms[static_cast<std::size_t>(i)].y();
  }
  mx /= atoms, my /= atoms, dx /= atoms, dy /= atoms;
  double sxx = 0, syy = 0, pxx = 0, pyy = 0, extent = 0;
  for (int i = 0; i < atoms; ++i) {
    const double px = m.atom2D(i).x - mx, py = m.atom2D(i).y - my;
    const QPointF q = cell.atoms[static_cast<std::size_t>(i)] - QPointF(dx, dy);
    sxx += px * q.x();
    syy += py * q.y();
    pxx += px * px;
    pyy += py * py;
    extent = std::max(extent, std::hypot(q.x(), q.y()));
  }
  const double s = (sxx + syy) / (pxx + pyy);
  const double sx = one_scale || pxx == 0 ? s : sxx / pxx, sy = one_scale || pyy == 0 ? s : syy / pyy;
  double worst = 0;
  for (int i = 0; i < atoms; ++i) {
    const QPointF q = cell.atoms[static_cast<std::size_t>(i)] - QPointF(dx, dy);
    worst = std::max(worst, std::hypot(q.x() - sx * (m.atom2D(i).x - mx), q.y() - sy * (m.atom2D(i).y - my)));
  }
  return worst / extent;
}

// Longest over shortest bond between heavy atoms, with y scaled by `f`.
double BondSpread(const Molecule& m, double f = 1.0) {
  double least = 1e9, most = 0;
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) {
    for (int j = i + 1; j < static_cast<int>(m.atomC()); ++j) {
      if (m.Ctab(i, j).order == 0) continue;
      const double l = std::hypot(double(m.atom2D(i).x - m.atom2D(j).x), f * (m.atom2D(i).y - m.atom2D(j).y));
      least = std::min(least, l);
      most = std::max(most, l);
    }
  }
  return most / least;
}

// A list written with 2D points is drawn where its points are and is not laid out again. The store keeps
// each axis on its own scale; where the drawing's bonds are of one length and a stretch would make them
// uneven, the cell shows it with one scale for both axes (the rescale finds the ratio from the bonds;
// drawings whose bonds cannot tell keep a stretch).
TEST_F(KbfViewWindowTest, StoredPointsAreKeptUpToTheCellsScale) {
  const std::vector<KarvenSession::Structure> structures = Generate("C5H8O");
  ASSERT_GT(structures.size(), 100u);
  std::vector<Molecule> drawn;
  const std::string path = (dir() / "points.kbf").string();
  {
    ZUGRIFF layout;
    KBF store;
    store.open(path, KBF::kCreate | KBF::k2D);
    for (const KarvenSession::Structure& s : structures) {
      Molecule m;
      ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(*s, m));
      ASSERT_EQ(layout.DISPLAY(m), 1);
      store.addMolecule(m);
      drawn.push_back(m);
    }
    ASSERT_EQ(store.fail(), 0);
  }
  kbfview::KbfList list(driver_);
  ASSERT_TRUE(list.Load(path, nullptr));
  ASSERT_EQ(list.Size(), drawn.size());
  std::size_t even = 0;
  for (std::size_t n = 0; n < drawn.size(); ++n) {
    RecordingCanvas canvas;
    kbfview::DrawCell(canvas, list, static_cast<int>(n), StructureDrawer::kDefaultFlags, 5.0);
    const DrawnCell cell = ReadCell(canvas);
    const Molecule& m = drawn[n];
    ASSERT_EQ(cell.atoms.size(), m.atomC()) << n;
    EXPECT_LT(FitError(m, cell, false), 0.005) << n << ": the stored points, each axis on its scale";
    if (BondSpread(m) > 1.05 || (BondSpread(m, 1.2) < 1.05 && BondSpread(m, 1 / 1.2) < 1.05)) continue;
    ++even;
    EXPECT_LT(FitError(m, cell, true), 0.03) << n << ": one scale for both axes";
  }
  EXPECT_GT(even, drawn.size() / 2);
  EXPECT_TRUE(driver_.Calls().empty()) << "records with points are not laid out again";
}

// 100,000 structures open at once: only the cells in view are laid out, before and after a page down.
TEST_F(KbfViewWindowTest, AHundredThousandRecordsAreLaidOutOnlyWhereTheyAreSeen) {
  const std::vector<KarvenSession::Structure> structures = Generate("C12H26");
  ASSERT_EQ(structures.size(), 355u);
  const std::string path = HandOver(structures, 100000);
  auto window = MakeWindow();
  ASSERT_TRUE(window->Open(path));
  EXPECT_EQ(window->windowTitle().toStdString(),
            "kbfview - " + std::filesystem::path(path).filename().string() + " (100000 structures)");
  window->grab();
  const auto first = window->grid().VisibleCells();
  EXPECT_EQ(first.first, 0);
  EXPECT_GT(first.second, 4);
  EXPECT_EQ(driver_.Calls().size(), static_cast<std::size_t>(first.second - first.first));
  window->grid().PageDown();
  window->grab();
  const auto second = window->grid().VisibleCells();
  EXPECT_GT(second.first, first.first);
  std::set<int> seen;
  for (int n = first.first; n < first.second; ++n) seen.insert(n);
  for (int n = second.first; n < second.second; ++n) seen.insert(n);
  EXPECT_EQ(driver_.Calls().size(), seen.size());
  EXPECT_LT(driver_.Calls().size(), 200u);
  // Record 355 is record 0 again.
  window->grid().Select(355);
  window->grab();
  const Molecule* a = window->list().Cell(0);
  const Molecule* b = window->list().Cell(355);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a->atom2D(i).x, b->atom2D(i).x);
  EXPECT_TRUE(messages_.entries.empty());
}

// "Open in drafo" hands drafo a one-molecule copy in the temporary folder, and leaves the list alone.
TEST_F(KbfViewWindowTest, OpenInDrafoStartsTheEditorOnACopyOfTheCell) {
  const std::string path = HandOver(Generate("C7H16"));
  const std::string before = FileBytes(path);
  auto window = MakeWindow();
  ASSERT_TRUE(window->Open(path));
  std::unique_ptr<QMenu> menu(window->grid().MakeContextMenu(3, window.get()));
  QAction* open = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->text() == "Open in drafo") open = a;
  }
  ASSERT_NE(open, nullptr);
  open->trigger();
  ASSERT_EQ(editor_launcher_.calls.size(), 1u);
  const RecordingLauncher::Call& call = editor_launcher_.calls[0];
  EXPECT_EQ(call.program, root() + "bin/drafo");
  EXPECT_EQ(call.working_folder, TempFolder(root()));
  EXPECT_EQ(call.working_folder, root() + "tmp/");
  ASSERT_EQ(call.arguments.size(), 1u);
  const std::string copy = call.arguments[0];
  EXPECT_EQ(std::filesystem::path(copy).parent_path().string() + "/", call.working_folder);
  EXPECT_NE(std::filesystem::path(copy), std::filesystem::path(path));
  EXPECT_EQ(FileBytes(path), before) << "the list is never written";
  EXPECT_TRUE(messages_.entries.empty());

  // The copy holds the cell's molecule with its points, as drafo reads it.
  KBF source, store;
  source.open(path, KBF::kRead | KBF::kNoPositions);
  store.open(copy, KBF::kRead | KBF::k2D);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_EQ(store.molC(), 1u);
  Molecule expected, got;
  source.getMolecule(3, expected);
  store.getMolecule(0, got);
  ASSERT_EQ(store.fail(), 0);
  ASSERT_EQ(got.atomC(), expected.atomC());
  for (int i = 0; i < static_cast<int>(got.atomC()); ++i) {
    EXPECT_EQ(got.atom(i).h, expected.atom(i).h);
    for (int j = 0; j < static_cast<int>(got.atomC()); ++j) {
      if (i != j) EXPECT_EQ(got.Ctab(i, j).order, expected.Ctab(i, j).order);
    }
  }
  std::set<std::pair<int, int>> points;
  for (int i = 0; i < static_cast<int>(got.atomC()); ++i) points.insert({got.atom2D(i).x, got.atom2D(i).y});
  EXPECT_EQ(points.size(), got.atomC()) << "every atom at a place of its own";

  // A drafo that cannot be started is reported.
  editor_launcher_.result = false;
  EXPECT_FALSE(window->OpenInEditor(0));
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "Cannot start " + root() + "bin/drafo");
  EXPECT_EQ(FileBytes(path), before);
}

// A file that is no list: a message naming the reason, an empty window that goes on working.
TEST_F(KbfViewWindowTest, AFileThatIsNoListLeavesTheWindowOpenAndEmpty) {
  const std::string text = (dir() / "notes.kbf").string();
  std::ofstream(text) << "no molecules here\n";
  auto window = MakeWindow();
  EXPECT_FALSE(window->Open(text));
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_NE(messages_.entries[0].text.find("no KBF molecule list"), std::string::npos) << messages_.entries[0].text;
  EXPECT_EQ(window->windowTitle(), "kbfview - notes.kbf (0 structures)");
  EXPECT_FALSE(window->grab().isNull());
  EXPECT_FALSE(window->OpenInEditor(0));
  EXPECT_FALSE(window->Copy(0));
  EXPECT_TRUE(editor_launcher_.calls.empty());
  // The File menu's Open then shows a list.
  picker_.answers.push_back(HandOver(Generate("C7H16")));
  window->OpenAsked();
  EXPECT_EQ(window->list().Size(), 9u);
  EXPECT_EQ(messages_.entries.size(), 1u);
}

// Cells per row: Ctrl+wheel and the keys, within 1 .. 10; the wheel alone scrolls.
TEST_F(KbfViewWindowTest, ZoomChangesTheCellsPerRowWithinOneToTen) {
  auto window = MakeWindow();
  ASSERT_TRUE(window->Open(HandOver(Generate("C9H20"))));
  kbfview::CellGrid& grid = window->grid();
  ASSERT_EQ(grid.Columns(), kbfview::CellGrid::kDefaultColumns);
  auto wheel = [&grid](int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(50, 50);
    QWheelEvent event(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &event);
  };
  auto key = [&grid](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(&grid, &press);
  };
  const struct {
    const char* what;
    std::function<void()> act;
    int columns;
  } steps[] = {
      {"Ctrl+wheel up", [&] { wheel(120, Qt::ControlModifier); }, 3},
      {"Ctrl+wheel down", [&] { wheel(-120, Qt::ControlModifier); }, 4},
      {"minus", [&] { key(Qt::Key_Minus); }, 5},
      {"plus", [&] { key(Qt::Key_Plus); }, 4},
      {"ten times out", [&] { for (int i = 0; i < 10; ++i) grid.ZoomOut(); }, 10},
      {"once more out", [&] { wheel(-120, Qt::ControlModifier); }, 10},
      {"twelve times in", [&] { for (int i = 0; i < 12; ++i) key(Qt::Key_Plus); }, 1},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(grid.Columns(), step.columns) << step.what;
  }
  // One cell a row: the side is the grid's width, and the selected cell stays in view when zooming.
  EXPECT_EQ(grid.CellSize(), grid.viewport()->width());
  grid.SetColumns(4);
  grid.Select(30);
  grid.SetColumns(2);
  auto [from, to] = grid.VisibleCells();
  EXPECT_LE(from, 30);
  EXPECT_GT(to, 30);
  // The wheel alone scrolls.
  const int columns = grid.Columns();
  const int top = grid.VisibleCells().first;
  grid.Select(0);
  wheel(-360, Qt::NoModifier);
  EXPECT_EQ(grid.Columns(), columns);
  EXPECT_GT(grid.VisibleCells().first, 0) << top;
  // The arrow keys move the selection.
  grid.Select(5);
  key(Qt::Key_Right);
  EXPECT_EQ(grid.Selected(), 6);
  key(Qt::Key_Down);
  EXPECT_EQ(grid.Selected(), 6 + columns);
  key(Qt::Key_End);
  EXPECT_EQ(grid.Selected(), static_cast<int>(window->list().Size()) - 1);
  EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
            "Structure " + std::to_string(window->list().Size()) + " of " + std::to_string(window->list().Size()));
  // Enter opens the selected cell in drafo.
  key(Qt::Key_Return);
  ASSERT_EQ(editor_launcher_.calls.size(), 1u);
  EXPECT_NE(editor_launcher_.calls[0].arguments.at(0).find("-" + std::to_string(window->list().Size()) + ".kbf"),
            std::string::npos);
}

// Copy puts the cell as a picture and as SVG on the clipboard.
TEST_F(KbfViewWindowTest, CopyPutsTheCellAsPngAndSvg) {
  auto window = MakeWindow();
  ASSERT_TRUE(window->Open(HandOver(Generate("C7H16"))));
  QApplication::clipboard()->clear();
  EXPECT_FALSE(window->Copy(kbfview::CellGrid::kNoCell));
  ASSERT_TRUE(window->Copy(2));
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  ASSERT_EQ(image.size(), QSize(KbfViewWindow::kCopySide, KbfViewWindow::kCopySide));
  int dark = 0;
  for (int y = image.height() / 10; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 80;
  }
  EXPECT_GT(dark, 100) << "the bonds of the structure";
  ASSERT_TRUE(data->hasFormat("image/svg+xml"));
  QSvgRenderer svg(data->data("image/svg+xml"));
  EXPECT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, KbfViewWindow::kCopySide, KbfViewWindow::kCopySide));
}

}  // namespace
