// The workbench's main window: the full menu, the toolbar, the status bar with the panes of the spectra
// count, the current spectrum's number and its ident, and the spectra view. File, print and help commands
// are handled here; the spectra commands go to SpectraCommands.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/spectra_commands.h"

class DialogFactory;
class FilePicker;
class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QSettings;
class SpectraDocument;
class SpectraView;
class UrlOpener;
class UserMessages;

struct WorkbenchServices {
  UserMessages* messages = nullptr;
  FilePicker* files = nullptr;
  UrlOpener* urls = nullptr;
  DialogFactory* dialogs = nullptr;
  QSettings* settings = nullptr;  // recent files and the online address; may be null
  std::string root;               // installation root, ending with '/'
};

class MainWindow : public QMainWindow {
 public:
  static constexpr int kRecentFiles = 4;

  MainWindow(SpectraDocument* document, const WorkbenchServices& services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Runs a command by its id, as its menu item, button or key does.
  void Run(int id);
  // Opens a Transpec file, or imports a ".jdx" or ".txt" file; false when the document refused it.
  bool OpenFile(const std::string& path);
  // Shows the document's spectrum of that ident number; false, with nothing changed, when it has none.
  bool ShowIdent(uint32_t ident);
  // A fatal stop on the GUI thread ends the program after this: tells the stop's text and, when the document
  // holds spectra, offers them for saving (to their file, or under a name asked for when untitled). True when
  // they were saved.
  bool OfferSaveBeforeFatalEnd(const std::string& text);
  static constexpr const char* kFatalEndQuery = "\nKARVEN-MS has to end. Save the spectra first?";

  // The file dialogs need the window as their parent, so they may come after it.
  void SetFilePicker(FilePicker* files) { services_.files = files; }

  QAction* action(int id) const;
  SpectraView* view() const { return view_; }
  // "Spectra:%u", "Num:%u", "Ident:%lu".
  std::vector<std::string> PaneTexts() const;
  std::vector<std::string> RecentFiles() const;
  // Updates the panes, the title and the check marks.
  void UpdateState();
  // The entry of the File menu that opens recent file i (0 the latest).
  QAction* RecentAction(int i) const { return recent_actions_.at(static_cast<std::size_t>(i)); }

 protected:
  // A file dropped on the window is opened as one given on the command line.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  void BuildStatusBar();
  // The document's reports of a long read: the message pane and the count of spectra read so far.
  void ShowProgress(const std::string& message, uint32_t count);
  QAction* MakeAction(int id, const std::string& text, const std::string& prompt);
  bool RunFileCommand(int id);
  bool Import(const std::string& path);
  bool SaveAs();
  void Print();
  void PrintPreview();
  void PrintSetup();
  void About();
  void AddRecent(const std::string& path);
  void FillRecentMenu();
  std::string StartFolder() const;
  void AfterDocumentChange();

  SpectraDocument* document_;
  WorkbenchServices services_;
  SpectraView* view_ = nullptr;
  SpectraCommands commands_;
  std::map<int, QAction*> actions_;
  QMenu* recent_menu_ = nullptr;
  std::vector<QAction*> recent_actions_;
  QLabel* panes_[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<QPrinter> printer_;
};
