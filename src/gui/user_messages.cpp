/*
 * Puts messages and questions to the user in modal boxes, or writes them to standard error and
 * answers No. WindowUserMessages passes its calls on to a QtUserMessages, which SetParent
 * replaces.
 */
#include "gui/user_messages.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

QtUserMessages::QtUserMessages(QWidget* parent, std::string title) : parent_(parent), title_(std::move(title)) {}

void QtUserMessages::Message(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title_), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

bool QtUserMessages::Query(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title_), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  // Only the Yes button gives true; dismissing the box counts as No.
  return box.exec() == QMessageBox::Yes;
}

UserMessages::Answer QtUserMessages::QueryWithCancel(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title_), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the window gives Cancel, which the default branch below returns.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    default: return Answer::kCancel;
  }
}

void QtUserMessages::Beep() { QApplication::beep(); }

void StderrUserMessages::Message(const std::string& text) { std::cerr << text << "\n"; }

bool StderrUserMessages::Query(const std::string& text) {
  std::cerr << text << " (No)\n";
  return false;
}

UserMessages::Answer StderrUserMessages::QueryWithCancel(const std::string& text) {
  std::cerr << text << " (No)\n";
  // No rather than Cancel, in agreement with Query.
  return Answer::kNo;
}

WindowUserMessages::WindowUserMessages(std::string title)
    : title_(std::move(title)), boxes_(std::make_unique<QtUserMessages>(nullptr, title_)) {}

// The parent of a QtUserMessages is fixed at construction, so a new one is made with the kept
// title.
void WindowUserMessages::SetParent(QWidget* parent) { boxes_ = std::make_unique<QtUserMessages>(parent, title_); }
