// The editor's commands: copying to the clipboard, dragging from and dropping on the preview, printing, and
// every item of the menu bar.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/preview_window.h"
#include "editor/print_dialog.h"
#include "editor/preferences_dialog.h"
#include "editor/print_page.h"
#include "editor/representation_dialog.h"
#include "editor_fixture.h"
#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/screenshot.h"
#include "gui/recording_canvas.h"
#include "gui/structure_drawer.h"
#include "kbf/kbf_molecule.h"
#include "support/gui_harness.h"
#include "support/temp_dir_test.h"

namespace {

using namespace editor_menu;
using Answer = UserMessages::Answer;
using Op = RecordingCanvas::Op;

// Adds pixel probing and synthetic drag events to the window fixture. The tests also lean on its
// shared recorders: messages_ keeps texts and hands out prepared answers, and picker_ hands out
// prepared file names, so answers have to be queued before the command that uses them.
class EditorCommandsTest : public editor_testing::EditorWindowTest {
 protected:
  // True when a pixel within `r` of (x, y) is dark.
  static bool DarkNear(const QImage& image, QPointF p, int r = 1) {
    // With r = 1 this looks at the 3 by 3 pixels around the point, which absorbs a line landing
    // one pixel off after rounding.
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        const int x = static_cast<int>(p.x()) + dx, y = static_cast<int>(p.y()) + dy;
        // Points at the border would otherwise ask for pixels outside the image, which QImage does
        // not support.
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
        if (qGray(image.pixel(x, y)) < 110) return true;
      }
    }
    return false;
  }
  // sendEvent delivers at once and does not take ownership, so events on the stack are fine and
  // their accepted state can be read right after.
  static void Send(QWidget* target, QEvent* event) { QApplication::sendEvent(target, event); }
  // A drag of the data entering the preview, then dropped on it; whether each was accepted.
  static std::pair<bool, bool> DropOn(PreviewWindow* preview, const QMimeData& data) {
    const QPoint at(preview->width() / 2, preview->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    Send(preview, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even if the entering drag was refused, so the second result tests the drop
    // handler by itself.
    Send(preview, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }
};

TEST_F(EditorCommandsTest, CopyingAnEmptyDrawingIsRefusedAndLeavesTheClipboard) {
  auto w = Open();
  // The text serves as a marker: it survives only if the molecule is checked before the clipboard
  // is touched.
  QGuiApplication::clipboard()->setText("kept");
  for (int id : {kCopyBitmap, kCopyMetafile}) {
    messages_.entries.clear();
    w->RunCommand(id);
    EXPECT_EQ(Messages(), std::vector<std::string>{"This molecule cannot be copied\nNo multivalent atoms present."}) << id;
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "kept") << id;
    // The preview is not given a drawing that failed the check.
    EXPECT_EQ(w->preview()->molecule(), nullptr);
  }
}

TEST_F(EditorCommandsTest, AsBitmapPutsTheDrawingWindowsPicture) {
  auto w = Open();
  Ethane(*w);
  w->RunCommand(kCopyBitmap);
  EXPECT_TRUE(Messages().empty());
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), w->drawWindow()->size());
  // Both sides are brought to RGB32, so that a different pixel format or alpha channel does not
  // count as a different picture.
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), w->drawWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32));
  ASSERT_NE(w->preview()->molecule(), nullptr) << "the preview holds the drawing";
}

