/*
 * Builds the editor's main window and turns its menus, buttons, atom list and preview into calls
 * on the drawing. Menu items and buttons are known by ids, handled by the switch in BuildMenus and
 * by OnButton. New, opening a file and closing first pass QuerySave, which may save the drawing or
 * stop the action. After loading or saving, UpdatePreview hands a checked copy of the molecule to
 * the preview, which also serves dragging and the metafile copy. The shared file_name_ is empty
 * for a drawing without a file, and Save then asks for a name.
 */
#include "editor/editor_main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "editor/atom_entry.h"
#include "editor/editor_ini.h"
#include "editor/preview_window.h"
#include "editor/print_dialog.h"
#include "editor/preferences_dialog.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/mnemonics.h"
#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"

namespace {

const char kFilter[] = "KBF molecule lists (*.kbf);;All files (*)";

QGroupBox* Group(QWidget* parent, const char* title) {
  auto* group = new QGroupBox(parent);
  SetControlText(group, title);
  return group;
}

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// The order matters: the settings go into the controls, so these come first, and
// UpdateOptionsChecks needs both the menu actions and the grid state that ReadSettings has set.
EditorMainWindow::EditorMainWindow(const EditorServices& services) : services_(services) {
  BuildControls();
  BuildMenus();
  ReadSettings();
  NewMolecule();
  UpdateOptionsChecks();
}

EditorMainWindow::~EditorMainWindow() = default;

// Each widget gets a parent that deletes it, so the members are plain pointers.
void EditorMainWindow::BuildControls() {
  using namespace editor_menu;
  auto* central = new QWidget(this);
  setCentralWidget(central);

  auto* entry_group = Group(central, "Current atom");
  atoms_ = new QComboBox(entry_group);
  atoms_->setEditable(true);
  // The box does not add typed text by itself; CheckAtomEntry does so once the entry has been
  // checked.
  atoms_->setInsertPolicy(QComboBox::NoInsert);
  // The entries line up their valences by blanks: a font of fixed pitch keeps the columns.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  atoms_->setFont(fixed);
  auto* name_label = new QLabel(entry_group);
  auto* valence_label = new QLabel(entry_group);
  SetControlText(name_label, "Name", atoms_);
  SetControlText(valence_label, "Val.");
  // The "Name" label is made ten characters of the list's font wide, so that "Val." begins ten
  // characters into the row.
  const int column = QFontMetrics(fixed).horizontalAdvance(QString(10, ' '));
  auto* labels = new QHBoxLayout;
  labels->setContentsMargins(4, 0, 0, 0);
  labels->setSpacing(0);
  name_label->setFixedWidth(column);
  labels->addWidget(name_label);
  labels->addWidget(valence_label);
  labels->addStretch(1);
  auto* entry_layout = new QVBoxLayout(entry_group);
  entry_layout->addLayout(labels);
  entry_layout->addWidget(atoms_);

  // The id is captured by value and is also the key under which button() finds the widget.
  auto push = [this](QWidget* parent, QLayout* layout, int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    layout->addWidget(b);
    buttons_[id] = b;
    connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
  };
  auto* placement = Group(central, "Placement");
  auto* placement_layout = new QVBoxLayout(placement);
  push(placement, placement_layout, kArrange, "Arrange");
  push(placement, placement_layout, kAddHydrogens, "+ H");
  push(placement, placement_layout, kAddFreeValences, "+ FV");

  auto* size_group = Group(central, "Size");
  auto* size_layout = new QHBoxLayout(size_group);
  auto symbol = [this, size_group, size_layout](int id, QStyle::StandardPixmap, const char* text, const char* tip) {
    auto* b = new QToolButton(size_group);
    // The text is read as UTF-8 because the minus sign U+2212 does not exist in Latin-1.
    b->setText(QString::fromUtf8(text));
    QFont f = b->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    b->setFont(f);
    b->setToolTip(QString::fromLatin1(tip));
    // The button shows only a sign, so the tip also serves as its name for screen readers.
    b->setAccessibleName(QString::fromLatin1(tip));
    b->setMinimumSize(40, 30);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    size_layout->addWidget(b);
    buttons_[id] = b;
    connect(b, &QToolButton::clicked, this, [this, id] { OnButton(id); });
  };
  symbol(kEnlarge, QStyle::SP_ArrowUp, "+", "Enlarge the drawing");
  symbol(kShrink, QStyle::SP_ArrowDown, "\u2212", "Shrink the drawing");

  auto* drag_group = Group(central, "Drag/Drop");
  preview_ = new PreviewWindow(drag_group, services_.driver, services_.messages);
  preview_->setFixedSize(170, 170);
  preview_->setToolTip("Drag the saved molecule from here; drop a KBF file here to open it");
  preview_->SetButtonDownLink([this](PreviewWindow& p) { DragMolecule(p); });
  preview_->SetDropLink([this](PreviewWindow& p) { OnPreviewDrop(p); });
  preview_->SetRepresentation(887);
  auto* drag_layout = new QHBoxLayout(drag_group);
  drag_layout->addWidget(preview_, 0, Qt::AlignCenter);

  auto* name_group = Group(central, "Molecule name");
  name_ = new QLineEdit(name_group);
  name_->setMaxLength(Molecule::kMaxNameLength);
  name_->setAccessibleName("Molecule name");
  auto* name_layout = new QVBoxLayout(name_group);
  name_layout->addWidget(name_);

  auto* side = new QVBoxLayout;
  side->addWidget(entry_group);
  side->addWidget(placement);
  side->addWidget(size_group);
  side->addWidget(drag_group);
  side->addWidget(name_group);
  side->addStretch(1);

  draw_ = new DrawWindow(central, services_.messages, services_.driver);
  draw_->setMinimumSize(200, 200);
  draw_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  draw_->SetAtomEntryLink([this] { return CheckAtomEntry(); });
  // The model forgets its added types before each load, so it can report a type that the list
  // already holds. RemoveDuplicateAtomEntries clears such repeats after a button has been used.
  draw_->model().SetAtomCombo([this](const std::string& entry) { atoms_->addItem(QString::fromStdString(entry)); });

  auto* layout = new QHBoxLayout(central);
  layout->addLayout(side);
  layout->addWidget(draw_, 1);

  // The built-in entries come first in the list; ReadSettings appends the user's own behind them.
  for (const std::string& e : atom_entry::BuiltInEntries()) atoms_->addItem(QString::fromStdString(e));
  atoms_->setCurrentText(QString::fromStdString(atom_entry::BuiltInEntries().front()));
  setMinimumSize(560, 460);
  resize(780, 600);
}

void EditorMainWindow::BuildMenus() {
  using namespace editor_menu;
  // An item with id 0 is a separator; its text and its check flag are ignored.
  struct Item {
    int id;
    const char* text;
    bool checkable;
  };
  auto add = [this](QMenu* menu, const Item& item) {
    if (item.id == 0) {
      menu->addSeparator();
      return;
    }
    QAction* action = menu->addAction(MnemonicText(item.text));
    action->setCheckable(item.checkable);
    actions_[item.id] = action;
    const int id = item.id;
    // The triggered signal comes from a user's choice or from trigger(), not from setChecked, so
    // UpdateOptionsChecks can set the marks without running the commands.
    connect(action, &QAction::triggered, this, [this, id](bool checked) {
      switch (id) {
        case kExit: CloseEditor(); break;
        case kNew:
          if (QuerySave()) NewMolecule();
          break;
        case kOpen: OpenDialog(); break;
        case kSave: Save(); break;
        case kSaveAs: SaveAs(); break;
        case kGrid:
          // Switching the grid on goes through SetGrid with the remembered size. SetGrid also
          // shows the grid, which is why code that only wants to set the size calls
          // ShowGrid(false) afterwards.
          if (checked) {
            draw_->SetGrid(grid_size_.width(), grid_size_.height());
          } else {
            draw_->ShowGrid(false);
          }
          break;
        case kSnap: draw_->SetSnap(checked); break;
        case kPreferences: RunPreferences(); break;
        case kPrint: Print(); break;
        case kCopyBitmap:
          // A drawing that fails the check leaves the clipboard as it was, because it is cleared
          // only after CopyMolecule has succeeded.
          if (CopyMolecule(kCopyFailed)) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setImage(draw_->grab().toImage());
          }
          break;
        case kCopyMetafile:
          // The metafile is made by the preview, which CopyMolecule has just given the current
          // molecule.
          if (CopyMolecule(kCopyFailed)) preview_->CopyAsMetafile();
          break;
        case kHelpIndex: OpenHelp(kHelpIndexPage); break;
        case kHelpOnHelp: OpenHelp(kHelpOnHelpPage); break;
        default: break;
      }
    });
  };
  QMenu* file = menuBar()->addMenu(MnemonicText("~File"));
  for (const Item& item : {Item{kNew, "~New", false}, Item{kOpen, "O~pen ...", false}, Item{kSave, "~Save", false},
                           Item{kSaveAs, "Save ~as ...", false}, Item{0, "", false}, Item{kPrint, "~Print ...", false},
                           Item{0, "", false}, Item{kExit, "E~xit", false}}) {
    add(file, item);
  }
  QMenu* edit = menuBar()->addMenu(MnemonicText("~Edit"));
  QMenu* copy = edit->addMenu(MnemonicText("~Copy"));
  for (const Item& item : {Item{kCopyBitmap, "As ~Bitmap", false}, Item{kCopyMetafile, "As ~Metafile", false}}) {
    add(copy, item);
  }
  QMenu* options = menuBar()->addMenu(MnemonicText("~Options"));
  for (const Item& item : {Item{kGrid, "~Grid", true}, Item{kSnap, "~Snap To grid", true}, Item{0, "", false},
                           Item{kPreferences, "~Preferences...", false}}) {
    add(options, item);
  }
  QMenu* help = menuBar()->addMenu(MnemonicText("~Help"));
  for (const Item& item : {Item{kHelpIndex, "~Index", false}, Item{kHelpOnHelp, "~Help on Help", false}}) {
    add(help, item);
  }
}

