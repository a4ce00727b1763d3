/*
 * Builds the viewer's window and carries out its commands: opening, placing, saving and measuring
 * molecules and stepping through their stereoisomers. Menu clicks and scripted steps meet in
 * RunCommand, while the held buttons store a direction and then tick the view. Opening a file
 * either displays its stored coordinates or sends the molecule through the driver's 3D placement
 * and stores the result. The driver works synchronously and calls back into the window, which
 * processes events meanwhile; running_ keeps other work from starting then, and a close request is
 * remembered until the run is over. Menus, buttons and isomer controls follow whether a molecule
 * is shown.
 */
#include "viewer/viewer_main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <span>
#include <optional>
#include <tuple>

#include <unistd.h>

#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/launcher.h"
#include "gui/mnemonics.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "moldriver/zugriff.h"
#include "viewer/about_dialog.h"
#include "viewer/color_selection_dialog.h"
#include "viewer/graphics_options_dialog.h"
#include "viewer/hold_button.h"
#include "viewer/molecule_view.h"
#include "viewer/optimization_dialog.h"
#include "viewer/sd_file.h"
#include "viewer/spin_field.h"
#include "viewer/stereo_progress_dialog.h"
#include "viewer/viewer_messages.h"

namespace {

using namespace viewer_menu;

// One row of the menu table. Rows with the same parent appear in table order, and a row becomes a
// popup simply because another row names it as parent.
struct MenuItem {
  int id;
  int parent;  // popup the item lies in; 0 for the popups of the bar
  const char* text;
  const char* help;
  bool separator_before = false;
  bool in_start_bar = false;
};

// Both menu bars: the start bar holds the items marked for it.
const MenuItem kMenuItems[] = {
    {kFile, 0, "~File", "Several functions concerning the current molecule", false, true},
    {kOpenDisplay, kFile, "~Open for display...", "Open a molecule file with stored coordinates and display it",
     false, true},
    {kOpenOptimization, kFile, "O~pen for optimization...",
     "Open a molecule file, compute its spatial placement and display it", false, true},
    {kLoadSecond, kFile, "~Load Second...", "Load a second molecule and display both"},
    {kFitSecond, kFile, "~Fit second", "Compute best fit of second molecule with current molecule"},
    {kSaveAs, kFile, "~Save as...", "Save this molecule with current coordinates to a file in various formats"},
    {kOptimize, kFile, "O~ptimize", "Recalculate the coordinates of the current isomer"},
    {kCurrentCoordinates, kOptimize, "~Current coordinates", "Take current coordinates and minimize the energy further"},
    {kRandomCoordinates, kOptimize, "~Random coordinates", "Compute a new 3D placement, starting with random coordinates"},
    {kExit, kFile, "~Exit", "Exit ROTASCO", true, true},
    {kGraphics, 0, "~Graphics", "Changes the display style, examines the placement"},
    {kCopyBitmap, kGraphics, "~Copy as Bitmap", "Copy the current picture as bitmap to the clipboard"},
    {kOptions, kGraphics, "~Options...", "Change various options like display style, speed or projection"},
    {kColor, kGraphics, "~Color", "Toggle colored display", true},
    {kColorOptions, kGraphics, "Co~loroptions...", "Change the colors of atom types and background"},
    {kGrabMeasures, kGraphics, "~Grab measures", "Measure the current molecule", true},
    {kDistance, kGrabMeasures, "~Distance", "Get distance (click on two atoms)"},
    {kAngle, kGrabMeasures, "~Angle", "Get angle (click on three atoms)"},
    {kTorsion, kGrabMeasures, "~Torsion angle", "Get torsion angle (Click on four atoms)"},
    {kStereo, 0, "~Stereoisomerism", "Calculates and displays configurational isomers"},
    {kCalculateIsomers, kStereo, "Calculate ~isomers", "Calculate all configurational isomers to the current molecule"},
    {kHighlightCenters, kStereo, "Highlight ~centers", "Toggle the marking of all stereocenters with red balls", true},
    {kDescriptors, kStereo, "~Descriptors", "Toggle the display of R/S or cis/trans descriptors"},
    {kHelp, 0, "~Help", "Provides help information", false, true},
    {kHelpIndex, kHelp, "~Index", "Display the overview over the available help information", false, true},
    {kHelpOnHelp, kHelp, "~Help on Help", "Show advice how to use help information", false, true},
    {kAbout, kHelp, "~About...", "Display version information about ROTASCO", true, true},
};

// A linear search of the table is enough here, since it is asked only while the menus are built.
bool IsPopup(int id) {
  for (const MenuItem& item : kMenuItems) {
    if (item.parent == id) return true;
  }
  return false;
}

// The window title for a file: its name when the path has one, else the whole text.
std::string TitleFor(const std::string& path) {
  // "/data/mol.kbf" gives "Rotasco+ 3.5 - [mol.kbf]". A path that ends in a slash has no file name
  // and is shown whole.
  const std::string name = std::filesystem::path(path).filename().string();
  return "Rotasco+ 3.5 - [" + (name.empty() ? path : name) + "]";
}

// The formula of a molecule as the progress of a run names it: each type from the last to the first with its
// atom count.
constexpr const char* kKbfFilter = "Karven Binary Files (*.kbf)";
constexpr const char* kSdFilter = "MDL MolFile (*.sdf)";
constexpr const char* kPdbFilter = "Brookhaven Protein Database (*.pdb)";
constexpr const char* kVantixFilter = "Vantix Format (*.vx3)";
// The picker's last filter is compared with these constants as text to choose the file format, so
// the lists are joined from the same constants and the wording cannot drift apart.
const std::string kDisplayFilters = std::string(kKbfFilter) + ";;" + kSdFilter + ";;All files (*.*)";
const std::string kOptimizationFilters = std::string(kKbfFilter) +
                                         ";;Karven generator output (*.gou);;Karven expander output (*.eou);;" +
                                         kSdFilter + ";;All files (*.*)";
const std::string kSaveFilters =
    std::string(kKbfFilter) + ";;" + kPdbFilter + ";;" + kVantixFilter + ";;" + kSdFilter;

// Types stored as C with 2 atoms and H with 6 give "H6C2". A count of one is written too, and a
// molecule without types gives an empty text, because the signed index starts at -1.
std::string FormulaText(const Molecule& molecule) {
  std::string text;
  for (int t = static_cast<int>(molecule.typeC()) - 1; t >= 0; --t) {
    text += std::string(molecule.atomType(t).name()) + std::to_string(molecule.atomType(t).count);
  }
  return text;
}

}  // namespace

