// The 3D view of the main window: paints the shown scene over the background and takes dropped files.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "viewer/molecule_picture.h"
#include "viewer/molecule_scene.h"

class MoleculeView3D : public QWidget {
  Q_OBJECT

 public:
  explicit MoleculeView3D(QWidget* parent = nullptr);

  // The scene shown from now on; null shows the background only.
  void SetScene(std::unique_ptr<MoleculeScene> scene);
  MoleculeScene* scene() const { return scene_.get(); }
  bool IsEmpty() const { return scene_ == nullptr; }

  // Display flags, colour use and background of the picture; repaint after changing them.
  PictureOptions& options() { return options_; }
  const PictureOptions& options() const { return options_; }

  // Called with the line-feed-separated local file names of a drop (empty when it named none).
  void SetDropHandler(std::function<void(const std::string& names)> handler) { on_drop_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::unique_ptr<MoleculeScene> scene_;
  PictureOptions options_;
  std::function<void(const std::string&)> on_drop_;
};

// The line-feed-separated local file names of dropped data, in their order; URLs that are no local files
// are left out.
std::string DroppedFileNames(const class QMimeData& data);
