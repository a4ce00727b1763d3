// The start of kbfview: "kbfview [--cell N] [--screenshot FILE] [FILE]". The file is read whole and shown;
// --cell selects structure N (1-based) and scrolls it into view; --screenshot saves a picture of the window
// once it shows, then quits, and then messages go to the standard error stream instead of boxes.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "platform/user_messages.h"

namespace kbfview {

class KbfViewWindow;

struct KbfViewOptions {
  QString file;        // empty: an empty window
  QString screenshot;  // empty: none
  int cell = 0;        // 1-based; 0 for none
  QString error;       // what was wrong with the arguments; empty when they are fine
};

// Messages of a run without anyone to close a box (--screenshot): each text goes to the standard error
// stream as one line per line; queries are answered No.
class StderrUserMessages : public UserMessages {
 public:
  void Message(const std::string& text) override;
  bool Query(const std::string& text) override;
  void Beep() override {}
};

// Takes the options out of the arguments (without the program name).
KbfViewOptions ParseKbfViewOptions(QStringList arguments);

// Shows the window, opens the file of the options and runs the event loop; the exit code (2 with the usage
// for arguments it cannot take).
int RunKbfView(KbfViewWindow& window, const KbfViewOptions& options);

}  // namespace kbfview
