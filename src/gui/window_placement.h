// Placing windows.
#pragma once

class QWidget;

// Moves the window to the middle of the screen it is on (of the primary screen when it is on none), at its
// size hint when it has not been given a size yet.
void CenterOnScreen(QWidget* window);
