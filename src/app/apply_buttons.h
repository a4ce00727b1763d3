// The row "OK", "Apply", "Reset", "Cancel" at the foot of a window that edits a copy and puts it in force on
// Apply: OK applies and closes, Cancel closes without applying.
#pragma once

#include <functional>

class QDialog;
class QHBoxLayout;

// `apply` answers whether it succeeded; OK closes after a failed Apply only with `closeAfterFailure`.
QHBoxLayout* ApplyButtonRow(QDialog* dialog, std::function<bool()> apply, std::function<void()> reset,
                            bool closeAfterFailure);