TEST_F(EditorCommandsTest, AsMetafileAfterPlusHOnEthanePutsAnSvgWithEveryBondDrawn) {
  auto w = Open();
  Ethane(*w);
  w->RunCommand(kCopyMetafile);
  EXPECT_TRUE(Messages().empty());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat("image/svg+xml"));
  EXPECT_TRUE(data->hasImage()) << "a PNG beside it";
  QSvgRenderer svg(data->data("image/svg+xml"));
  // An unparsable SVG would render nothing, and every bond check below would fail without showing
  // the cause.
  ASSERT_TRUE(svg.isValid());
  const QSize size = w->preview()->size();
  QImage image(size, QImage::Format_RGB32);
  // The image starts white, so any dark pixel found later comes from the SVG.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  // The midpoint of every bond of the preview's molecule, mapped as the preview maps its square.
  const Molecule* m = w->preview()->molecule();
  ASSERT_NE(m, nullptr);
  // Hydrogens are counted apart from the other atoms: ethane has 2 atoms and 6 hydrogens, and the
  // positions of the latter come from HFV2D.
  ASSERT_EQ(m->atomC(), 2u);
  ASSERT_EQ(m->hydrogenC(), 6u);
  const double half = StructureDrawer::kHalf;
  // The same mapping as the preview's turns drawing units from -kHalf to kHalf into pixels of this
  // image, so the expected points match the rendered ones.
  const LogicalMapping mapping(-half, -half, half, half, size);
  auto pixel = [&](const AtomXY& a, const AtomXY& b) {
    return mapping.ToDevice(QPointF((StructureDrawer::ToDrawing(a.x) + StructureDrawer::ToDrawing(b.x)) / 2.0,
                                    (StructureDrawer::ToDrawing(a.y) + StructureDrawer::ToDrawing(b.y)) / 2.0));
  };
  EXPECT_TRUE(DarkNear(image, pixel(m->atom2D(0), m->atom2D(1)))) << "C-C";
  // HFV2D numbers the hydrogens through the whole molecule, not per atom, so the counter runs on
  // from the first carbon to the second.
  int point = 0;
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < m->atom(i).h; ++k) {
      EXPECT_TRUE(DarkNear(image, pixel(m->atom2D(i), m->HFV2D(point)))) << "C-H " << point;
      ++point;
    }
  }
  // Away from the bonds the picture is light: its background.
  EXPECT_FALSE(DarkNear(image, QPointF(size.width() - 4, size.height() - 4)));
}

TEST_F(EditorCommandsTest, ADragNeedsASavedFileAndSavesTheDrawingAgainFirst) {
  auto w = Open();
  std::vector<QList<QUrl>> dragged;
  // The runner takes the place of the real drag, which would wait for the mouse. The data is
  // destroyed when the lambda returns, so the URLs are copied out.
  w->preview()->SetDragRunner([&](std::unique_ptr<QMimeData> data) {
    EXPECT_TRUE(w->preview()->Dragging());
    dragged.push_back(data->urls());
  });
  // Not yet saved: asked, No, nothing dragged.
  Ethane(*w);
  messages_.answers = {false};
  w->preview()->ButtonDown();
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "You have to save the molecule to be able to drag it.\nDo you want to save it now ?");
  EXPECT_TRUE(dragged.empty());
  // After No the file picker is not opened either.
  EXPECT_TRUE(picker_.requests.empty());
  // Yes: Save as, still no drag this time.
  const std::string path = Path("ethane.kbf");
  messages_.answers = {true};
  picker_.answers.push_back(path);
  w->preview()->ButtonDown();
  EXPECT_TRUE(dragged.empty());
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string saved = testing_support::ReadFileBytes(path);
  // The drawing changes; the next press saves it again and drags the file.
  w->nameField()->setText("changed");
  // The name is the only lasting change, since the atom added next is deleted again. That is why
  // different bytes in the file prove a new save.
  w->drawWindow()->SetMoleculeName("changed");
  Click(*w, 6000, 6000);
  Click(*w, 6000, 6000);
  // The two clicks on one spot leave one extra atom, the last in the list. It has to go, or the
  // drag would be refused as not connected.
  w->drawWindow()->model().DeleteAtom(w->drawWindow()->model().AtomCount() - 1);  // back to ethane
  w->preview()->ButtonDown();
  ASSERT_EQ(dragged.size(), 1u);
  ASSERT_EQ(dragged[0].size(), 1);
  EXPECT_EQ(dragged[0][0], QUrl::fromLocalFile(QString::fromStdString(path)));
  EXPECT_NE(testing_support::ReadFileBytes(path), saved) << "saved again with its new name";
  EXPECT_TRUE(w->drawWindow()->Unchanged());
  // Dragging() is true inside the runner and false again once the press has been handled.
  EXPECT_FALSE(w->preview()->Dragging());
  // A drawing that fails the check drags nothing.
  Click(*w, 6000, 6000);
  messages_.entries.clear();
  w->preview()->ButtonDown();
  // The count is still 1 from the successful drag, so neither the runner nor a second drag was
  // started.
  EXPECT_EQ(dragged.size(), 1u);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "This molecule cannot be dragged\nsince it is not connected.");
}

