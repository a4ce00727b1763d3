// The preview in the editor's main window: it shows the molecule last checked, is the source of a drag of
// the saved molecule file and the target of files dropped on it. Both hand a file as a file URL.
#pragma once

#include <QPoint>

#include <functional>
#include <memory>
#include <string>

#include "editor/molecule_display_window.h"

class QMimeData;
class UserMessages;

class PreviewWindow : public MoleculeDisplayWindow {
 public:
  static constexpr const char* kNotAFile = "NEM";
  using Link = std::function<void(PreviewWindow&)>;
  // Runs a drag with the data; the default runs the platform's drag and returns when the drop has ended.
  using DragRunner = std::function<void(std::unique_ptr<QMimeData> data)>;

  PreviewWindow(QWidget* parent, ZUGRIFF* driver, UserMessages* messages);

  // Called with the preview at every button press, before the preview decides on a drag.
  void SetButtonDownLink(Link link) { button_down_ = std::move(link); }
  // Called with the preview after a file was dropped on it (its name is FileName()).
  void SetDropLink(Link link) { drop_ = std::move(link); }
  void SetDragRunner(DragRunner runner) { drag_runner_ = std::move(runner); }

  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& name) { file_name_ = name; }
  bool DragAllowed() const { return drag_allowed_; }
  void SetDragAllowed(bool allowed) { drag_allowed_ = allowed; }
  bool Dragging() const { return dragging_; }

  // A press in the window: the owner's link, then, when it allowed one, the drag of the file.
  void ButtonDown();
  // Whether a drop of this data is taken: never the preview's own drag; a copy or move of a local file.
  bool QueryDrop(const QMimeData* data, Qt::DropActions actions) const;
  // Takes the first file of the data, tells the owner; false when the data holds no local file.
  bool Drop(const QMimeData* data);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  UserMessages* messages_;
  Link button_down_;
  Link drop_;
  DragRunner drag_runner_;
  std::string file_name_;
  bool dragging_ = false;
  bool drag_allowed_ = false;
};
