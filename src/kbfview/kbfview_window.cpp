/*
 * Joins the molecule list, the grid that shows it and the outside services: clipboard, file picker
 * and editor launcher. Menu entries and grid callbacks lead to the same methods, which take
 * 0-based cell indexes and check them against the list's size, so a call with nothing selected
 * needs no test of its own. The list is the shared state: Open replaces it and then brings grid
 * and title into line with it. Handing a cell to the editor goes through a file on disk, so later
 * changes there do not reach the list.
 */
#include "kbfview/kbfview_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "gui/file_picker.h"
#include "gui/install_tree.h"
#include "platform/launcher.h"
#include "gui/structure_drawer.h"
#include "platform/user_messages.h"
#include "kbf/kbf.h"

namespace kbfview {

namespace {

constexpr const char* kCopyFailed = "The molecule cannot be handed to drafo.";

}  // namespace

KbfViewWindow::KbfViewWindow(ZUGRIFF& driver, UserMessages& messages, Launcher& launcher, FilePicker& picker,
                             std::string root)
    : messages_(messages), launcher_(launcher), picker_(picker), root_(std::move(root)), list_(driver),
      grid_(list_, this) {
  // The main window becomes the parent of a widget that is also a member. That works because
  // members are destroyed before the QMainWindow base, and a dying child removes itself from its
  // parent, so it is not deleted twice.
  setCentralWidget(&grid_);
  grid_.on_open_in_editor = [this](int cell) { OpenInEditor(cell); };
  grid_.on_copy = [this](int cell) { Copy(cell); };
  grid_.on_selection = [this](int cell) { ShowSelection(cell); };
  BuildMenus();
  UpdateTitle();
  // The first call creates the bar. Made here, it has its place from the start instead of taking
  // height from the grid at the first selection.
  statusBar();
  resize(1000, 840);
}

void KbfViewWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open...", this, [this] { OpenAsked(); });
  open->setShortcut(QKeySequence::Open);
  QAction* editor = file->addAction("Open in &drafo", this, [this] { OpenInEditor(grid_.Selected()); });
  editor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  file->addSeparator();
  QAction* quit = file->addAction("&Quit", this, [this] { close(); });
  quit->setShortcut(QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu("&Edit");
  QAction* copy = edit->addAction("&Copy", this, [this] { Copy(grid_.Selected()); });
  copy->setShortcut(QKeySequence::Copy);

  QMenu* view = menuBar()->addMenu("&View");
  QAction* in = view->addAction("Zoom &in", this, [this] { grid_.ZoomIn(); });
  in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  QAction* out = view->addAction("Zoom &out", this, [this] { grid_.ZoomOut(); });
  out->setShortcut(QKeySequence::ZoomOut);
  view->addSeparator();
  balls_ = view->addAction("&Balls", this, [this](bool on) {
    const int balls = StructureDrawer::kBalls | StructureDrawer::kColours;
    // Balls and colours are switched together, and the other drawing flags keep their values.
    grid_.SetFlags(on ? grid_.Flags() | balls : grid_.Flags() & ~balls);
  });
  balls_->setCheckable(true);
  // Takes the tick from the grid's starting flags. The action is connected to triggered, which
  // setChecked does not emit, so SetFlags is not called here.
  balls_->setChecked((grid_.Flags() & StructureDrawer::kBalls) != 0);
}

std::string KbfViewWindow::TempDir() const { return TempFolder(root_); }

void KbfViewWindow::ShowSelection(int cell) {
  if (cell < 0 || static_cast<std::size_t>(cell) >= list_.Size()) {
    statusBar()->clearMessage();
    return;
  }
  QString text = QString("Structure %1 of %2").arg(cell + 1).arg(list_.Size());
  if (const Molecule* m = list_.Cell(static_cast<std::size_t>(cell)); m != nullptr && m->molName()[0] != '\0') {
    // The name is added after the numbers are filled in, so a "%1" inside it is not taken for a
    // place to fill.
    text += QString(": %1").arg(QString::fromLatin1(m->molName()));
  }
  statusBar()->showMessage(text);
}

void KbfViewWindow::UpdateTitle() {
  if (list_.Path().empty()) {
    setWindowTitle(kProgram);
    return;
  }
  const QString name = QFileInfo(QString::fromStdString(list_.Path())).fileName();
  const std::size_t n = list_.Size();
  setWindowTitle(QString("%1 - %2 (%3 %4)")
                     .arg(kProgram, name)
                     .arg(n)
                     .arg(n == 1 ? "structure" : "structures"));
}

bool KbfViewWindow::Open(const std::string& path) {
  std::string message;
  const bool ok = list_.Load(path, &message);
  // Must follow Load, which has dropped the old records even when it fails. The message comes
  // last, so the window already shows the new state behind it.
  grid_.Reset();
  UpdateTitle();
  if (!ok) messages_.Message(message);
  return ok;
}

void KbfViewWindow::OpenAsked() {
  const std::string start =
      list_.Path().empty() ? TempDir() : QFileInfo(QString::fromStdString(list_.Path())).path().toStdString();
  if (const auto path = picker_.Open("Open a molecule list", start, "KBF molecule lists (*.kbf);;All files (*)")) Open(*path);
}

bool KbfViewWindow::OpenInEditor(int cell) {
  if (cell < 0 || static_cast<std::size_t>(cell) >= list_.Size()) return false;
  // Cell, not Record: the copy gets the laid-out points, also for a record stored without any. The
  // pointer leads into the list's kept records, where a later Cell call may evict it, so it is
  // used before another cell is asked for.
  const Molecule* molecule = list_.Cell(static_cast<std::size_t>(cell));
  if (molecule == nullptr) {
    messages_.Message(std::string(kCopyFailed) + "\nIts record cannot be read.");
    return false;
  }
  const std::string folder = TempDir();
  if (folder.empty()) {
    messages_.Message(std::string(kCopyFailed) + "\nThere is no temporary folder to write it to.");
    return false;
  }
  std::string stem = QFileInfo(QString::fromStdString(list_.Path())).completeBaseName().toStdString();
  if (stem.empty()) stem = kProgram;
  // Cell 0 of "mols.v2.kbf" becomes "mols.v2-1.kbf". The folder is joined without a separator, so
  // it has to end with one.
  const std::string copy = folder + stem + "-" + std::to_string(cell + 1) + ".kbf";
  std::error_code error;
  // Compares the files themselves, not the spelling of their paths, so links are seen through. If
  // no copy exists yet the result is false, and the error is ignored.
  if (std::filesystem::equivalent(copy, list_.Path(), error)) {
    messages_.Message(std::string(kCopyFailed) + "\nIts copy would replace the list " + list_.Path() + ".");
    return false;
  }
  // Written beside its place and renamed there, so that a drafo still reading an older copy never sees half
  // a file.
  const std::string temporary = copy + ".tmp";
  int fail = 0;
  {
    KBF store;
    store.open(temporary, KBF::kCreate | KBF::k2D);
    if (store.fail() == 0) store.addMolecule(*molecule);
    // Read before close, which ends the store's fail state.
    fail = store.fail();
    store.close();
  }
  if (fail == 0) {
    std::filesystem::rename(temporary, copy, error);
    // Brings a failed rename into the same clean-up and message as a failed write.
    if (error) fail = KBF::kFailWrite;
  }
  if (fail != 0) {
    std::filesystem::remove(temporary, error);
    messages_.Message(std::string(kCopyFailed) + "\n" + copy + " cannot be written.");
    return false;
  }
  // An empty root leaves the program empty, and nothing is started. The copy is already in place
  // by now and stays there if the start fails.
  const std::string program = root_.empty() ? std::string() : root_ + "bin/drafo";
  if (program.empty() || !launcher_.Start(program, {copy}, folder)) {
    messages_.Message("Cannot start " + (program.empty() ? std::string("drafo: kbfview runs from no installation")
                                                         : program));
    return false;
  }
  return true;
}

bool KbfViewWindow::Copy(int cell) {
  if (cell < 0 || static_cast<std::size_t>(cell) >= list_.Size()) return false;
  auto* data = new QMimeData;
  const QImage image = grid_.CellImage(cell, kCopySide);
  data->setImageData(image);
  data->setData("image/svg+xml", grid_.CellSvg(cell, kCopySide));
  // The clipboard takes ownership of data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
  return true;
}

}  // namespace kbfview
