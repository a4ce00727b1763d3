// Telling the user something and asking yes or no, as plain code sees it: the kit's modal boxes in the
// programs, a record in tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

class UserMessages {
 public:
  virtual ~UserMessages() = default;
  // A modal box with the text and one OK button.
  virtual void Message(const std::string& text) = 0;
  // A modal box with the text and the buttons Yes and No; true for Yes.
  virtual bool Query(const std::string& text) = 0;
  // A modal box with the buttons Yes, No and Cancel. The default asks Query, which offers no Cancel.
  enum class Answer { kYes, kNo, kCancel };
  virtual Answer QueryWithCancel(const std::string& text) { return Query(text) ? Answer::kYes : Answer::kNo; }
  virtual void Beep() = 0;
};

// Keeps what was said; answers queries from a queue of answers given beforehand (No once it is empty), and
// the questions with Cancel from a queue of their own (Cancel once it is empty).
class RecordingUserMessages : public UserMessages {
 public:
  struct Entry {
    enum Kind { kMessage, kQuery, kBeep } kind;
    std::string text;
  };
  void Message(const std::string& text) override { entries.push_back({Entry::kMessage, text}); }
  bool Query(const std::string& text) override {
    entries.push_back({Entry::kQuery, text});
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Answer QueryWithCancel(const std::string& text) override {
    entries.push_back({Entry::kQuery, text});
    if (choices.empty()) return Answer::kCancel;
    const Answer answer = choices.front();
    choices.pop_front();
    return answer;
  }
  void Beep() override { entries.push_back({Entry::kBeep, {}}); }

  std::vector<Entry> entries;
  std::deque<bool> answers;
  std::deque<Answer> choices;
};
