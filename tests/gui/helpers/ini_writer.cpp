// Started by the settings tests: writes keys into a group of a settings file as a program would, one write
// per key. Usage: karven_ini_writer FILE GROUP FIRST COUNT [STOP_WRITE STOP_STAGE]
// It starts when a line arrives on standard input, writes the keys "K<n>" = "value <n> " for n = FIRST ..
// FIRST + COUNT - 1 and prints "done". With a stop given it prints "stopped" when the save of write number
// STOP_WRITE (counted from 0) reaches stage STOP_STAGE (an IniSaveStage as a number) and then waits on
// standard input without end, so that the test can kill it right there.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "gui/gui_start.h"
#include "gui/ini_file.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) return 2;
  QCoreApplication app(argc, argv);
  StartGuiKit();
  const std::string file = argv[1];
  const std::string group = argv[2];
  const long first = std::atol(argv[3]);
  const long count = std::atol(argv[4]);
  long write = 0;
  if (argc == 7) {
    const long stop_write = std::atol(argv[5]);
    const int stop_stage = std::atoi(argv[6]);
    SetIniSaveProbe([&write, stop_write, stop_stage](IniSaveStage stage) {
      if (write != stop_write || static_cast<int>(stage) != stop_stage) return;
      std::printf("stopped\n");
      std::fflush(stdout);
      std::string line;
      while (std::getline(std::cin, line)) {
      }
      std::_Exit(3);  // the test kills the writer before its input ends
    });
  }
  std::string go;
  if (!std::getline(std::cin, go)) return 2;
  for (; write < count; ++write) {
    IniFile ini(file);
    ini.SelectGroup(group);
    const std::string n = std::to_string(first + write);
    if (!ini.Write("K" + n, "value " + n + " ")) return 1;
  }
  std::printf("done\n");
  return 0;
}
