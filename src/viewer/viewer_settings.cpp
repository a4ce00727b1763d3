/*
 * Carries the window's state and the display choices between the settings file and the live
 * window. Reading and writing use the same keys and words, and two further functions copy between
 * the state struct and a QWidget. Maximised wins over minimised, and both win over size and
 * position, in reading, writing and applying alike, so a change to that order belongs in all
 * three.
 */
#include "viewer/viewer_settings.h"

#include <QWidget>

#include <charconv>
#include <string_view>

#include "gui/ini_file.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "a b": two signed decimal numbers separated by blanks; false for anything else.
bool ReadPair(const std::string& value, int& a, int& b) {
  std::string_view s = Trimmed(value);
  size_t blank = s.find(' ');
  if (blank == std::string_view::npos) return false;
  // The rest is trimmed again, so "640   480" with several blanks still gives 640 and 480.
  std::string_view first = s.substr(0, blank), second = Trimmed(s.substr(blank));
  auto r1 = std::from_chars(first.data(), first.data() + first.size(), a);
  auto r2 = std::from_chars(second.data(), second.data() + second.size(), b);
  // from_chars stops at the first character that does not fit, so the end pointers are compared
  // too: "640x 480" is refused, although a already holds 640.
  return r1.ec == std::errc() && r1.ptr == first.data() + first.size() && r2.ec == std::errc() &&
         r2.ptr == second.data() + second.size();
}

const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }

}  // namespace

void ReadViewerSettings(IniFile& ini, ViewerWindowState& state, ViewerDisplayFlags& flags) {
  ini.SelectGroup(kViewerSettingsGroup);
  state = ViewerWindowState();
  if (ini.Read("Maximize") == "Yes") {
    state.maximized = true;
  } else if (ini.Read("Minimize") == "Yes") {
    state.minimized = true;
  } else {
    // A zero or negative size counts as not stored, while a position may be negative.
    state.hasSize = ReadPair(ini.Read("Size"), state.width, state.height) && state.width > 0 && state.height > 0;
    state.hasPosition = ReadPair(ini.Read("Position"), state.x, state.y);
  }
  flags.showAtomNames = ini.Read("Atomnames") == "Yes";
  // The key says that hydrogens are shown, the flag that they are hidden, so the sense is inverted
  // here and again when writing.
  flags.hideHydrogens = ini.Read("Hydrogens") != "Yes";
  flags.showBalls = ini.Read("Balls") == "Yes";
  flags.centralProjection = ini.Read("Projection") == "Central";
}

bool WriteViewerSettings(IniFile& ini, const ViewerWindowState& state, const ViewerDisplayFlags& flags) {
  ini.SelectGroup(kViewerSettingsGroup);
  bool ok = ini.Write("Maximize", YesNo(state.maximized));
  if (!state.maximized) {
    // The write stands left of && so that it still runs after an earlier one failed.
    ok = ini.Write("Minimize", YesNo(state.minimized)) && ok;
    if (!state.minimized) {
      ok = ini.Write("Size", std::to_string(state.width) + " " + std::to_string(state.height)) && ok;
      ok = ini.Write("Position", std::to_string(state.x) + " " + std::to_string(state.y)) && ok;
    }
  }
  ok = ini.Write("Atomnames", YesNo(flags.showAtomNames)) && ok;
  ok = ini.Write("Hydrogens", YesNo(!flags.hideHydrogens)) && ok;
  ok = ini.Write("Balls", YesNo(flags.showBalls)) && ok;
  ok = ini.Write("Projection", flags.centralProjection ? "Central" : "Parallel") && ok;
  return ok;
}

ViewerWindowState WindowStateOf(const QWidget& window) {
  ViewerWindowState state;
  state.maximized = window.isMaximized();
  state.minimized = window.isMinimized();
  // Set even for a maximised or minimised window; WriteViewerSettings then leaves both pairs out.
  state.hasSize = state.hasPosition = true;
  state.width = window.width();
  state.height = window.height();
  state.x = window.pos().x();
  state.y = window.pos().y();
  return state;
}

void ApplyWindowState(QWidget& window, const ViewerWindowState& state) {
  if (state.maximized) {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return;
  }
  if (state.minimized) {
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    return;
  }
  if (state.hasSize) window.resize(state.width, state.height);
  if (state.hasPosition) window.move(state.x, state.y);
}
