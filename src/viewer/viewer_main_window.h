// The viewer's main window: the 3D view with the buttons that turn, move and zoom it while they are held
// down, the two menu bars (the start bar with File and Help before a molecule is shown, the full bar while
// one is), the file commands, the 3D placement runs with their progress window, the display, colour and
// options commands, the measures and the stereoisomers with their counter.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "viewer/color_table.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_start.h"

class FilePicker;
class HoldButton;
class OptimizationDialog;
class QGroupBox;
class SpinField;
class StereoProgressDialog;
class IniFile;
class Molecule;
class MoleculeView3D;
class QAction;
class QMenu;
class UrlOpener;
class UserMessages;
class ZUGRIFF;

// Menu item ids of the viewer.
namespace viewer_menu {
enum : int {
  kFile = 200, kOpenDisplay = 201, kSaveAs = 202, kOptimize = 203, kExit = 204, kLoadSecond = 205,
  kFitSecond = 206, kCurrentCoordinates = 208, kRandomCoordinates = 209, kOpenOptimization = 250,
  kGraphics = 210, kOptions = 211, kColor = 212, kColorOptions = 213, kGrabMeasures = 214, kDistance = 215,
  kAngle = 216, kTorsion = 217, kCopyBitmap = 218,
  kStereo = 220, kCalculateIsomers = 221, kHighlightCenters = 222, kDescriptors = 224,
  kHelp = 230, kHelpIndex = 231, kHelpOnHelp = 233, kAbout = 6,
};
}  // namespace viewer_menu

// Ids of the press-and-hold buttons: rotate 101..106, move 111, 112, 114, 115, zoom 113 and shrink 116.
namespace viewer_button {
enum : int {
  kRotateXUp = 101, kRotateXDown = 102, kRotateYLeft = 103, kRotateYRight = 104, kRotateZLeft = 105,
  kRotateZRight = 106, kMoveUp = 111, kMoveRight = 112, kZoom = 113, kMoveDown = 114, kMoveLeft = 115,
  kShrink = 116,
};
inline constexpr int kAll[] = {kRotateXUp, kRotateXDown, kRotateYLeft, kRotateYRight, kRotateZRight, kRotateZLeft,
                               kMoveUp, kMoveRight, kMoveDown, kMoveLeft, kZoom, kShrink};
}  // namespace viewer_button

// The KBF list that takes the placement of an SD file: beside it, the first six characters of its base name
// (whole characters of a UTF-8 name) followed by "_1.kbf".
std::string PlacementFileFor(const std::string& sd_path);

class ViewerMainWindow : public QMainWindow, public ViewerFileTarget {
  Q_OBJECT

 public:
  // All references must outlive the window. `program_folder` ends in '/' and holds the force-field tables.
  ViewerMainWindow(IniFile& ini, ZUGRIFF& driver, UserMessages& messages, FilePicker& picker,
                   ColorChooser chooser, std::string program_folder);
  ~ViewerMainWindow() override;

  // Shows the file with its stored coordinates: kind 2 an SD file, any other a KBF list. 0, or 1 when the
  // file could not be shown (the reason was told and the window shows no molecule).
  int DisplayFile(const std::string& path, int kind) override;
  // Computes a 3D placement of the first molecule of a KBF list, or of an SD file's first record, and
  // shows it. 0 on success, 1 on failure (told to the user).
  int OptimizeKbfFile(const std::string& path) override;
  int OptimizeSdFile(const std::string& path);
  // Places the shown molecule again: flag 1 from the shown coordinates, 0 from new start coordinates of the
  // driver. Nothing is written to a file. 0.
  int Reoptimize(int flag);
  // The progress window of the run in progress, null while none is.
  OptimizationDialog* progressDialog() const { return progress_; }

  // Runs the menu command with this item id.
  void RunCommand(int id);
  // What opens the help pages of the installation (the desktop's browser unless set; not owned).
  void SetUrlOpener(UrlOpener* urls) { urls_ = urls; }
  // The menu item of an id (null for none).
  QAction* Action(int id) const;
  // True while the full menu bar is installed (a molecule is shown).
  bool MoleculeShown() const { return molecule_shown_; }

  MoleculeView3D* view() const { return view_; }
  ViewerDisplayFlags& displayFlags();
  void ApplyDisplayFlags(const ViewerDisplayFlags& flags);
  // The background colour of the group "RotascoColors", black when it has none.
  void LoadBackground();

