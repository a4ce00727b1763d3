// Telling the user something and asking yes or no: modal boxes in the programs, a record in tests.
#pragma once

#include <memory>
#include <string>

#include "platform/user_messages.h"

class QWidget;

class QtUserMessages : public UserMessages {
 public:
  // `parent` (may be null) owns the boxes; `title` is their window title.
  QtUserMessages(QWidget* parent, std::string title);
  void Message(const std::string& text) override;
  bool Query(const std::string& text) override;
  Answer QueryWithCancel(const std::string& text) override;
  void Beep() override;

 private:
  QWidget* parent_;
  std::string title_;
};

// Every message on standard error and every question answered No: for runs nobody watches (--screenshot).
class StderrUserMessages : public UserMessages {
 public:
  void Message(const std::string& text) override;
  bool Query(const std::string& text) override;
  Answer QueryWithCancel(const std::string& text) override;
  void Beep() override {}
};

// The boxes of a program's main window once it is set; before it, boxes without a parent.
class WindowUserMessages : public UserMessages {
 public:
  explicit WindowUserMessages(std::string title);
  void SetParent(QWidget* parent);
  void Message(const std::string& text) override { boxes_->Message(text); }
  bool Query(const std::string& text) override { return boxes_->Query(text); }
  Answer QueryWithCancel(const std::string& text) override { return boxes_->QueryWithCancel(text); }
  void Beep() override { boxes_->Beep(); }

 private:
  std::string title_;
  std::unique_ptr<QtUserMessages> boxes_;
};
