// The editor's main window: the drawing square with, beside it, the current-atom entry, the placement
// buttons Arrange, "+ H" and "+ FV", the two size buttons, the preview of the molecule last checked and the
// molecule-name field; the menu bar; the settings of the group "DRAFO", read when the window is built and
// written when it closes; and the file commands that keep the drawing in step with one KBF file.
#pragma once

#include <QMainWindow>
#include <QSize>

#include <map>
#include <string>
#include <vector>

#include "editor/draw_window.h"

class EditorIni;
class FilePicker;
class PreviewWindow;
class QAction;
class QComboBox;
class QLineEdit;
class QAbstractButton;
class QPrinter;
class UrlOpener;
class UserMessages;
class ZUGRIFF;

// Ids of the menu items and of the main window's buttons.
namespace editor_menu {
enum : int {
  kFile = 1101, kExit = 1102, kNew = 1103, kOpen = 1104, kSave = 1105, kSaveAs = 1106, kPrint = 1107,
  kEdit = 1150, kCopy = 1151, kCopyBitmap = 1152, kCopyMetafile = 1153,
  kOptions = 1200, kGrid = 1201, kSnap = 1202, kPreferences = 1203,
  kHelp = 1300, kHelpIndex = 1301, kHelpOnHelp = 1302,
};
enum : int { kArrange = 4, kAddHydrogens = 5, kAddFreeValences = 6, kEnlarge = 13, kShrink = 14 };
}  // namespace editor_menu

struct EditorServices {
  EditorIni* ini = nullptr;          // the group "DRAFO" of the settings file
  UserMessages* messages = nullptr;  // every message of the editor
  FilePicker* picker = nullptr;      // the open and save dialogs
  ZUGRIFF* driver = nullptr;         // the molecule driver (2D layout); may be null
  UrlOpener* urls = nullptr;         // the help pages; may be null
  std::string help_folder;           // the folder of the help pages, ending in '/'
};

class EditorMainWindow : public QMainWindow {
 public:
  static constexpr const char* kTitle = "Drafo 3.5 ";
  static constexpr const char* kSaveQuestion = "Save current molecule ?";
  static constexpr const char* kMissingFile = "The file doesn't exist";
  static constexpr const char* kInvalidName = "This filename is invalid.";
  static constexpr const char* kPreviewFailed = "The preview window cannot be updated";
  static constexpr const char* kScratchFile = "tmp.kbf";
  static constexpr const char* kCopyFailed = "This molecule cannot be copied";
  static constexpr const char* kDragFailed = "This molecule cannot be dragged";
  static constexpr const char* kPrintFailed = "This molecule cannot be printed";
  static constexpr const char* kSaveToDrag = "You have to save the molecule to be able to drag it.\nDo you want to save it now ?";
  static constexpr const char* kHelpIndexPage = "index.html";
  static constexpr const char* kHelpOnHelpPage = "help_on_help.html";

  // Reads the settings through the services' ini; the services must outlive the window.
  explicit EditorMainWindow(const EditorServices& services);
  ~EditorMainWindow() override;

  // Asks to save unsaved changes; false when the user cancels (the window stays). Otherwise writes the
  // settings, closes the window and returns true.
  bool CloseEditor();

  // The current-atom entry checked for a click in the drawing (its messages shown).
  DrawWindow::AtomEntry CheckAtomEntry();
  void NewMolecule();
  void RemoveDuplicateAtomEntries();
  std::vector<std::string> AtomEntries() const;
  void ReadUserAtoms(const std::string& text);

  // The five buttons by id, then the removal of duplicate atom entries.
  void OnButton(int id);
  // Runs the menu command of this id; ids without a command do nothing.
  void RunCommand(int id);
  QAction* Action(int id) const;
  void UpdateOptionsChecks();

  // The file commands.
  bool QuerySave();
  void OpenDialog();
  void OpenFile(const std::string& path);
  bool Save();
  bool SaveAs();
  void Print();

  // The preview shows the drawing's checked molecule; false (the check's messages shown) when the drawing
  // fails it.
  bool CopyMolecule(const std::string& prefix);
  // The preview's button-down link: saves the drawing for a drag of its file.
  void DragMolecule(PreviewWindow& preview);
  // The preview's drop link: opens the dropped file unless it is the drawing's own.
  void OnPreviewDrop(PreviewWindow& preview);
  // Runs the print dialog on this printer instead of the platform's (for tests).
  void SetPrinterForTests(QPrinter* printer) { test_printer_ = printer; }

  DrawWindow* drawWindow() const { return draw_; }
  PreviewWindow* preview() const { return preview_; }
  QComboBox* atomCombo() const { return atoms_; }
  QLineEdit* nameField() const { return name_; }
  QAbstractButton* button(int id) const;
  void SetFilePicker(FilePicker* picker) { services_.picker = picker; }
  const std::string& fileName() const { return file_name_; }
  QSize gridSize() const { return grid_size_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void ReadSettings();
  void WriteSettings();
  void SetFileName(const std::string& path);
  // The preview shows the drawing's checked molecule; `message` is the failure's first line.
  bool UpdatePreview(const std::string& message);
  void RunPreferences();
  void OpenHelp(const char* page);

  EditorServices services_;
  DrawWindow* draw_ = nullptr;
  PreviewWindow* preview_ = nullptr;
  QPrinter* test_printer_ = nullptr;
  QComboBox* atoms_ = nullptr;
  QLineEdit* name_ = nullptr;
  std::map<int, QAbstractButton*> buttons_;
  std::map<int, QAction*> actions_;
  QSize grid_size_{20, 20};
  std::string file_name_;
  bool closing_ = false;
};
