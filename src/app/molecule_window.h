// The structure window and the Molecule Properties dialog that holds it beside a text. Left-button drags
// move atoms; a right click offers "Resize", "Rearrange" and the options "Symbols", "Hydrogens", "Labels".
#pragma once

#include <QDialog>
#include <QWidget>

#include <string>

#include "app/structure_picture.h"

class QMenu;
class QPlainTextEdit;
class UserMessages;

class MoleculeWindow : public QWidget {
 public:
  // `messages` hears of substructures that cannot be converted.
  MoleculeWindow(UserMessages* messages, QWidget* parent = nullptr);

  void SetMolecule(const MOLECULE& molecule) { picture_.SetMolecule(molecule); }
  void SetSubstructure(const SUBSTR_INP_BASE& record);

  StructurePicture& picture() { return picture_; }
  // The menu of a right click, with its check marks set; the caller owns it.
  QMenu* MakeMenu();
  // The picture as the window shows it.
  QImage Render();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void EnsureGeometry();

  StructurePicture picture_;
  UserMessages* messages_;
};

class MolPropDialog : public QDialog {
 public:
  MolPropDialog(UserMessages* messages, QWidget* parent = nullptr);

  void SetText(const std::string& text);
  MoleculeWindow* molWnd() const { return window_; }

 private:
  MoleculeWindow* window_;
  QPlainTextEdit* text_;
};