TEST_F(EditorCommandsTest, ADroppedFileOpensUnlessItIsTheDrawingsOwn) {
  auto w = Open();
  Ethane(*w);
  const std::string own = Path("own.kbf");
  picker_.answers.push_back(own);
  ASSERT_TRUE(w->SaveAs());
  // Another file, saved by a second window.
  const std::string other = Path("other.kbf");
  {
    // The second window shares picker_ with the first, so each name is queued right before the
    // save that takes it. The block closes this window before the drops begin.
    auto v = Open();
    Type(*v, "O         2");
    Click(*v, 0, 0);
    Press(*v, kAddHydrogens);
    picker_.answers.push_back(other);
    ASSERT_TRUE(v->SaveAs());
    ASSERT_TRUE(v->CloseEditor());
  }
  // The own file: taken by the preview, but nothing changes.
  QMimeData own_data;
  own_data.setUrls({QUrl::fromLocalFile(QString::fromStdString(own))});
  Click(*w, 6000, 6000);  // a change that a reopening would lose
  const int atoms = w->drawWindow()->model().AtomCount();
  // Accepting the drop and acting on it are separate: the drawing's own file is accepted, yet the
  // unsaved atom remains and no question is asked.
  EXPECT_EQ(DropOn(w->preview(), own_data), std::make_pair(true, true));
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), atoms);
  EXPECT_TRUE(messages_.entries.empty());
  // From outside: opened (after the question about the change).
  messages_.choices = {Answer::kNo};
  QMimeData other_data;
  other_data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
  EXPECT_EQ(DropOn(w->preview(), other_data), std::make_pair(true, true));
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 [" + other + "]");
  // Water as saved by the second window: the oxygen and two hydrogens.
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 3);
  // Data without a local file is refused; so is the preview's own drag.
  QMimeData text;
  text.setText("no file");
  EXPECT_EQ(DropOn(w->preview(), text), std::make_pair(false, false));
  QMimeData web;
  // A URL alone is not enough; it has to name a local file.
  web.setUrls({QUrl("https://example.org/x.kbf")});
  EXPECT_EQ(DropOn(w->preview(), web), std::make_pair(false, false));
  bool inside = false;
  w->preview()->SetDragRunner([&](std::unique_ptr<QMimeData> data) {
    inside = true;
    // QueryDrop is called from inside the runner, while the preview's own drag is in progress, and
    // refuses the very data being dragged.
    EXPECT_FALSE(w->preview()->QueryDrop(data.get(), Qt::CopyAction));
  });
  w->preview()->ButtonDown();
  // The runner is called within ButtonDown, so the flag is already set here; without this check a
  // drag that never started would go unnoticed.
  EXPECT_TRUE(inside);
  EXPECT_TRUE(w->preview()->QueryDrop(&other_data, Qt::CopyAction)) << "after the drag, drops are taken again";
}

TEST_F(EditorCommandsTest, AFileTheDragDataRefusesStillShowsNem) {
  auto w = Open();
  PreviewWindow* p = w->preview();
  int runs = 0;
  p->SetDragRunner([&](std::unique_ptr<QMimeData>) { ++runs; });
  // The link runs during the press, before the drag. It names a file that does not exist and still
  // allows the drag, so the failure comes from filling the drag data.
  p->SetButtonDownLink([](PreviewWindow& preview) {
    preview.SetFileName("/no/such/folder/gone.kbf");
    preview.SetDragAllowed(true);
  });
  p->ButtonDown();
  EXPECT_EQ(Messages(), std::vector<std::string>{"NEM"});
  EXPECT_EQ(runs, 1) << "the drag is started anyway";
}

