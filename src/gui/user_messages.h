// Telling the user something and asking yes or no: modal boxes in the programs, a record in tests.
#pragma once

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
