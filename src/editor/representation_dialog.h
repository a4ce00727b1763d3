// The two small dialogs of the print preview's menu: "Representation" edits the word of representation
// flags of a molecule drawing, "Molecule name" the name of the molecule.
#pragma once

#include <QDialog>
#include <QPoint>

#include <map>

#include "editor/representation.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class RepresentationDialog : public QDialog {
 public:
  // Opens at `position` (the pointer's place on the screen) with the controls set from `flags`.
  RepresentationDialog(QWidget* parent, int flags, QPoint position);

  // The flags of the controls as they stand (read after OK).
  int Flags() const;

  // The control of an id (radio buttons 3..5, check boxes 6..8 and 11..14).
  QAbstractButton* Control(int id) const;

 private:
  void OnAtomNames();
  void OnBalls();

  std::map<int, QRadioButton*> radios_;
  std::map<int, QCheckBox*> boxes_;
};

class MoleculeNameDialog : public QDialog {
 public:
  explicit MoleculeNameDialog(QWidget* parent);

  void SetName(const QString& name);
  QString Name() const;
  QLineEdit* field() const { return field_; }

 private:
  QLineEdit* field_;
};
