// The picture of the substructure behind a classifier, in a small window without a caption at a place on
// the screen; a click into it, or Escape in its owner's window, closes it (and only it). Its owner keeps at most one and closes it when the list it came
// from gains focus.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;

class SubstructurePopup : public QWidget {
 public:
  // The picture's size in pixels.
  static constexpr int kSide = 160;

  // `name` is the classifier's name (its first ten characters choose the picture); `at` the top-left
  // corner in screen coordinates; `picture_folder` the installation's folder of pictures, ending with '/'.
  SubstructurePopup(QWidget* owner, const std::string& name, QPoint at, const std::string& picture_folder);

  const std::string& name() const { return name_; }
  bool from_file() const { return from_file_; }
  QImage picture() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Escape that reaches the owner's window while the popup is shown closes the popup, not that window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string name_;
  bool from_file_ = false;
  QLabel* label_;
};

// The one popup of an owner window.
class PopupSlot {
 public:
  ~PopupSlot() { Close(); }
  // Closes an open popup and opens one for `name` at `at`.
  void Show(QWidget* owner, const std::string& name, QPoint at);
  void Close();
  SubstructurePopup* get() const { return popup_.data(); }

 private:
  QPointer<SubstructurePopup> popup_;
};

// "<root>/pic/" of the program's paths.
std::string PictureFolder();
