// The texts with which the viewer reports the codes of its file loads and of a 3D placement run.
#pragma once

#include <string>

// The message of a load or write code of the 3D view: "File cannot be opened!", "File cannot be read!", ...
std::string ViewErrorText(int code);

// The report of a 3D placement run that did not end with success: the run's code (after the driver's 0 was
// told apart into 15, memory ran out, and 12, an internal error) and what it means.
std::string DriverMessageText(int code);
