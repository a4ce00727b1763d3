/*
 * Centres a window in the area of its screen that taskbars and the like leave free; without any
 * screen it is not moved.
 */
#include "gui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void CenterOnScreen(QWidget* window) {
  window->ensurePolished();
  if (!window->testAttribute(Qt::WA_Resized)) window->resize(window->sizeHint());
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
}
