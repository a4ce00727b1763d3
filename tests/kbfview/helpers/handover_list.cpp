// Generates every structure of FORMULA in a fresh installation under ROOT and hands them to the viewer as
// the generator dialog's View does (newest first, into the temporary KBF file of ROOT/tmp), without
// starting it: prints the program, the argument and the working folder the hand-over would start it with,
// one a line. For a look at the list viewer on real hand-over files.
//   karven_handover_list ROOT FORMULA
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "workbench/karven_session.h"
#include "workbench/structure_handover.h"
#include "platform/launcher.h"
#include "workbench/helpers/fresh_generation.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROOT FORMULA\n", argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).string() + "/";
  KarvenSession session;
  std::string why;
  if (!testing_support::GenerateInFreshInstallation(root, "list", argv[2], 0, session, &why)) {
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }

  const std::vector<KarvenSession::Structure> structures = session.Snapshot();
  std::vector<structure_handover::Item> items;
  for (const KarvenSession::Structure& s : structures) items.push_back({s.get(), 0.0f});
  RecordingLauncher launcher;
  const std::string message = structure_handover::View(items, false, launcher);
  if (!message.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  const RecordingLauncher::Call& call = launcher.calls.at(0);
  std::printf("%s\n%s\n%s\n", call.program.c_str(), call.arguments.at(0).c_str(), call.working_folder.c_str());
  std::fprintf(stderr, "%zu structures\n", items.size());
  return 0;
}
