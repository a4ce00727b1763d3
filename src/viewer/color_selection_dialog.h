// The modal dialog "Color selection": the twelve atom-type colours and the background colour of the viewer.
// The logic is in ColorSelection; the dialog shows it and passes the user's clicks on.
#pragma once

#include <QDialog>

#include <optional>

#include "viewer/color_table.h"

class IniFile;
class QFrame;
class QListWidget;
class QPushButton;
class UserMessages;

class ColorSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  // `chooser` picks colours (the platform's dialog in the program); `messages` beeps. Both must outlive the
  // dialog.
  ColorSelectionDialog(QWidget* parent, ColorChooser chooser, UserMessages& messages);

  void SetBackground(const QColor& color);
  // Fills the list from the settings and selects its first entry.
  void LoadColors(IniFile& ini);
  bool StoreColors(IniFile& ini) const { return selection_.StoreColors(ini); }
  const ColorSelection& selection() const { return selection_; }

  QListWidget* typeList() const { return list_; }
  QPushButton* atomEditButton() const { return atom_edit_; }
  QPushButton* backgroundEditButton() const { return background_edit_; }
  QFrame* atomPreview() const { return atom_preview_; }
  QFrame* backgroundPreview() const { return background_preview_; }

 private:
  void EditAtomColor();
  void EditBackground();
  void OnSelect();
  void PaintPreviews();

  ColorSelection selection_;
  ColorChooser chooser_;
  UserMessages& messages_;
  QListWidget* list_;
  QPushButton* atom_edit_;
  QPushButton* background_edit_;
  QFrame* atom_preview_;
  QFrame* background_preview_;
};

// The Graphics menu's colour command: runs the dialog on the view's background; on OK stores the group and
// gives the new background colour, on Cancel writes nothing and gives nothing. Colours that cannot be
// saved are told to the user and give nothing.
std::optional<QColor> RunColorSelection(QWidget* parent, IniFile& ini, const QColor& background,
                                        ColorChooser chooser, UserMessages& messages);
