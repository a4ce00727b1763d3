// What every program does right after it has built its QApplication.
#pragma once

// QApplication sets the C library's locale from the environment; numbers are written and read in the C
// form everywhere, so LC_NUMERIC goes back to "C", and Qt's own number formatting (spin fields, QLocale) uses
// the C form too. No translator is loaded: the windows show their texts as written.
void StartGuiKit();
