// The main window of kbfview: the grid of a KBF list's structures, the File, Edit and View menus, the title
// with the file name and the count, the selected structure in the status bar, copying a cell to the clipboard and opening it in the 2D editor drafo.
#pragma once

#include <QMainWindow>

#include <string>

#include "kbfview/cell_grid.h"
#include "kbfview/kbf_list.h"

class FilePicker;
class Launcher;
class QAction;
class UserMessages;
class ZUGRIFF;

namespace kbfview {

class KbfViewWindow : public QMainWindow {
 public:
  static constexpr const char* kProgram = "kbfview";
  // Side in pixels of a cell's picture on the clipboard.
  static constexpr int kCopySide = 500;

  // `root` is the installation root (with its trailing '/', empty when the program runs from no "bin"
  // folder): drafo is "<root>bin/drafo", copies go to the temporary folder of the tree. Every reference
  // must outlive the window.
  KbfViewWindow(ZUGRIFF& driver, UserMessages& messages, Launcher& launcher, FilePicker& picker,
                std::string root);

  // Shows the file's list; a file that cannot be read gives a message and an empty window. False then.
  bool Open(const std::string& path);
  // The File menu's Open: asks for a file.
  void OpenAsked();
  // Writes the cell's molecule into a one-molecule KBF file of the temporary folder and starts drafo on it
  // there; false, with a message, when either fails.
  bool OpenInEditor(int cell);
  // Puts the cell as PNG and SVG on the clipboard; false for no cell.
  bool Copy(int cell);

  CellGrid& grid() { return grid_; }
  KbfList& list() { return list_; }
  // The folder copies for the editor go to.
  std::string TempDir() const;

 private:
  void UpdateTitle();
  // "Structure n of N" and the name, in the status bar.
  void ShowSelection(int cell);
  void BuildMenus();

  UserMessages& messages_;
  Launcher& launcher_;
  FilePicker& picker_;
  std::string root_;
  KbfList list_;
  CellGrid grid_;
  QAction* balls_ = nullptr;
};

}  // namespace kbfview
