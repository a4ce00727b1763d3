/*
 * Holds the workbench's command table and its toolbar order as constant data, built on the first
 * call and kept until the program ends. FindCommand searches the same table that MenuCommands
 * hands out, so the pointers and references a caller gets stay valid and may be kept. The toolbar
 * list carries ids only, and a button's text or prompt has to be found through its id.
 */
#include "workbench/menu_commands.h"

// Entries stand in menu order, so a new item goes where it is to appear. The ids repeat the
// numbers of the cmd constants in the header and must change together with them: 57600 here is
// cmd::kNew.
const std::vector<MenuCommand>& MenuCommands() {
  // A '>' in the menu path leads into a submenu, and "&&" in a text gives one visible ampersand,
  // because a single '&' marks the mnemonic. Saving and printing have two entries each, 32802 and
  // 32806 for the menu items, 57603 and 57607 for the keys, so a handler must serve both ids of a
  // pair.
  static const std::vector<MenuCommand> commands = {
      {"File", 57600, "&New\tCtrl+N", "Create a new document\nNew"},
      {"File", 57601, "&Open...\tCtrl+O", "Open mass spectrum\nOpen"},
      {"File", 32816, "&Import...\tCtrl+I", "Import mass spectrum\nImport"},
      {"File", 32802, "&Save\tCtrl+S", ""},
      {"File", 32807, "Save &As...", ""},
      {"File", 32806, "&Print...\tCtrl+P", ""},
      {"File", 32808, "Print Pre&view", ""},
      {"File", 32809, "P&rint Setup...", ""},
      {"File", 57616, "Recent File", "Open this document"},
      {"File", 57665, "E&xit", "Quit the application; prompts to save documents\nExit"},
      {"Edit", 57643, "&Undo\tCtrl+Z", "Undo the last action\nUndo"},
      {"Edit>Select highest", 32850, "5", "Select highest 5 Peaks"},
      {"Edit>Select highest", 32851, "10", "Select highest 10 Peaks"},
      {"Edit>Select highest", 32853, "20", "Select highest 20 Peaks"},
      {"Edit>Select highest", 32854, "k", ""},
      {"Edit>Delete under", 32855, "1%", "Delete Peaks under 1% of Basepeak"},
      {"Edit>Delete under", 32856, "0.1%", "Delete Peaks under 0.1% of Basepeak"},
      {"Edit>Delete under", 32857, "p%", ""},
      {"View", 59392, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
      {"View", 59393, "&Status Bar", "Show or hide the status bar\nToggle StatusBar"},
      {"View", 32772, "Previous", "Previous Spectra\nPrevious"},
      {"View", 32771, "Next", "Next Spectra\nNext"},
      {"View", 32810, "Matchvalue",
       "View matchvalue of a molecular formula and how the optimized theoretical spectrum fits the experimental "
       "spectrum\nMatchvalue"},
      {"View", 32825, "Peak Masses", "Display masses of highest peaks\nPeak Masses"},
      {"View", 59396, "Solution", "Display solution\nSolution"},
      {"View", 59397, "AES Data", "Display AES Data"},
      {"View", 59398, "GC Data", "Display GC Data"},
      {"Tools", 32789, "Sumora", "Molecular Formulae Generator\nSumora"},
      {"Tools", 32790, "Tessel", "Isotope Pattern Calculation\nTessel"},
      {"Programs", 32778, "Sortavo", "Mass Spectra Classification\nSortavo"},
      {"Programs", 32792, "Vedra", "Karven input transformation\nVedra"},
      {"Programs", 32775, "Brisko", "Elemental Composition Computation\nBrisko"},
      {"Programs", 32793, "KARVEN", "Molecular Structure Generation\nKARVEN"},
      {"Programs", 32818, "Expert Mode", ""},
      {"Specials", 59402, "MS Belk", "Coupled GC/MS Interpretation\nMS Belk"},
      {"Specials", 59403, "AES/MS",
       "Determination of the Molecular Formula by Evaluation of AES and MS Data\nAES/MS"},
      {"Options", 32781, "Files && Folders...", "Change files and folders of KarvenMS input files"},
      {"Options", 32782, "Elements && Intervals...", "Change intervals for numbers of atoms of each element"},
      {"Options", 32813, "KARVEN Inputfile", "Write KARVEN inputfile, when KARVEN dialog is opened"},
      {"Options", 32814, "Orderly Generation",
       "Use Orderly Generation instead of Canonical Labeling for isomer construction"},
      {"Options", 32815, "Disable Storing", "Disable storing of the generated molecules"},
      {"Help", 57664, "&About KARVEN-MS", "Display program information, version number and copyright\nAbout"},
      {"Help", 32826, "Table of Contents", "Display KARVEN-MS table of contents"},
      {"Help", 32827, "KARVEN-MS Online", "Display KARVEN-MS homepage online"},
      {"", 32801, "", "Calculates the Matchvalue for"},
      {"", 57603, "Ctrl+S", "Save the active document\nSave"},
      {"", 57607, "Ctrl+P", "Print the active document\nPrint"},
  };
  return commands;
}

// A linear scan from the front; each id occurs once in the table, so the first match is the only
// one. The result points into the static table and must not be deleted.
const MenuCommand* FindCommand(int id) {
  for (const MenuCommand& c : MenuCommands())
    if (c.id == id) return &c;
  // Reached for the toolbar's separator 0 and also for its ids 32803 to 32805, which have no table
  // entry, so code that looks up toolbar buttons has to handle null.
  return nullptr;
}

const std::vector<int>& ToolbarCommands() {
  // The zeros split the buttons into groups; the first group is 57600, 57601 and 32802.
  static const std::vector<int> buttons = {57600, 57601, 32802, 0,     32803, 32804, 32805, 0,     32806, 57664,
                                           0,     32772, 32771, 0,     32825, 32810, 59396, 0,     32789, 32790,
                                           0,     32778, 32792, 32775, 32793, 0,     59402, 59403};
  return buttons;
}