// Names the output after the first six characters of the source, in the same folder:
// "/data/benzoic.sdf" becomes "/data/benzoi_1.kbf". A shorter stem is kept whole. Sources that
// agree in those six characters share one output file.
std::string PlacementFileFor(const std::string& sd_path) {
  const std::filesystem::path source(sd_path);
  const std::string stem = source.stem().string();
  size_t end = 0;
  // Counts characters, not bytes: the inner loop takes the UTF-8 continuation bytes (binary
  // 10xxxxxx) along with their lead byte, so the cut never splits a character.
  for (int characters = 0; end < stem.size() && characters < 6; ++characters) {
    ++end;
    while (end < stem.size() && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) ++end;
  }
  return (source.parent_path() / (stem.substr(0, end) + "_1.kbf")).string();
}

// The button panel and both menu sets have to exist before UseMenuBar, which fills the bar and
// switches the buttons. The window begins with the start bar and disabled buttons, since no
// molecule is shown yet.
ViewerMainWindow::ViewerMainWindow(IniFile& ini, ZUGRIFF& driver, UserMessages& messages, FilePicker& picker,
                                   ColorChooser chooser, std::string program_folder)
    : ini_(ini),
      driver_(driver),
      messages_(messages),
      picker_(picker),
      chooser_(std::move(chooser)),
      program_folder_(std::move(program_folder)),
      view_(new MoleculeView3D(messages, this, this)) {
  setWindowTitle("RotAsco+ 3.5");
  auto* centre = new QWidget;
  auto* layout = new QHBoxLayout(centre);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(BuildButtonPanel(), 0, Qt::AlignTop);
  layout->addWidget(view_, 1);
  setCentralWidget(centre);
  connect(view_, &MoleculeView3D::measureEnded, this, &ViewerMainWindow::ClearStatusText);
  statusBar();
  BuildMenus();
  UseMenuBar(false);
  LoadBackground();
}

ViewerMainWindow::~ViewerMainWindow() {
  // The menus are not children of the bar that shows them at the moment.
  menuBar()->clear();
  // Only the top popups are listed here. Their submenus were created with the popup as parent and
  // go with it, and the actions belong to the window.
  for (QMenu* menu : full_menus_) delete menu;
  for (QMenu* menu : start_menus_) delete menu;
}

