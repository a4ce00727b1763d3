// The viewer's window state and display choices in the group "Rotasco" of the shared settings file.
#pragma once

#include <string>

class IniFile;
class QWidget;

// The display choices of the 3D view that the settings keep.
struct ViewerDisplayFlags {
  bool showAtomNames = false;
  bool hideHydrogens = true;
  bool centralProjection = false;
  bool showBalls = false;
};

// How the main window stands. Size and position are applied only when the window is neither maximised nor
// minimised, and only when the settings hold them.
struct ViewerWindowState {
  bool maximized = false;
  bool minimized = false;
  bool hasSize = false;
  int width = 0;
  int height = 0;
  bool hasPosition = false;
  int x = 0;
  int y = 0;
};

inline constexpr const char* kViewerSettingsGroup = "Rotasco";

// Reads the group into the state and the flags; missing keys give the defaults, and only the exact words
// "Yes" and "Central" count as the positive choice. Selects the group.
void ReadViewerSettings(IniFile& ini, ViewerWindowState& state, ViewerDisplayFlags& flags);
// Writes the group. A maximised window writes only Maximize, a minimised one only Maximize and Minimize, so
// the size and position of the last normal window stay in the file. False when the file could not be saved.
bool WriteViewerSettings(IniFile& ini, const ViewerWindowState& state, const ViewerDisplayFlags& flags);

// The state of a top-level window (its position is that of its frame, as `QWidget::move` takes it) and back.
ViewerWindowState WindowStateOf(const QWidget& window);
void ApplyWindowState(QWidget& window, const ViewerWindowState& state);
