// The workbench's commands: the main menu in order with each item's text and prompt, and the commands that
// only keys send. The prompt's first line shows in the status bar, its part after "\n" as the tool tip.
#pragma once

#include <string>
#include <vector>

namespace cmd {
constexpr int kNew = 57600, kOpen = 57601, kImport = 32816, kSaveItem = 32802, kSaveAs = 32807, kPrintItem = 32806,
              kPrintPreview = 32808, kPrintSetup = 32809, kRecentFile = 57616, kExit = 57665, kUndo = 57643;
constexpr int kHighest5 = 32850, kHighest10 = 32851, kHighest20 = 32853, kHighestK = 32854;
constexpr int kUnder1 = 32855, kUnder01 = 32856, kUnderP = 32857;
constexpr int kToolbar = 59392, kStatusBar = 59393, kPrevious = 32772, kNext = 32771, kMatchvalue = 32810,
              kPeakMasses = 32825, kSolution = 59396, kAesData = 59397, kGcData = 59398;
constexpr int kSumora = 32789, kTessel = 32790, kSortavo = 32778, kVedra = 32792, kBrisko = 32775, kKarven = 32793,
              kExpertMode = 32818, kMsBelk = 59402, kAesMs = 59403;
constexpr int kFilesFolders = 32781, kElemIntervals = 32782, kWriteInput = 32813, kOrderly = 32814,
              kDisableStoring = 32815;
constexpr int kAbout = 57664, kHelpContents = 32826, kHelpOnline = 32827, kEditFormula = 32801, kSaveKey = 57603,
              kPrintKey = 57607;
}  // namespace cmd

struct MenuCommand {
  std::string menu;  // "File", "Edit>Select highest", ...; "" for commands that no menu item sends
  int id;
  std::string text;    // with '&' before the mnemonic and "\t" before the key
  std::string prompt;  // "" when there is none
};

// Every command in menu order, then the commands without a menu item.
const std::vector<MenuCommand>& MenuCommands();
// The command of an id; null when there is none.
const MenuCommand* FindCommand(int id);

// The toolbar's commands in order; 0 stands for a separator.
const std::vector<int>& ToolbarCommands();
