/*
 * Turns the colour group of the settings into parallel lists of type names and colours, lets the
 * colours be edited in memory and writes them back as text. LoadColors comes first: until then the
 * lists are empty and previewColor has no entry to refer to. Edits reach the settings only through
 * StoreColors.
 */
#include "viewer/color_table.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "gui/ini_file.h"
#include "gui/user_messages.h"

namespace {

constexpr const char* kDefaultTypes[ColorSelection::kTypeCount] = {"C", "O", "H",  "CL", "F", "BR",
                                                                   "B", "N", "P", "I",  "S", "SI"};

// The next blank-separated part of `s` as a component, `s` advanced past it.
quint16 NextComponent(std::string_view& s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  size_t end = std::min(s.find(' '), s.size());
  std::string_view part = s.substr(0, end);
  s.remove_prefix(end);
  long value = 0;
  auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  (void)ptr;
  // On overflow from_chars leaves the value untouched, so the sign decides which end of the range
  // is meant. A number like 70000 fits a long and is cut to 65535 by the clamp below.
  if (ec == std::errc::result_out_of_range) value = part.front() == '-' ? 0 : 65535;
  if (ec != std::errc() && ec != std::errc::result_out_of_range) value = 0;
  return static_cast<quint16>(std::clamp(value, 0L, 65535L));
}

}  // namespace

QColor ParseStoredColor(const std::string& value) {
  std::string_view s = value;
  // Each call moves s on, so the three must run in this order; as arguments of one call their
  // order would be unspecified.
  quint16 r = NextComponent(s);
  quint16 g = NextComponent(s);
  quint16 b = NextComponent(s);
  return QColor::fromRgba64(r, g, b);
}

std::string StoredColorText(const QColor& color) {
  QRgba64 c = color.rgba64();
  return std::to_string(c.red()) + " " + std::to_string(c.green()) + " " + std::to_string(c.blue());
}

void ColorSelection::LoadColors(IniFile& ini) {
  ini.SelectGroup(kViewerColorsGroup);
  names_.clear();
  colors_.clear();
  for (int position = 1; position <= kTypeCount; ++position) {
    std::string value = ini.ReadAt(position);
    if (value.empty()) break;
    names_.push_back(ini.KeyName(position));
    colors_.push_back(ParseStoredColor(value));
  }
  // A gap makes the group incomplete: an empty value at position 5 leaves four types, and the
  // defaults then replace those too.
  if (static_cast<int>(names_.size()) < kTypeCount) {
    names_.assign(std::begin(kDefaultTypes), std::end(kDefaultTypes));
    colors_.assign(kTypeCount, QColor(Qt::white));
  }
  preview_ = 0;
}

bool ColorSelection::StoreColors(IniFile& ini) const {
  ini.SelectGroup(kViewerColorsGroup);
  bool ok = ini.Write("Background", StoredColorText(background_));
  // Write stands before ok, so a failed key does not keep the later ones from being tried.
  for (size_t i = 0; i < names_.size(); ++i) ok = ini.Write(names_[i], StoredColorText(colors_[i])) && ok;
  return ok;
}

void ColorSelection::EditAtomColor(int position, const ColorChooser& chooser, UserMessages& messages,
                                   QWidget* parent) {
  if (position < 0 || position >= static_cast<int>(names_.size())) {
    messages.Beep();
    return;
  }
  if (std::optional<QColor> chosen = chooser(colors_[static_cast<size_t>(position)], parent)) {
    colors_[static_cast<size_t>(position)] = *chosen;
  }
  // The preview moves to this type even when the chooser gave no colour.
  preview_ = position;
}

void ColorSelection::EditBackground(const ColorChooser& chooser, QWidget* parent) {
  if (std::optional<QColor> chosen = chooser(background_, parent)) background_ = *chosen;
}

void ColorSelection::OnSelect(int position) {
  if (position >= 0 && position < static_cast<int>(names_.size())) preview_ = position;
}
