// Control texts: a '~' marks the mnemonic letter ("~Draw balls"); Qt marks it with '&'.
#pragma once

#include <QString>

#include <string_view>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QWidget;

// "~Draw balls" -> "&Draw balls"; a literal '&' becomes "&&".
QString MnemonicText(std::string_view text);
// The text as read aloud: "~Draw balls" -> "Draw balls".
QString PlainText(std::string_view text);

// Sets the control's text and gives the control the plain text as its accessible name. A label also names
// its buddy (the control its mnemonic focuses).
void SetControlText(QAbstractButton* button, std::string_view text);
void SetControlText(QGroupBox* box, std::string_view text);
void SetControlText(QLabel* label, std::string_view text, QWidget* buddy = nullptr);