TEST_F(EditorCommandsTest, ThePrintPageFramesAWhiteSquareWithItsBandInTheTopLeftCell) {
  Molecule m;  // no atoms: the square and its band
  RecordingCanvas canvas;
  // The recorder keeps the drawing calls in order with their points, pens and brushes, so the page
  // can be checked in its own units and without a printer.
  print_page::DrawPage(canvas, 1.0, m, MoleculeDisplayWindow::kPrintFlags);
  std::vector<const Op*> rects;
  for (const Op& op : canvas.ops) {
    // The pointers refer into canvas.ops and stay valid because nothing more is drawn.
    if (op.kind == Op::kRectangle) rects.push_back(&op);
  }
  ASSERT_GE(rects.size(), 2u);
  // The square: framed, white, from the page's top-left corner over half its width and a third of its height.
  EXPECT_EQ(rects[0]->points[0], QPointF(0, 0));
  EXPECT_NEAR(rects[0]->points[1].x(), print_page::kWidth / 2.0, 1.0);
  // Page coordinates run upwards, so going down the page gives negative y. The tolerance of 1
  // leaves room for rounding to whole units.
  EXPECT_NEAR(rects[0]->points[1].y(), -print_page::kHeight / 3.0, 1.0);
  EXPECT_TRUE(rects[0]->brush.filled);
  EXPECT_EQ(rects[0]->brush.color, QColor(Qt::white));
  EXPECT_GT(rects[0]->pen.width, 0.0) << "the frame";
  EXPECT_EQ(rects[0]->pen.color, QColor(Qt::black));
  // The grey band: the top 125 units of the square.
  EXPECT_EQ(rects[1]->points[0], QPointF(0, 0));
  // The band is drawn after the square; in the other order the white fill would cover it.
  EXPECT_EQ(rects[1]->points[1], QPointF(1750, -125));
  EXPECT_EQ(rects[1]->brush.color, StructureDrawer::StandardColour(StructureDrawer::kGrey));
  // Nothing leaves the top-left cell.
  for (const Op& op : canvas.ops) {
    // The cell is 1750 units each way. Only the recorded points are checked, not the pen's width
    // around them.
    for (const QPointF& p : op.points) {
      EXPECT_GE(p.x(), 0);
      EXPECT_LE(p.x(), 1750);
      EXPECT_LE(p.y(), 0);
      EXPECT_GE(p.y(), -1750);
    }
  }
}

// The pages of a PDF file.
int PdfPages(const std::string& path) {
  // Counts the page objects in the file's raw text. "/Type /Page" matches, while "/Type /Pages",
  // the page tree, is excluded by the lookahead. Latin-1 maps each byte to one character, so
  // binary streams pass through the conversion unharmed.
  const std::string pdf = testing_support::ReadFileBytes(path);
  return static_cast<int>(QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size()))
                              .count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

