/*
 * Turns numeric result codes into the texts shown to the user. Both functions are plain lookups
 * without shared state, and each has a default branch, so a code without a case still yields a
 * text. The two sets of codes are unrelated: -1 means lack of memory in the first and an aborted
 * calculation in the second.
 */
#include "viewer/viewer_messages.h"

std::string ViewErrorText(int code) {
  switch (code) {
    case -7: return "Generation was aborted.";
    case -6: return "Unable to perform exact geometrical\nconstruction of the isomers.";
    case -5: return "There exists only one stereoisomer\nof this structure.";
    case -4: return "File not accessible!";
    case -3:
    case 2: return "File cannot be opened!";
    case -1:
    case 1: return "Not enough menmory!";
    case 4: return "Color-file cannot be opened!";
    case 5: return "File cannot be read!";
    // Codes without a case keep their number in the text: 3 gives "General error no. 3!".
    default: return "General error no. " + std::to_string(code) + "!";
  }
}

std::string DriverMessageText(int code) {
  std::string text = "\n\n" + std::string(80, '+') + "\nRuntime messages of the driver:\n\n";
  switch (code) {
    case -1:
    case 14:
      return text + "The 3D-calculation of the driver was aborted.\n"
                    "The molecule in question is only partially optimized.\n";
    case 7:
      return text + "The connection table file bd.tab for 3D-optimization is\nmissing or cannot be opened.\n";
    case 8:
      return text + "The non-connection table file nb.tab for 3D-optimization is\nmissing or cannot be opened.\n";
    case 9: return text + "The angle table file an.tab for 3D-optimization is\nmissing or cannot be opened.\n";
    case 10: return text + "The torsion table file to.tab for 3D-optimization is\nmissing or cannot be opened.\n";
    case 15:
      return text + "There is not enough memory for this example.\nThe 3D-calculation was aborted.\n"
                    "The molecule in question is only partially optimized.\n";
    // Code 12 has no case and lands here, but so would 0, so success must be told apart before the
    // call.
    default:
      return text + "There was an internal error during 3D-formatation.\n"
                    "The formatation was therefore aborted and the result.\nis incomplete.\n";
  }
}
