#include "gui/user_messages.h"

#include <QApplication>
#include <QMessageBox>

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
  return box.exec() == QMessageBox::Yes;
}

UserMessages::Answer QtUserMessages::QueryWithCancel(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title_), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    default: return Answer::kCancel;
  }
}

void QtUserMessages::Beep() { QApplication::beep(); }