TEST_F(EditorCommandsTest, PrintingToPdfGivesOnePageCancelNothingAbortNoDocument) {
  auto w = Open();
  const std::string pdf = Path("ethane.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  // The command then prints to this PDF printer instead of one chosen by the user.
  w->SetPrinterForTests(&printer);
  // An empty drawing is not printed.
  w->RunCommand(kPrint);
  EXPECT_EQ(Messages(), std::vector<std::string>{"This molecule cannot be printed\nNo multivalent atoms present."});
  messages_.entries.clear();
  Ethane(*w);
  {
    // The answer must be in place before the command runs, because the command does not return
    // until its dialog is closed.
    testing_support::ModalAnswer cancel([](QDialog* d) { d->reject(); });
    w->RunCommand(kPrint);
    // Shows that a dialog did open; otherwise the missing file below would prove nothing about
    // Cancel.
    EXPECT_TRUE(cancel.answered());
  }
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "Cancel prints nothing";
  {
    testing_support::ModalAnswer ok([](QDialog* d) {
      auto* dialog = dynamic_cast<PrintMoleculeDialog*>(d);
      // ASSERT leaves only this lambda, not the test. The cast yields null if some other dialog
      // has opened.
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(), "Print Molecule");
      EXPECT_EQ(dialog->preview()->Representation(), 867);
      EXPECT_EQ(dialog->preview()->BackgroundColour(), StructureDrawer::kWhite);
      d->accept();
    });
    w->RunCommand(kPrint);
    EXPECT_TRUE(ok.answered());
  }
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(PdfPages(pdf), 1);
  // The window must be usable again once the job is over.
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(EditorCommandsTest, AbortLeavesNoDocumentAndTheWindowEnabled) {
  auto w = Open();
  Ethane(*w);
  const std::string pdf = Path("aborted.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  auto molecule = std::make_unique<Molecule>();
  // The checked molecule is a copy for the dialog, which takes ownership of it; the drawing itself
  // is not handed over.
  ASSERT_TRUE(w->drawWindow()->GetCheckedMolecule("", *molecule));
  PrintMoleculeDialog dialog(w.get(), &driver_, &messages_);
  dialog.SetMolecule(std::move(molecule));
  bool shown = false;
  // The hook is given the progress dialog while the job is under way, which is the one moment its
  // Abort button can be reached.
  dialog.SetProgressHook([&](PrintProgressDialog& progress) {
    shown = true;
    EXPECT_EQ(progress.windowTitle().toStdString(), "KARVEN Printing");
    // The click waits in the queue until the job handles its events.
    QMetaObject::invokeMethod(progress.abortButton(), &QPushButton::click, Qt::QueuedConnection);
  });
  // False reports the aborted job, and no partly written PDF may remain.
  EXPECT_FALSE(dialog.PrintSingleMolecule(printer));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_TRUE(w->isEnabled());
  // Without Abort the same dialog prints.
  dialog.SetProgressHook(nullptr);
  // The earlier abort must not carry over: the same dialog and printer now give a complete page.
  EXPECT_TRUE(dialog.PrintSingleMolecule(printer));
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(EditorCommandsTest, ThePreviewRepaintsWithNewRepresentationFlagsAtOnce) {
  auto w = Open();
  Ethane(*w);
  auto molecule = std::make_unique<Molecule>();
  ASSERT_TRUE(w->drawWindow()->GetCheckedMolecule("", *molecule));
  PrintMoleculeDialog dialog(w.get(), &driver_, &messages_);
  dialog.SetMolecule(std::move(molecule));
  dialog.show();
  PrintPreviewWindow* preview = dialog.preview();
  // Taken before any change, so that it can be compared with the picture after the flag is
  // cleared.
  const QImage before = preview->grab().toImage();
  {
    testing_support::ModalAnswer no_balls([](QDialog* d) {
      // Balls are switched on at first, so one click switches them off.
      static_cast<RepresentationDialog*>(d)->Control(representation::kBalls)->click();
      d->accept();
    });
    preview->OnContextMenu(PrintPreviewWindow::kRepresentation);
  }
  // Since the flag was set, subtracting it equals clearing it; the other flags stay as they were.
  EXPECT_EQ(preview->Representation(), 867 - StructureDrawer::kBalls);
  EXPECT_NE(preview->grab().toImage(), before);
  // Renaming shows in the band and is the molecule printed.
  {
    testing_support::ModalAnswer rename([](QDialog* d) {
      // The static_cast relies on kName opening a MoleculeNameDialog, just as kRepresentation
      // above opens a RepresentationDialog.
      static_cast<MoleculeNameDialog*>(d)->field()->setText("ethane");
      d->accept();
    });
    preview->OnContextMenu(PrintPreviewWindow::kName);
  }
  EXPECT_STREQ(preview->molecule()->molName(), "ethane");
}

TEST_F(EditorCommandsTest, EveryMenuItemReachesItsCommand) {
  // One row per menu item: its command, its exact label and what must be visible afterwards.
  // prepare may be null and is tested before the call, while check is called unconditionally and
  // must be set.
  struct Case {
    int id;
    const char* text;
    std::function<void(EditorMainWindow&)> prepare;
    std::function<void(EditorMainWindow&)> check;
  };
  const std::string water = Path("menu.kbf");
  const std::vector<Case> cases = {
      {kNew, "&New", [&](EditorMainWindow& w) { Click(w, 0, 0); messages_.choices = {Answer::kNo}; },
       [&](EditorMainWindow& w) { EXPECT_EQ(w.drawWindow()->model().AtomCount(), 0); }},
      {kOpen, "O&pen ...", [&](EditorMainWindow&) { picker_.answers.push_back(water); },
       [&](EditorMainWindow& w) {
         // A failed ASSERT returns from the lambda before the first request is read, which matters
         // if the list is empty.
         ASSERT_EQ(picker_.requests.size(), 1u);
         EXPECT_EQ(picker_.requests[0].kind, "open");
         EXPECT_EQ(w.fileName(), water);
       }},
      {kSave, "&Save", [&](EditorMainWindow& w) { Ethane(w); },
       [&](EditorMainWindow&) {
         ASSERT_EQ(picker_.requests.size(), 1u);
         // The window has no file yet, so Save takes the same way as Save as.
         EXPECT_EQ(picker_.requests[0].kind, "save") << "without a file name Save asks for one";
       }},
      {kSaveAs, "Save &as ...", nullptr,
       [&](EditorMainWindow&) {
         ASSERT_EQ(picker_.requests.size(), 1u);
         EXPECT_EQ(picker_.requests[0].kind, "save");
       }},
      {kPrint, "&Print ...", nullptr,
       [&](EditorMainWindow&) {
         // A refused empty drawing is enough to show that the command was reached; no dialog needs
         // an answer. The two copy items are checked the same way.
         EXPECT_EQ(Messages(), std::vector<std::string>{"This molecule cannot be printed\nNo multivalent atoms present."});
       }},
      {kExit, "E&xit", nullptr, [&](EditorMainWindow& w) { EXPECT_FALSE(w.isVisible()); }},
      {kCopyBitmap, "As &Bitmap", nullptr,
       [&](EditorMainWindow&) { EXPECT_EQ(Messages().size(), 1u); }},
      {kCopyMetafile, "As &Metafile", nullptr,
       [&](EditorMainWindow&) { EXPECT_EQ(Messages().size(), 1u); }},
      {kGrid, "&Grid", nullptr,
       [&](EditorMainWindow& w) {
         EXPECT_TRUE(w.drawWindow()->IsGridShown());
         EXPECT_TRUE(w.Action(kGrid)->isChecked());
       }},
      {kSnap, "&Snap To grid", nullptr,
       [&](EditorMainWindow& w) {
         EXPECT_TRUE(w.drawWindow()->IsSnapOn());
         EXPECT_TRUE(w.Action(kSnap)->isChecked());
       }},
      {kHelpIndex, "&Index", nullptr,
       [&](EditorMainWindow&) { EXPECT_EQ(urls_.urls, std::vector<std::string>{"/opt/karven/html/drafo/index.html"}); }},
      {kHelpOnHelp, "&Help on Help", nullptr,
       [&](EditorMainWindow&) {
         EXPECT_EQ(urls_.urls, std::vector<std::string>{"/opt/karven/html/drafo/help_on_help.html"});
       }},
  };
  {
    // The file Open is to open.
    auto v = Open();
    // Runs before the loop because the kOpen row needs the finished file, and because the loop
    // replaces picker_ for each row.
    Type(*v, "O         2");
    Click(*v, 0, 0);
    Press(*v, kAddHydrogens);
    picker_.answers.push_back(water);
    ASSERT_TRUE(v->SaveAs());
    ASSERT_TRUE(v->CloseEditor());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto w = Open();
    // Reset after opening the window and before prepare: requests and messages from earlier rows
    // are dropped, while the answers queued by prepare survive. Assigning in place keeps the
    // addresses of the recorders the same for the window that uses them.
    messages_ = RecordingUserMessages();
    picker_ = RecordingFilePicker();
    urls_.urls.clear();
    ASSERT_NE(w->Action(c.id), nullptr);
    // The ampersands mark the keyboard mnemonics and belong to the expected text.
    EXPECT_EQ(w->Action(c.id)->text().toStdString(), c.text);
    if (c.prepare) c.prepare(*w);
    w->RunCommand(c.id);
    c.check(*w);
  }
  // Preferences: the dialog opens over the window; its OK takes the grid size.
  auto w = Open();
  testing_support::ModalAnswer ok([](QDialog* d) {
    // This item is tested apart from the table because its dialog has to be answered while the
    // command is still running.
    auto* p = dynamic_cast<PreferencesDialog*>(d);
    ASSERT_NE(p, nullptr);
    p->grid_x()->setValue(10);
    p->grid_y()->setValue(5);
    d->accept();
  });
  w->RunCommand(kPreferences);
  EXPECT_TRUE(ok.answered());
  EXPECT_EQ(w->gridSize(), QSize(10, 5));
  EXPECT_FALSE(w->drawWindow()->IsGridShown()) << "the grid stays hidden";
  // A grid size of 10 gives 11 here, so the new size is in effect although the grid is not drawn.
  EXPECT_EQ(w->drawWindow()->GridCellsX(), 11) << "but snapping takes the new size";
  // The four menus of the bar.
  QStringList menus;
  for (QAction* a : w->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Options", "&Help"}));
}

}  // namespace

namespace {

// Pictures of the print dialog and of a printed page; KARVEN_SCREENSHOT_DIR keeps them for a look.
TEST_F(EditorCommandsTest, Screenshots) {
  const char* keep = std::getenv("KARVEN_SCREENSHOT_DIR");
  // An unset or empty variable sends the pictures to the test's temporary folder.
  const QString folder = keep != nullptr && *keep != '\0' ? QString(keep) : dir_.path();
  auto w = Open();
  Type(*w, "O         2");
  // The oxygen is placed first and the two carbons after it; the hydrogens are added by the
  // command below. The drawing has to pass the check, or saving and printing would be refused.
  Click(*w, 0, 0);
  Type(*w, "C         4");
  Click(*w, 2000, 1000);
  Click(*w, 4000, 0);
  Click(*w, 4000, 0);
  Press(*w, kAddHydrogens);
  w->nameField()->setText("ethanol");
  picker_.answers.push_back(Path("ethanol.kbf"));
  ASSERT_TRUE(w->SaveAs());
  ASSERT_TRUE(Screenshot(w.get(), folder + "/main_window_ethanol.png"));
  auto molecule = std::make_unique<Molecule>();
  ASSERT_TRUE(w->drawWindow()->GetCheckedMolecule("", *molecule));
  molecule->setMolName("ethanol");
  PrintMoleculeDialog dialog(w.get(), &driver_, &messages_);
  dialog.SetMolecule(std::move(molecule));
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir_.filePath("page.pdf"));
  dialog.SetPrinter(&printer);
  ASSERT_TRUE(Screenshot(&dialog, folder + "/print_dialog.png"));
  // The page as printed, on an image of A4's proportions.
  QImage page(420, 594, QImage::Format_RGB32);
  // A new QImage has undefined contents, so it has to be filled before drawing.
  page.fill(Qt::white);
  {
    // The block ends the painter before the image is saved.
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    const LogicalMapping mapping = print_page::PageMapping(page.size());
    PainterCanvas canvas(&painter, mapping);
    // Draws through the same DrawPage that the recording test checks, with the scale taken from
    // the mapping: the image is 420 by 594 pixels, twice A4's 210 by 297 millimetres.
    print_page::DrawPage(canvas, mapping.UnitsPerPixelY(), *dialog.preview()->molecule(), dialog.preview()->Representation());
  }
  ASSERT_TRUE(page.save(folder + "/printed_page.png"));
  // The progress dialog keeps a pointer to this flag, so the flag is declared first and outlives
  // it.
  bool abort = false;
  PrintProgressDialog progress(nullptr, &abort);
  progress.SetLabel("Printing Mol #");
  ASSERT_TRUE(Screenshot(&progress, folder + "/print_progress.png"));
}

}  // namespace
