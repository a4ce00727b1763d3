/*
 * Scans the arguments from left to right and stops at the first that settles the outcome, so an
 * unknown option before "--help" still yields 2. Both overloads share this scan.
 */
#include "gui/program_options.h"

#include <cstdio>

std::optional<int> AnswerProgramOptions(const std::vector<std::string>& arguments, const ProgramInfo& info) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--") break;
    if (a.rfind("--", 0) != 0) continue;
    if (a == "--help") {
      std::fputs(info.usage.c_str(), stdout);
      std::fflush(stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("%s\n", info.version.c_str());
      std::fflush(stdout);
      return 0;
    }
    bool known = false;
    for (const auto& [option, count] : info.options) {
      if (a == option) {
        known = true;
        // Skips the option's own arguments, so a value that begins with "--" is not judged as an
        // option. A count that runs past the end just ends the loop.
        i += static_cast<std::size_t>(count);
        break;
      }
      if (count == 1 && a.rfind(option + "=", 0) == 0) {
        known = true;
        break;
      }
    }
    if (!known) {
      std::fprintf(stderr, "%s: unknown option %s\n%s", info.name.c_str(), a.c_str(), info.usage.c_str());
      return 2;
    }
  }
  return std::nullopt;
}

std::optional<int> AnswerProgramOptions(int argc, char** argv, const ProgramInfo& info) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return AnswerProgramOptions(arguments, info);
}
