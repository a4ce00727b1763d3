// The options every program answers before it opens a window: "--help" (the usage on standard output) and
// "--version" (the program's name and version), both ending the program with exit code 0, and an option
// the program does not know, refused with the usage on the error stream and exit code 2 instead of being
// taken for a file name. Plain C++: it runs before a display is needed.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ProgramInfo {
  std::string name;     // "karven-ms"
  std::string version;  // "KARVEN-MS 0.8.04"
  std::string usage;    // the whole usage text, ending with '\n'
  // The options the program takes itself, each with the number of arguments that follow it
  // ("--screenshot" with 1); "--name=value" is accepted for those with one.
  std::vector<std::pair<std::string, int>> options;
};

// The exit code when the arguments (without the program's own path) ask for help or the version, or hold
// an unknown option; nullopt when the program goes on. "--" ends the options: what follows are files.
// Arguments that begin with a single '-' are left to the toolkit (its "-platform", "-style", ...).
std::optional<int> AnswerProgramOptions(const std::vector<std::string>& arguments, const ProgramInfo& info);

// The same over main's arguments.
std::optional<int> AnswerProgramOptions(int argc, char** argv, const ProgramInfo& info);