QAction* EditorMainWindow::Action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAbstractButton* EditorMainWindow::button(int id) const {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

// Going through the action behaves like a choice in the menu: a checkable item changes its mark
// first, and the handler gets the new state. An unknown id does nothing.
void EditorMainWindow::RunCommand(int id) {
  if (QAction* action = Action(id)) action->trigger();
}

// Both actions are used without a null check, so BuildMenus must have run.
void EditorMainWindow::UpdateOptionsChecks() {
  Action(editor_menu::kGrid)->setChecked(draw_->IsGridShown());
  Action(editor_menu::kSnap)->setChecked(draw_->IsSnapOn());
}

void EditorMainWindow::OpenHelp(const char* page) {
  // Folder and page are joined as they stand, with no separator put between them.
  const std::string path = services_.help_folder + page;
  if (services_.urls == nullptr || !services_.urls->Open(path)) {
    if (services_.messages != nullptr) services_.messages->Message("The help page cannot be shown:\n" + path);
  }
}

// Each value starts with its default, which stays when the key is missing, so an empty settings
// file gives a usable window.
void EditorMainWindow::ReadSettings() {
  EditorIni& ini = *services_.ini;
  ReadUserAtoms(ini.ReadString("UserAtoms"));
  QPoint position;
  QSize size;
  if (ini.ReadPosSize("PosSize", &position, &size)) {
    // A saved size below the minimum is raised in each direction on its own: with the minimum of
    // 560 x 460, a stored 700 x 100 becomes 700 x 460.
    resize(size.expandedTo(minimumSize()));
    move(position);
  }
  QSize grid(20, 20);
  // The size is taken as a whole or not at all: with "0 15" the width fails and grid_size_ keeps
  // its former value.
  if (ini.ReadSize("GridSize", &grid) && grid.width() >= 1 && grid.height() >= 1) grid_size_ = grid;
  // The grid's size reaches the drawing whether or not the grid is shown, so that snapping has a grid.
  draw_->SetGrid(grid_size_.width(), grid_size_.height());
  // The first number tells whether the grid is shown, the second whether snapping is on; without
  // the key both are off.
  QPoint style(0, 0);
  ini.ReadPoint("GridStyle", &style);
  if (style.x() == 0) draw_->ShowGrid(false);
  draw_->SetSnap(style.y() != 0);
  int16_t balls = 1;
  ini.ReadShort("EnableBalls", &balls);
  draw_->SetDisplayMode(balls != 0 ? 1 : 0);
}

// Stores what ReadSettings reads, under the same keys. The results of the writes are not looked
// at, so a settings file that cannot be written does not hold up closing.
void EditorMainWindow::WriteSettings() {
  EditorIni& ini = *services_.ini;
  ini.WriteString("UserAtoms", atom_entry::UserAtomsText(AtomEntries()));
  // For a window pos() includes the frame and size() does not, which is just what move() and
  // resize() expect when the values are read back.
  ini.WritePosSize(pos(), size(), "PosSize");
  ini.WriteSize(grid_size_, "GridSize");
  ini.WritePoint(QPoint(draw_->IsGridShown() ? 1 : 0, draw_->IsSnapOn() ? 1 : 0), "GridStyle");
  ini.WriteString("EnableBalls", draw_->DisplayMode() == 1 ? "1" : "0");
}

bool EditorMainWindow::CloseEditor() {
  if (!QuerySave()) return false;
  WriteSettings();
  // Set before close(), which calls closeEvent: the flag keeps it from asking and writing the
  // settings a second time.
  closing_ = true;
  close();
  return true;
}

void EditorMainWindow::closeEvent(QCloseEvent* event) {
  // Closing by the title bar or by SIGTERM arrives here without CloseEditor, so the question and
  // the settings are dealt with in this branch. An ignored event leaves the window open.
  if (!closing_) {
    if (!QuerySave()) {
      event->ignore();
      return;
    }
    WriteSettings();
    closing_ = true;
  }
  event->accept();
}

// Returns the rows of the list in order; text typed into the box but not yet added is not among
// them.
std::vector<std::string> EditorMainWindow::AtomEntries() const {
  std::vector<std::string> entries;
  for (int i = 0; i < atoms_->count(); ++i) entries.push_back(atoms_->itemText(i).toStdString());
  return entries;
}

void EditorMainWindow::ReadUserAtoms(const std::string& text) {
  for (const std::string& e : atom_entry::ReadUserAtoms(text)) atoms_->addItem(QString::fromStdString(e));
}

// The drawing calls this through its atom entry link to learn the current atom. A message and a
// new row are independent results of the check, and name and valence are returned in either case.
DrawWindow::AtomEntry EditorMainWindow::CheckAtomEntry() {
  const atom_entry::Checked checked = atom_entry::CheckEntry(atoms_->currentText().toStdString(), AtomEntries());
  if (!checked.message.empty() && services_.messages != nullptr) services_.messages->Message(checked.message);
  if (checked.append) {
    const QString text = QString::fromStdString(checked.text);
    atoms_->addItem(text);
    atoms_->setCurrentText(text);
  }
  return {checked.name, checked.valence};
}

void EditorMainWindow::RemoveDuplicateAtomEntries() {
  std::vector<std::string> entries = AtomEntries();
  const std::size_t before = entries.size();
  atom_entry::RemoveDuplicates(entries);
  // The check can only shorten the list, so an equal size means that nothing has to be refilled.
  if (entries.size() == before) return;
  // Clearing an editable box also empties its text, so the text is kept here and put back after
  // the refill.
  const QString text = atoms_->currentText();
  atoms_->clear();
  for (const std::string& e : entries) atoms_->addItem(QString::fromStdString(e));
  atoms_->setCurrentText(text);
}

void EditorMainWindow::OnButton(int id) {
  using namespace editor_menu;
  switch (id) {
    // The fill type has no effect here, because atoms are added only when the second argument asks
    // for completion.
    case kArrange: draw_->CompleteOrArrange(EditModel::kHydrogen, false); break;
    case kAddHydrogens: draw_->CompleteOrArrange(EditModel::kHydrogen, true); break;
    case kAddFreeValences: draw_->CompleteOrArrange(EditModel::kFreeValence, true); break;
    // The two steps are not inverse: enlarging once and shrinking once leaves the drawing at 1.1 *
    // 0.95 = 1.045 of its size.
    case kEnlarge: draw_->ScaleDrawing(1.1f); break;
    case kShrink: draw_->ScaleDrawing(0.95f); break;
    default: break;
  }
  // Arranging and completing reset the model's types and load the molecule again, which can append
  // entries a second time.
  RemoveDuplicateAtomEntries();
}

void EditorMainWindow::RunPreferences() {
  PreferencesDialog dialog(this);
  dialog.SetDrawBalls(draw_->DisplayMode() == 1);
  dialog.SetGridSize(grid_size_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Noted before SetGrid, which shows the grid; a grid that was hidden is hidden again below.
  const bool shown = draw_->IsGridShown();
  grid_size_ = dialog.GetGridSize();
  draw_->SetGrid(grid_size_.width(), grid_size_.height());
  if (!shown) draw_->ShowGrid(false);
  draw_->SetDisplayMode(dialog.IsDrawBalls() ? 1 : 0);
}

void EditorMainWindow::SetFileName(const std::string& path) {
  file_name_ = path;
  setWindowTitle(QString::fromLatin1(kTitle) + (path.empty() ? QString() : "[" + QString::fromStdString(path) + "]"));
}

// Discards the drawing without asking, so callers run QuerySave first where changes could be lost.
void EditorMainWindow::NewMolecule() {
  SetFileName({});
  name_->clear();
  draw_->Reset();
  preview_->SetMolecule(nullptr, 0);
}

// The message is the prefix shown when the drawing fails its check; the preview then keeps the
// molecule it had. On success the preview becomes the owner of the new one.
bool EditorMainWindow::UpdatePreview(const std::string& message) {
  auto molecule = std::make_unique<Molecule>();
  if (!draw_->GetCheckedMolecule(message, *molecule)) return false;
  preview_->SetMolecule(std::move(molecule), 0);
  return true;
}

// True means that the caller may go on. After "yes" the result of Save decides, so a failed save
// or a cancelled file dialog also stops the action. Without a message service nobody can be asked,
// and the answer is true.
bool EditorMainWindow::QuerySave() {
  if (draw_->Unchanged() || services_.messages == nullptr) return true;
  switch (services_.messages->QueryWithCancel(kSaveQuestion)) {
    case UserMessages::Answer::kYes: return Save();
    case UserMessages::Answer::kNo: return true;
    default: return false;
  }
}

void EditorMainWindow::OpenDialog() {
  if (services_.picker == nullptr) return;
  const std::optional<std::string> path = services_.picker->Open("Open", std::filesystem::current_path().string(), kFilter);
  // Unsaved changes are asked about only now, in OpenFile, so cancelling the file dialog raises no
  // question.
  if (path) OpenFile(*path);
}

void EditorMainWindow::OpenFile(const std::string& path) {
  if (!QuerySave()) return;
  // The drawing is emptied before the path is checked, so a missing file leaves a new drawing
  // behind the message.
  NewMolecule();
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
    if (services_.messages != nullptr) services_.messages->Message(kMissingFile);
    return;
  }
  // The scratch file's name is not taken over, so Save will ask for a name instead of writing to
  // it.
  if (BaseName(path) != kScratchFile) SetFileName(path);
  if (!draw_->LoadFile(path)) {
    // Nothing was read: the drawing stays new, without the file's name.
    SetFileName({});
    return;
  }
  // The result is ignored on purpose: a molecule that fails the check stays open in the drawing
  // and only the preview goes without it.
  UpdatePreview(kPreviewFailed);
  name_->setText(QString::fromStdString(draw_->MoleculeName()));
}

bool EditorMainWindow::Save() {
  if (file_name_.empty()) return SaveAs();
  // The name line is not linked to the drawing while the user types, so its text is handed over
  // just before writing.
  draw_->SetMoleculeName(name_->text().toStdString());
  if (!draw_->SaveFile(file_name_)) return false;
  UpdatePreview(kPreviewFailed);
  return true;
}

bool EditorMainWindow::SaveAs() {
  if (services_.picker == nullptr) return false;
  const std::string start = file_name_.empty() ? std::filesystem::current_path().string() : file_name_;
  const std::optional<std::string> chosen = services_.picker->Save("Save as", start, kFilter);
  if (!chosen) return false;
  const std::filesystem::path path(*chosen);
  std::error_code error;
  // Refused are an empty text, a path ending in a separator, which has no file name, and an
  // existing folder.
  if (chosen->empty() || !path.has_filename() || std::filesystem::is_directory(path, error)) {
    if (services_.messages != nullptr) services_.messages->Message(kInvalidName);
    return false;
  }
  draw_->SetMoleculeName(name_->text().toStdString());
  const bool saved = draw_->SaveFile(*chosen);
  // The chosen name is kept even after a failed write, so the next Save tries the same file again.
  SetFileName(*chosen);
  if (saved) UpdatePreview(kPreviewFailed);
  return saved;
}

bool EditorMainWindow::CopyMolecule(const std::string& prefix) {
  if (!UpdatePreview(prefix)) return false;
  // Repainting at once and handling the waiting events brings the windows up to date before a
  // caller grabs or copies a picture. Other queued handlers can run here too.
  preview_->repaint();
  QApplication::processEvents();
  return true;
}

void EditorMainWindow::DragMolecule(PreviewWindow& preview) {
  // Dragging is forbidden first, so that each early return below leaves it off; only a drawing
  // just saved under its name allows it.
  preview.SetDragAllowed(false);
  if (!CopyMolecule(kDragFailed)) return;
  if (!file_name_.empty()) {
    // The file dragged is the drawing as it stands.
    if (!draw_->SaveFile(file_name_)) return;
    preview.SetFileName(file_name_);
    preview.SetDragAllowed(true);
    return;
  }
  // A drawing without a file cannot be dragged yet. Saving it here does not start a drag; the next
  // press finds the file name and allows it.
  if (services_.messages != nullptr && services_.messages->Query(kSaveToDrag)) SaveAs();
}

void EditorMainWindow::OnPreviewDrop(PreviewWindow& preview) {
  QApplication::processEvents();
  const std::string dropped = preview.FileName();
  std::error_code error;
  // Compares the files themselves, so another spelling of the same path counts as equal and
  // dropping the open file on its own preview does not reload it. If the files cannot be compared
  // the result is false, and the plain text comparison below still catches the same name.
  if (!file_name_.empty() && std::filesystem::equivalent(dropped, file_name_, error)) return;
  if (dropped == file_name_) return;
  OpenFile(dropped);
}

void EditorMainWindow::Print() {
  auto molecule = std::make_unique<Molecule>();
  // A drawing that fails the check is reported with the print prefix, and the dialog does not
  // appear.
  if (!draw_->GetCheckedMolecule(kPrintFailed, *molecule)) return;
  PrintMoleculeDialog dialog(this, services_.driver, services_.messages);
  dialog.SetMolecule(std::move(molecule));
  dialog.Run(test_printer_);
}
