// The viewer's atom-type colours and background colour in the group "RotascoColors" of the shared settings
// file: "Background" and then one key per atom type, each "red green blue" with 16-bit components. The atom
// types are read by position - the second to the thirteenth key of the group - and written back under their
// names, so other keys of the group stay as they are.
#pragma once

#include <QColor>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/color_chooser.h"

class IniFile;
class QWidget;
class UserMessages;

inline constexpr const char* kViewerColorsGroup = "RotascoColors";

// "r g b" as decimal 16-bit components; a part that is missing or no number reads as 0, one above 65535 as
// 65535.
QColor ParseStoredColor(const std::string& value);
std::string StoredColorText(const QColor& color);


// What the colour selection dialog edits: twelve atom types with their colours, the background colour and
// the type shown in the preview.
class ColorSelection {
 public:
  static constexpr int kTypeCount = 12;

  // The types named in the settings (keys 2 to 13 of the group); when the group holds fewer, the twelve
  // defaults C, O, H, CL, F, BR, B, N, P, I, S, SI in white. The preview shows the first type.
  void LoadColors(IniFile& ini);
  // Writes "Background" and then the twelve types in list order. False when the file could not be saved.
  bool StoreColors(IniFile& ini) const;

  void SetBackground(const QColor& color) { background_ = color; }
  const QColor& background() const { return background_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<QColor>& colors() const { return colors_; }
  int previewIndex() const { return preview_; }
  const QColor& previewColor() const { return colors_[static_cast<size_t>(preview_)]; }

  // Lets the user choose the colour of list position `position`; a position beyond the twelve types only
  // beeps. The preview shows that type afterwards.
  void EditAtomColor(int position, const ColorChooser& chooser, UserMessages& messages, QWidget* parent = nullptr);
  void EditBackground(const ColorChooser& chooser, QWidget* parent = nullptr);
  // A selected position below twelve becomes the preview's type.
  void OnSelect(int position);

 private:
  std::vector<std::string> names_;
  std::vector<QColor> colors_;
  QColor background_ = Qt::black;
  int preview_ = 0;
};
