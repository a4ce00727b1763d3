// The viewer's main window: the 3D view, the two menu bars (the start bar with File and Help before a
// molecule is shown, the full bar while one is), the file commands and the display and colour commands.
// Commands of the viewer that are still to come answer "Not available yet".
#pragma once

#include <QMainWindow>

#include <map>
#include <string>
#include <vector>

#include "viewer/color_table.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_start.h"

class FilePicker;
class IniFile;
class Molecule;
class MoleculeView3D;
class QAction;
class QMenu;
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

  // Runs the menu command with this item id.
  void RunCommand(int id);
  // The menu item of an id (null for none).
  QAction* Action(int id) const;
  // True while the full menu bar is installed (a molecule is shown).
  bool MoleculeShown() const { return molecule_shown_; }

  MoleculeView3D* view() const { return view_; }
  ViewerDisplayFlags& displayFlags();
  void ApplyDisplayFlags(const ViewerDisplayFlags& flags);
  // The background colour of the group "RotascoColors", black when it has none.
  void LoadBackground();

 private:
  void BuildMenus();
  QMenu* AddMenu(int id, QMenu* parent, bool start_bar);
  void UseMenuBar(bool full);
  void SetTitle(const std::string& path);
  void ShowMoleculeControls();
  // Runs the driver's 3D placement on the molecule while the view shows the coordinates as they improve;
  // the driver's result (a failure told to the user).
  int RunPlacement(Molecule& molecule);
  // Shows the molecule of `path` while it is placed, then with its placement; `output` (may be empty)
  // receives the placed molecule as a KBF list. 0, or 1 when it failed.
  int OptimizeMolecule(const std::string& path, Molecule& molecule, const std::string& output);
  void OpenForDisplay();
  void OpenForOptimization();
  void EditColors();
  void NotAvailable();

  IniFile& ini_;
  ZUGRIFF& driver_;
  UserMessages& messages_;
  FilePicker& picker_;
  ColorChooser chooser_;
  std::string program_folder_;
  std::string file_name_;
  MoleculeView3D* view_;
  std::map<int, QAction*> actions_;
  std::vector<QMenu*> full_menus_;
  std::vector<QMenu*> start_menus_;
  bool molecule_shown_ = false;
  bool running_ = false;
};