  // The press-and-hold button with this id (null for none).
  HoldButton* Button(int id) const;
  // The axis and direction the held button steps with.
  void SetCurrentDirection(int axis, int direction);
  int currentAxis() const { return axis_; }
  int currentDirection() const { return direction_; }
  // The repeat interval of all twelve buttons in milliseconds (20 at start).
  void SetButtonRepeatInterval(int milliseconds);
  int ButtonRepeatInterval() const { return repeat_interval_; }
  void EnableViewButtons(bool enabled);
  // The group of the stereoisomer counter, hidden while no isomers are shown.
  QGroupBox* isomerGroup() const { return isomer_group_; }
  // The counter of the stereoisomer shown: "i/n" and three blanks.
  SpinField* isomerField() const { return isomer_field_; }
  int isomerIndex() const { return isomer_index_; }
  // Stepping through the isomers; Next at the last and Previous at the first beep. Each returns 1.
  int NextIsomer();
  int PreviousIsomer();
  int FirstIsomer();
  int LastIsomer();
  // The progress window of the stereoisomer generation in progress, null while none is.
  StereoProgressDialog* stereoProgressDialog() const { return stereo_progress_; }

 Q_SIGNALS:
  // The generation's progress window showed the number of isomers built so far.
  void stereoProgress(int isomers);

  // The progress window showed the `calls`-th report of the run in progress.
  void optimizationProgress(int calls);

 public Q_SLOTS:
  // One step of a held button: turn, or move and zoom, by the current axis and direction.
  void OnRotateTimer();
  void OnMoveTimer();
  void ClearStatusText();

 protected:
  // While a run is in progress the window asks the driver to stop and closes when the driver has returned.
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildButtonPanel();
  HoldButton* AddButton(int id, int axis, int direction, bool rotate);
  void GrabMeasure(int count, const char* instruction);
  // File > Save as: the shown molecule as shown, in the format of the chosen filter (a KBF list unless PDB,
  // Vantix or SD is chosen). 0, or 1 when nothing was saved.
  int SaveAs();
  // File > Load Second / Remove Second and Fit second.
  void ToggleSecondMolecule();
  void FitSecond();
  void RunGraphicsOptions();
  void BuildMenus();
  QMenu* AddMenu(int id, QMenu* parent, bool start_bar);
  void UseMenuBar(bool full);
  void SetTitle(const std::string& path);
  void ShowMoleculeControls();
  // Runs the driver's 3D placement on the molecule while the view shows the coordinates as they improve;
  // the driver's result (a failure told to the user).
  int RunPlacement(Molecule& molecule);
  // Shows the molecule of `path` while it is placed, then with its placement after `store` (which tells its
  // own failures) kept it. 0, or 1 when it failed.
  int OptimizeMolecule(const std::string& path, Molecule& molecule,
                       const std::function<bool(const Molecule&)>& store);
  // The placed molecule into a KBF list at `output` through a temporary file beside it; `copies` (may be
  // empty) names a list whose molecules after the first follow it with the energy -1. The messages name
  // `told` when it is not empty. False when nothing was changed (told to the user).
  bool StorePlacement(const Molecule& placed, const std::string& output, const std::string& copies,
                      const std::string& told);
  void ShowPlacedMolecule(Molecule& molecule);
  // Menus and view disabled while a run works.
  void SetWorking(bool working);
  void OpenForDisplay();
  void OpenForOptimization();
  // Opens the page of the installation's html folder (the folder beside bin).
  void OpenHelpPage(const std::string& page);
  void EditColors();
  // Stereoisomerism > Calculate isomers: generates the isomers with a progress window and shows the first.
  void CalculateIsomers();
  // Selects the isomer and shows the counter.
  void ShowIsomer(int index);

  IniFile& ini_;
  ZUGRIFF& driver_;
  UserMessages& messages_;
  FilePicker& picker_;
  ColorChooser chooser_;
  std::string program_folder_;
  UrlOpener* urls_ = nullptr;
  std::string file_name_;
  MoleculeView3D* view_;
  std::map<int, HoldButton*> buttons_;
  QGroupBox* isomer_group_ = nullptr;
  SpinField* isomer_field_ = nullptr;
  int isomer_index_ = 0;
  StereoProgressDialog* stereo_progress_ = nullptr;
  bool generating_ = false;
  int axis_ = 0;
  int direction_ = 1;
  int repeat_interval_ = 20;
  std::map<int, QAction*> actions_;
  std::vector<QMenu*> full_menus_;
  std::vector<QMenu*> start_menus_;
  bool molecule_shown_ = false;
  bool running_ = false;
  bool close_requested_ = false;
  OptimizationDialog* progress_ = nullptr;
  int progress_calls_ = 0;
};