// Builds the popup for one table row and calls itself for the popups inside it. The id must be in
// the table, because the menu is created from its row and used without a check. For the start bar,
// rows not marked for it are left out.
QMenu* ViewerMainWindow::AddMenu(int id, QMenu* parent, bool start_bar) {
  QMenu* menu = nullptr;
  for (const MenuItem& item : kMenuItems) {
    if (item.id != id) continue;
    menu = new QMenu(MnemonicText(item.text), parent);
    menu->menuAction()->setStatusTip(item.help);
  }
  for (const MenuItem& item : kMenuItems) {
    if (item.parent != id || (start_bar && !item.in_start_bar)) continue;
    if (item.separator_before) menu->addSeparator();
    if (IsPopup(item.id)) {
      menu->addMenu(AddMenu(item.id, menu, start_bar));
      continue;
    }
    // An action is created the first time its id is met and then reused, so both bars show the
    // same object. Enabling, ticking or renaming it through Action therefore changes it in both.
    QAction*& action = actions_[item.id];
    if (action == nullptr) {
      action = new QAction(MnemonicText(item.text), this);
      action->setStatusTip(item.help);
      const int command = item.id;
      connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    menu->addAction(action);
  }
  return menu;
}

// Builds each top popup for the full bar and, if marked, a second time for the start bar.
// Afterwards the actions exist and get their first states: fitting needs a second molecule, and
// centres and descriptors need calculated isomers.
void ViewerMainWindow::BuildMenus() {
  for (const MenuItem& item : kMenuItems) {
    if (item.parent != 0) continue;
    full_menus_.push_back(AddMenu(item.id, nullptr, false));
    if (item.in_start_bar) start_menus_.push_back(AddMenu(item.id, nullptr, true));
  }
  Action(kFitSecond)->setEnabled(false);
  Action(kHighlightCenters)->setEnabled(false);
  Action(kDescriptors)->setEnabled(false);
  for (int id : {kColor, kHighlightCenters, kDescriptors}) Action(id)->setCheckable(true);
  // Setting the tick from code does not emit triggered, so no command runs here.
  Action(kColor)->setChecked(true);
  Action(kHighlightCenters)->setChecked(true);
}

// Clearing the bar only takes the popups off it; they stay in the two lists and can be put back.
// The view buttons are switched along with the bar, so a caller that needs them otherwise must set
// them afterwards.
void ViewerMainWindow::UseMenuBar(bool full) {
  menuBar()->clear();
  for (QMenu* menu : full ? full_menus_ : start_menus_) menuBar()->addMenu(menu);
  molecule_shown_ = full;
  EnableViewButtons(full);
}

// Gives null for an id without an action, which includes the popups such as kFile or kOptimize.
// The callers here use the result unchecked, so they may pass only ids of plain items.
QAction* ViewerMainWindow::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// The reference leads into the view's own options. Writing through it changes what the next paint
// shows but does not ask for one; ApplyDisplayFlags does both.
ViewerDisplayFlags& ViewerMainWindow::displayFlags() { return view_->options().display; }

void ViewerMainWindow::ApplyDisplayFlags(const ViewerDisplayFlags& flags) {
  view_->options().display = flags;
  view_->update();
}

// The group must be selected before the read, which names only the key. Without a stored value the
// background is black.
void ViewerMainWindow::LoadBackground() {
  ini_.SelectGroup(kViewerColorsGroup);
  const std::string value = ini_.Read("Background");
  view_->options().background = value.empty() ? QColor(Qt::black) : ParseStoredColor(value);
  view_->update();
}

// Buttons share two slots: held stores the button's axis and direction, and stepped then turns or
// moves by them. The button is also entered by its id, so that enabling and the repeat interval
// reach it later.
HoldButton* ViewerMainWindow::AddButton(int id, int axis, int direction, bool rotate) {
  auto* button = new HoldButton(axis, direction);
  button->SetInterval(repeat_interval_);
  connect(button, &HoldButton::held, this, &ViewerMainWindow::SetCurrentDirection);
  connect(button, &HoldButton::stepped, this, rotate ? &ViewerMainWindow::OnRotateTimer : &ViewerMainWindow::OnMoveTimer);
  buttons_[id] = button;
  return button;
}

QWidget* ViewerMainWindow::BuildButtonPanel() {
  using namespace viewer_button;
  auto arrow = [this](int id, int axis, int direction, Qt::ArrowType type, bool rotate) {
    HoldButton* button = AddButton(id, axis, direction, rotate);
    button->setArrowType(type);
    button->setFixedSize(30, 24);
    return button;
  };
  auto* rotate = new QGroupBox("Rotate");
  auto* rotate_grid = new QGridLayout(rotate);
  // Each row pairs the two buttons of one axis, numbered 0 to 2 for X to Z. In the Z row the left
  // button has the positive direction, unlike in the other two.
  const struct {
    const char* label;
    int left_id, left_axis, left_dir;
    Qt::ArrowType left_arrow;
    int right_id, right_axis, right_dir;
    Qt::ArrowType right_arrow;
  } rows[] = {{"X", kRotateXUp, 0, -1, Qt::UpArrow, kRotateXDown, 0, 1, Qt::DownArrow},
              {"Y", kRotateYLeft, 1, -1, Qt::LeftArrow, kRotateYRight, 1, 1, Qt::RightArrow},
              {"Z", kRotateZRight, 2, 1, Qt::RightArrow, kRotateZLeft, 2, -1, Qt::LeftArrow}};
  for (int r = 0; r < 3; ++r) {
    rotate_grid->addWidget(arrow(rows[r].left_id, rows[r].left_axis, rows[r].left_dir, rows[r].left_arrow, true), r, 0);
    auto* label = new QLabel(rows[r].label);
    label->setAlignment(Qt::AlignCenter);
    rotate_grid->addWidget(label, r, 1);
    rotate_grid->addWidget(arrow(rows[r].right_id, rows[r].right_axis, rows[r].right_dir, rows[r].right_arrow, true), r,
                           2);
  }
  auto* move = new QGroupBox("Move");
  auto* move_grid = new QGridLayout(move);
  move_grid->addWidget(arrow(kMoveUp, 1, 1, Qt::UpArrow, false), 0, 1);
  move_grid->addWidget(arrow(kMoveLeft, 0, -1, Qt::LeftArrow, false), 1, 0);
  move_grid->addWidget(arrow(kMoveRight, 0, 1, Qt::RightArrow, false), 1, 2);
  move_grid->addWidget(arrow(kMoveDown, 1, -1, Qt::DownArrow, false), 2, 1);
  auto* size = new QGroupBox("Size");
  auto* size_row = new QHBoxLayout(size);
  // Sizing is a move along axis 2: Zoom goes in direction 1 and Shrink in direction -1. The steps
  // "zoom" and "shrink" of the command line use the same pairs.
  for (auto [id, direction, text] : {std::tuple{kZoom, 1, "Zoom"}, std::tuple{kShrink, -1, "Shrink"}}) {
    HoldButton* button = AddButton(id, 2, direction, false);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    size_row->addWidget(button);
  }
  isomer_group_ = new QGroupBox("Stereoisomers");
  // The field takes its callbacks by position: next, previous, first, last.
  isomer_field_ = new SpinField({[this] { NextIsomer(); }, [this] { PreviousIsomer(); }, [this] { FirstIsomer(); },
                                 [this] { LastIsomer(); }});
  (new QHBoxLayout(isomer_group_))->addWidget(isomer_field_);
  isomer_group_->hide();

  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  for (QWidget* group : {static_cast<QWidget*>(rotate), static_cast<QWidget*>(move), static_cast<QWidget*>(size),
                         static_cast<QWidget*>(isomer_group_)}) {
    column->addWidget(group);
  }
  column->addStretch();
  // The width is fixed while the isomer group is hidden, so showing or hiding that group later
  // does not resize the view beside the panel.
  panel->setFixedWidth(panel->sizeHint().width());
  return panel;
}

HoldButton* ViewerMainWindow::Button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

// The stored pair stays in force until the next call, and both timer slots read it.
void ViewerMainWindow::SetCurrentDirection(int axis, int direction) {
  axis_ = axis;
  direction_ = direction;
}

// The interval is kept as well as passed on, because AddButton reads it for each new button.
void ViewerMainWindow::SetButtonRepeatInterval(int milliseconds) {
  repeat_interval_ = milliseconds;
  for (auto& [id, button] : buttons_) button->SetInterval(milliseconds);
}

void ViewerMainWindow::EnableViewButtons(bool enabled) {
  for (auto& [id, button] : buttons_) button->setEnabled(enabled);
}

void ViewerMainWindow::OnRotateTimer() { view_->Rotate(axis_, direction_); }

void ViewerMainWindow::OnMoveTimer() { view_->Move(axis_, direction_); }

void ViewerMainWindow::ClearStatusText() { statusBar()->clearMessage(); }

// The count is the number of atoms to click: 2 for a distance, 3 for an angle, 4 for a torsion.
// The instruction is shown without a time limit; the view's measureEnded signal clears it.
void ViewerMainWindow::GrabMeasure(int count, const char* instruction) {
  view_->SetPickCount(count);
  statusBar()->showMessage(instruction);
}

void ViewerMainWindow::RunGraphicsOptions() {
  // The dialog gets the window itself and so can reach the live flags. The copy is put back unless
  // the dialog is accepted; only then are the settings written.
  const ViewerDisplayFlags saved = displayFlags();
  GraphicsOptionsDialog dialog(*this, messages_);
  dialog.Init();
  if (dialog.exec() != QDialog::Accepted) {
    ApplyDisplayFlags(saved);
    return;
  }
  WriteViewerSettings(ini_, WindowStateOf(*this), displayFlags());
}

// The chosen filter decides the format, not the extension typed. Returns 1 when the view is empty,
// the dialog is cancelled or the path has no file name, as with "/data/".
int ViewerMainWindow::SaveAs() {
  if (view_->IsEmpty()) {
    messages_.Beep();
    return 1;
  }
  std::optional<std::string> path = picker_.Save("Save as", file_name_, kSaveFilters);
  if (!path || path->empty() || std::filesystem::path(*path).filename().empty()) return 1;
  const std::string filter = picker_.LastFilter();
  if (filter == kPdbFilter) {
    view_->WritePdbFile(*path);
  } else if (filter == kSdFilter) {
    view_->WriteMolfile3D(*path);
  } else if (filter == kVantixFilter) {
    // Any other filter means KBF. Only a successful save in this format makes the new path the
    // window's current file; the other formats are exports and leave title and name alone.
    view_->WriteVantixFile(*path);
  } else if (view_->SaveMoleculeKbf(*path) == 0) {
    const std::string name = std::filesystem::path(*path).filename().string();
    setWindowTitle(QString::fromStdString("Rotasco 3.1 - [" + name + "]"));
    file_name_ = *path;
  }
  return 0;
}

// One menu item serves both ways, and its text tells which comes next. A cancelled dialog, a
// missing file or a failed load returns early, leaving the menu as it was.
void ViewerMainWindow::ToggleSecondMolecule() {
  if (view_->HasSecondMolecule()) {
    view_->RemoveSecondMolecule();
    Action(kLoadSecond)->setText(MnemonicText("~Load Second..."));
    Action(kFitSecond)->setEnabled(false);
  } else {
    std::optional<std::string> path = picker_.Open("Load Second", "", "Karven Binary Files (*.kbf)");
    if (!path) return;
    if (!std::filesystem::exists(*path)) {
      messages_.Message("This file doesn't exist");
      return;
    }
    if (view_->LoadSecondMolecule(*path) != 0) return;
    Action(kLoadSecond)->setText(MnemonicText("~Remove Second"));
    Action(kFitSecond)->setEnabled(true);
  }
  // While two molecules are shown, opening another file and toggling the colours are blocked;
  // removing the second one allows them again.
  const bool single = !view_->HasSecondMolecule();
  Action(kOpenDisplay)->setEnabled(single);
  Action(kOpenOptimization)->setEnabled(single);
  Action(kColor)->setEnabled(single);
  Action(kColor)->setChecked(view_->options().showColors);
}

void ViewerMainWindow::FitSecond() {
  if (!view_->HasSecondMolecule()) {
    messages_.Beep();
    return;
  }
  view_->FitSecondMolecule();
  // A fit is offered once for each loaded second molecule; loading another enables the item again.
  Action(kFitSecond)->setEnabled(false);
}

void ViewerMainWindow::SetTitle(const std::string& path) { setWindowTitle(QString::fromStdString(TitleFor(path))); }

// Puts the controls into the state for a single new molecule: the full bar, isomers not yet
// calculated, and no centres, descriptors or isomer field left over from the one before.
void ViewerMainWindow::ShowMoleculeControls() {
  UseMenuBar(true);
  Action(kHighlightCenters)->setEnabled(false);
  Action(kDescriptors)->setEnabled(false);
  Action(kCalculateIsomers)->setEnabled(true);
  // A new molecule comes alone.
  Action(kLoadSecond)->setText(MnemonicText("~Load Second..."));
  Action(kFitSecond)->setEnabled(false);
  for (int id : {kOpenDisplay, kOpenOptimization, kColor}) Action(id)->setEnabled(true);
  isomer_group_->hide();
  EnableViewButtons(true);
}

// Kind 2 reads an SD file, any other value a KBF file. The start bar comes up first, so a failed
// read leaves the window as at the start, with an empty view. Returns 0 when the molecule is shown
// and 1 otherwise, also when a run is in progress.
int ViewerMainWindow::DisplayFile(const std::string& path, int kind) {
  if (running_) {
    messages_.Beep();
    return 1;
  }
  file_name_ = path;
  UseMenuBar(false);
  SetTitle(path);
  LoadBackground();
  auto scene = std::make_unique<MoleculeScene>(driver_, 1);
  const int code = kind == 2 ? scene->ReadSdFile(path, messages_) : scene->ReadKbf(path, true);
  if (code != 0) {
    view_->SetScene(nullptr);
    messages_.Message(ViewErrorText(code));
    return 1;
  }
  scene->LoadAtomColors(ini_);
  scene->SetLineColor(QColor(0, 255, 0));
  // The scene is read and coloured before the view takes it over, so the view never gets a
  // half-loaded molecule from here.
  view_->SetScene(std::move(scene));
  ShowMoleculeControls();
  return 0;
}

// Runs the driver's 3D placement on the molecule and returns its result, with progress shown in a
// child dialog. The driver calls back during the run, and events are processed there, so the state
// that other methods test must be set before the driver starts and reset after it returns.
int ViewerMainWindow::RunPlacement(Molecule& molecule) {
  // The run shows the coordinates as they improve; names, balls, centres and descriptors are off meanwhile.
  const ViewerDisplayFlags saved = displayFlags();
  const bool saved_centers = view_->options().showCenters;
  const bool saved_descriptors = view_->options().showDescriptors;
  displayFlags().showAtomNames = false;
  displayFlags().showBalls = false;
  view_->options().showCenters = false;
  view_->options().showDescriptors = false;
  OptimizationDialog dialog(this, driver_, FormulaText(molecule) + " - Optimization");
  progress_ = &dialog;
  progress_calls_ = 0;
  driver_.GetOM2() = [this](int step, double energy, int coordinate, std::span<const double> xyz) {
    if (progress_ == nullptr) return;
    progress_->ShowProgress(step, energy, coordinate);
    if (view_->scene() != nullptr) {
      view_->scene()->SetCoordinates(xyz);
      view_->repaint();
    }
    Q_EMIT optimizationProgress(++progress_calls_);
    // The window stays answerable while the driver works: the Abort button among the events.
    for (int round = 0; round < 100; ++round) QCoreApplication::processEvents();
  };
  // From here on RunCommand, DisplayFile and the optimize methods refuse to start, and closeEvent
  // only asks the driver to stop.
  running_ = true;
  dialog.show();
  // The menus and the view wait; the progress window, a child, stays usable.
  SetWorking(true);
  // Abort requests arrive as bits in this word; clearing it keeps one from an earlier run from
  // ending this one.
  driver_.GetFLAG() = 0;
  std::string folder = program_folder_;
  if (folder.empty() || folder.back() != '/') folder += '/';
  int result = driver_.DISPLAY3D(molecule, folder.c_str());
  // The driver's single failure code is split into two message numbers: 15 when its flag word
  // reports lack of memory, 12 for other failures.
  if (result == ZUGRIFF::k3DFailed) result = (driver_.GetFLAG() & ZUGRIFF::kOutOfMemory) != 0 ? 15 : 12;
  SetWorking(false);
  // The callback and the pointer are dropped because the dialog is a local object and ends with
  // this method.
  driver_.GetOM2() = nullptr;
  progress_ = nullptr;
  dialog.hide();
  running_ = false;
  displayFlags() = saved;
  view_->options().showCenters = saved_centers;
  view_->options().showDescriptors = saved_descriptors;
  view_->update();
  // An aborted run is reported too, as its result is not k3DDone. Nothing is said once the user
  // has asked to close the window.
  if (result != ZUGRIFF::k3DDone && !close_requested_) messages_.Message(DriverMessageText(result));
  return result;
}

// Switches only the menu bar and the central widget; the window itself stays enabled.
void ViewerMainWindow::SetWorking(bool working) {
  menuBar()->setEnabled(!working);
  centralWidget()->setEnabled(!working);
}

// A running driver sits further up the call stack and still uses the window, so closing is put
// off. The request sets the stop bit that fits the kind of run, and the method that started the
// run calls close again once running_ is false.
void ViewerMainWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    close_requested_ = true;
    driver_.GetFLAG() |= generating_ ? ZUGRIFF::kStopStereo : ZUGRIFF::kAbort3D;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// Places the first molecule of the list and stores it back into the same file. Returns 0 at once
// when another run is going on, and 1 when the file cannot be opened or read or the result is not
// stored.
int ViewerMainWindow::OptimizeKbfFile(const std::string& path) {
  if (running_) return 0;
  KBF kbf;
  Molecule molecule;
  kbf.open(path, KBF::kRead | KBF::kNoPositions);
  if (kbf.fail() != 0) {
    messages_.Message("File " + path + " cannot be opened");
    return 1;
  }
  kbf.getMolecule(0, molecule);
  // The file is closed before the run because the result replaces it under the same path. The
  // failure state is looked at after closing, so an error in reading shows up here.
  kbf.close();
  if (kbf.fail() != 0) {
    messages_.Message("File " + path + " cannot be read");
    return 1;
  }
  return OptimizeMolecule(path, molecule,
                          [&](const Molecule& placed) { return StorePlacement(placed, path, path, path); });
}

// Unlike the KBF case, the source stays untouched: the result goes to the name from
// PlacementFileFor, and with no list to copy from, that file holds the placed molecule alone.
int ViewerMainWindow::OptimizeSdFile(const std::string& path) {
  if (running_) return 0;
  SdFile file(messages_);
  Molecule molecule;
  if (!file.OpenSdImport(path)) {
    messages_.Message("File " + path + " cannot be opened");
    return 1;
  }
  if (!file.ReadSdImport(molecule)) {
    messages_.Message("File " + path + " cannot be read");
    return 1;
  }
  const std::string output = PlacementFileFor(path);
  return OptimizeMolecule(path, molecule,
                          [&](const Molecule& placed) { return StorePlacement(placed, output, "", output); });
}

// Writes the placed molecule first, then the rest of the list named by copies, if there is one.
// All of it goes to a temporary file that replaces the output only when reading and writing
// succeeded, so a failure leaves the old list intact. The text in told serves only for messages.
bool ViewerMainWindow::StorePlacement(const Molecule& placed, const std::string& output, const std::string& copies,
                                      const std::string& told) {
  const std::string named = told.empty() ? std::string() : " " + told;
  std::error_code error;
  // A list the user may not change stays as it is, though its folder would let a new file take its place.
  const auto status = std::filesystem::status(output, error);
  // An output that does not exist yet passes this test.
  if (!error && std::filesystem::exists(status) &&
      (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
    messages_.Message("File" + named + " cannot be opened!");
    return false;
  }
  // The temporary file lies beside the output, so the rename stays within one file system and
  // replaces the old file in one step. mkstemp fills in the six X in place and creates the file.
  std::string temporary = output + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    messages_.Message("File" + named + " cannot be opened!");
    return false;
  }
  ::close(fd);
  KBF out;
  out.open(temporary, KBF::kCreate | KBF::k3D);
  if (out.fail() != 0) {
    std::filesystem::remove(temporary, error);
    messages_.Message("File" + named + " cannot be opened!");
    return false;
  }
  out.addMolecule(placed);
  bool read_ok = true;
  if (!copies.empty()) {
    // The other molecules of the list follow as they were, marked as not placed.
    KBF in;
    in.open(copies, KBF::kRead);
    const unsigned long count = in.fail() == 0 ? in.molC() : 0;
    // Starts at 1 because molecule 0 is the one just placed. A list of three becomes the placed
    // molecule followed by numbers 1 and 2 with energy -1, the negative value that makes
    // OpenForDisplay place a file first.
    for (unsigned long n = 1; n < count && out.fail() == 0; ++n) {
      Molecule other;
      in.getMolecule(n, other);
      if (in.fail() != 0) break;
      other.setEnergy(-1.0f);
      out.addMolecule(other);
    }
    read_ok = in.fail() == 0;
    in.close();
  }
  // Closing comes before the test, so that an error while the last data is written also prevents
  // the rename.
  out.close();
  if (out.fail() == 0 && read_ok) std::filesystem::rename(temporary, output, error);
  if (out.fail() != 0 || !read_ok || error) {
    std::filesystem::remove(temporary, error);
    messages_.Message("File" + named + " cannot be written");
    return false;
  }
  return true;
}

void ViewerMainWindow::ShowPlacedMolecule(Molecule& molecule) {
  view_->TransferIsomerEnergy(molecule);
  view_->ShowEnergy();
  EnableViewButtons(true);
}

// Shows the molecule, places it and passes the result to store. An aborted run with usable
// coordinates is stored like a finished one; after other results store is not called. The full
// menus return only when storing succeeded, and only then is 0 returned.
int ViewerMainWindow::OptimizeMolecule(const std::string& path, Molecule& molecule,
                                       const std::function<bool(const Molecule&)>& store) {
  file_name_ = path;
  UseMenuBar(false);
  SetTitle(path);
  LoadBackground();
  // Stored coordinates are dropped, so the placement starts afresh.
  molecule.clear3D();
  auto scene = std::make_unique<MoleculeScene>(driver_, 1);
  if (scene->Load(molecule) != 0) {
    view_->SetScene(nullptr);
    messages_.Message(ViewErrorText(1));
    return 1;
  }
  scene->LoadAtomColors(ini_);
  scene->SetLineColor(QColor(0, 255, 0));
  view_->SetScene(std::move(scene));
  EnableViewButtons(false);
  const int result = RunPlacement(molecule);
  const bool stored = (result == ZUGRIFF::k3DDone || result == ZUGRIFF::k3DAbortedPartial) && store(molecule);
  if (stored) {
    ShowPlacedMolecule(molecule);
    ShowMoleculeControls();
  }
  // closeEvent turned the request down during the run; running_ is false again here, so this one
  // goes through.
  if (close_requested_) close();
  return stored ? 0 : 1;
}

// Works on a copy of the shown molecule and writes no file. New coordinates reach the view through
// the progress callback, and the energy is transferred only after a finished or partly finished
// run. The return value is 0 in each case.
int ViewerMainWindow::Reoptimize(int flag) {
  if (running_) return 0;
  Molecule molecule;
  if (!view_->CopyMolecule(molecule)) {
    messages_.Beep();
    return 0;
  }
  // Flag 0 starts from new coordinates of the driver's own; flag 1 goes on from the shown ones.
  if (flag == 0) molecule.clear3D();
  EnableViewButtons(false);
  const int result = RunPlacement(molecule);
  if (result == ZUGRIFF::k3DDone || result == ZUGRIFF::k3DAbortedPartial) {
    view_->TransferIsomerEnergy(molecule);
    view_->ShowEnergy();
  }
  EnableViewButtons(true);
  if (close_requested_) close();
  return 0;
}

void ViewerMainWindow::OpenForDisplay() {
  std::optional<std::string> path = picker_.Open("Open for display", "", kDisplayFilters);
  if (!path) return;
  if (!std::filesystem::exists(*path)) {
    messages_.Message("File doesn't exist");
    return;
  }
  // The chosen filter, not the extension, marks an SD file, which is displayed as it is. In other
  // files a negative stored energy means there is no placement yet, so the molecule is placed
  // first and the file rewritten.
  if (picker_.LastFilter() == kSdFilter) {
    DisplayFile(*path, 2);
  } else if (ReadStoredEnergy(*path) < 0.0f) {
    OptimizeKbfFile(*path);
  } else {
    DisplayFile(*path, 1);
  }
}

void ViewerMainWindow::OpenForOptimization() {
  std::optional<std::string> path = picker_.Open("Open for optimization", "", kOptimizationFilters);
  if (!path) return;
  if (!std::filesystem::exists(*path)) {
    messages_.Message("File doesn't exist");
    return;
  }
  // Generator and expander output and files picked under "All files" are read as KBF.
  if (picker_.LastFilter() == kSdFilter) {
    OptimizeSdFile(*path);
  } else {
    OptimizeKbfFile(*path);
  }
}

void ViewerMainWindow::EditColors() {
  std::optional<QColor> background =
      RunColorSelection(this, ini_, view_->options().background, chooser_, messages_);
  // No value means there is nothing to take over. Otherwise the background comes from the return
  // value, and the atom colours are read again from the settings file.
  if (!background) return;
  view_->options().background = *background;
  if (view_->scene() != nullptr) view_->scene()->LoadAtomColors(ini_);
  view_->update();
}

// Generates the isomers of the shown molecule, builds their coordinates and brings up the isomer
// field. The menu item is disabled first and stays so whatever the outcome, until
// ShowMoleculeControls enables it for a new molecule.
void ViewerMainWindow::CalculateIsomers() {
  Action(kCalculateIsomers)->setEnabled(false);
  if (view_->InitStereoIsomers() != 0) return;
  // Isomers of a molecule shown without a 3D run are placed with the tables of the installation.
  if (driver_.TablesFolder().empty()) {
    std::string folder = program_folder_;
    if (folder.empty() || folder.back() != '/') folder += '/';
    driver_.SetTablesFolder(folder);
  }
  StereoProgressDialog dialog(this);
  dialog.SetAbortFlag(&driver_.GetFLAG());
  dialog.setWindowTitle("KARVEN Stereoisomer generator");
  dialog.SetLabel("Isomers constructed");
  stereo_progress_ = &dialog;
  driver_.GetSTM() = [this](int isomers) {
    if (stereo_progress_ == nullptr) return;
    stereo_progress_->SetCount(isomers);
    Q_EMIT stereoProgress(isomers);
    QCoreApplication::processEvents();
  };
  running_ = true;
  // Tells closeEvent to set the stop bit for the isomer generator instead of the one for a 3D run.
  generating_ = true;
  dialog.show();
  SetWorking(true);
  // A stop clicked in an earlier run does not end this one.
  driver_.GetFLAG() &= ~ZUGRIFF::kStopStereo;
  const int result = view_->GenerateStereoIsomers();
  driver_.GetSTM() = nullptr;
  stereo_progress_ = nullptr;
  dialog.hide();
  SetWorking(false);
  running_ = false;
  generating_ = false;
  repaint();
  // A close request wins over the result: the window goes before coordinates are built.
  if (close_requested_) {
    close();
    return;
  }
  if (result != 0 || view_->BuildIsomerCoordinates() != 0) return;
  isomer_index_ = 0;
  isomer_group_->show();
  isomer_field_->SetText(QString("1/%1   ").arg(view_->IsomerCount()));
  Action(kHighlightCenters)->setEnabled(true);
  Action(kHighlightCenters)->setChecked(true);
  Action(kDescriptors)->setEnabled(true);
}

// The index counts from 0 and the field from 1: index 2 of 8 isomers shows "3/8". Callers must
// keep the index below the isomer count.
void ViewerMainWindow::ShowIsomer(int index) {
  isomer_index_ = index;
  view_->SelectStereoIsomer(index);
  isomer_field_->SetText(QString("%1/%2   ").arg(index + 1).arg(view_->IsomerCount()));
}

int ViewerMainWindow::NextIsomer() {
  // With no isomers the limit is -1, so index 0 already beeps and nothing is selected.
  if (isomer_index_ >= view_->IsomerCount() - 1) {
    messages_.Beep();
  } else {
    ShowIsomer(isomer_index_ + 1);
  }
  return 1;
}

int ViewerMainWindow::PreviousIsomer() {
  if (isomer_index_ <= 0) {
    messages_.Beep();
  } else {
    ShowIsomer(isomer_index_ - 1);
  }
  return 1;
}

int ViewerMainWindow::FirstIsomer() {
  if (view_->IsomerCount() > 0) ShowIsomer(0);
  return 1;
}

int ViewerMainWindow::LastIsomer() {
  if (view_->IsomerCount() > 0) ShowIsomer(view_->IsomerCount() - 1);
  return 1;
}

void ViewerMainWindow::OpenHelpPage(const std::string& page) {
  std::filesystem::path bin(program_folder_);
  // A trailing slash makes the last path part empty, so it is removed before going up one folder.
  // "/opt/rotasco/bin/" with page "rotasco/index.html" gives
  // "/opt/rotasco/html/rotasco/index.html".
  if (!bin.has_filename()) bin = bin.parent_path();
  const std::string path = (bin.parent_path() / "html" / page).string();
  static QtUrlOpener desktop;
  // An opener set on the window takes precedence; otherwise one desktop opener is shared by all
  // calls.
  UrlOpener& urls = urls_ != nullptr ? *urls_ : desktop;
  if (!urls.Open(path)) messages_.Message("Cannot open the help page " + path);
}

void ViewerMainWindow::RunCommand(int id) {
  // Nothing starts while a placement runs: the events it lets through may hold commands.
  if (running_) return;
  switch (id) {
    case kOpenDisplay: OpenForDisplay(); break;
    case kOpenOptimization: OpenForOptimization(); break;
    case kExit: close(); break;
    case kColor:
      // A click has already changed the tick when this runs, so the option just follows it.
      // Running the command from code without changing the tick keeps the colours as they are.
      view_->options().showColors = Action(kColor)->isChecked();
      view_->update();
      break;
    case kColorOptions: EditColors(); break;
    case kCopyBitmap: QApplication::clipboard()->setPixmap(view_->grab()); break;
    case kAbout: {
      AboutDialog about(this);
      about.exec();
      break;
    }
    case kOptions: RunGraphicsOptions(); break;
    case kDistance:
      GrabMeasure(2, "Grabbing the distance between two atoms. Click on atoms to select them.");
      break;
    case kAngle:
      GrabMeasure(3, "Grabbing the angle between three atoms. Click on first side, then on top atom, then on "
                     "second side.");
      break;
    case kTorsion:
      GrabMeasure(4, "Grabbing the torsion angle between four atoms. Click on the four atoms in the "
                     "appropriate order to select them.");
      break;
    case kSaveAs:
      // Saving is refused with a beep while a second molecule is shown.
      if (view_->HasSecondMolecule()) {
        messages_.Beep();
      } else {
        SaveAs();
      }
      break;
    case kLoadSecond: ToggleSecondMolecule(); break;
    case kFitSecond: FitSecond(); break;
    case kCurrentCoordinates: Reoptimize(1); break;
    case kRandomCoordinates: Reoptimize(0); break;
    case kCalculateIsomers: CalculateIsomers(); break;
    case kHighlightCenters: {
      // The item was toggled by the click; a command run otherwise toggles it here.
      QAction* item = Action(kHighlightCenters);
      const bool on = !view_->options().showCenters;
      item->setChecked(on);
      on ? view_->CentersOn() : view_->CentersOff();
      break;
    }
    case kDescriptors: {
      QAction* item = Action(kDescriptors);
      // The new state comes from the view, not from the tick, so a click and a scripted step both
      // toggle exactly once.
      const bool on = !view_->options().showDescriptors;
      item->setChecked(on);
      on ? view_->DescriptorsOn() : view_->DescriptorsOff();
      break;
    }
    case kHelpIndex: OpenHelpPage("rotasco/index.html"); break;
    case kHelpOnHelp: OpenHelpPage("rotasco/help_on_help.html"); break;
    default: messages_.Beep(); break;
  }
}
