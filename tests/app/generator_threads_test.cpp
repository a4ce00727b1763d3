// The generator job on several threads hands the window the structures of a run on one thread, in the same
// order, so the list, its export and its ranking do not depend on the machine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/generator_worker.h"
#include "workbench/karven_session.h"
#include "workbench/structure_handover.h"
#include "app_fixture.h"
#include "gui/worker_runner.h"
#include "kernel/foundation/run_folder.h"

namespace {

using app_testing::AppTest;

class GeneratorThreadsTest : public AppTest {
 protected:
  // The structures of one run as an SD file's text, newest first as the window keeps them.
  std::string RunAndExport(int threads) {
    const std::string folder = (dir() / ("run" + std::to_string(threads))).string();
    std::filesystem::create_directories(folder);
    kernel::RunFolderScope scope(folder);
    KarvenSession session;
    session.Open();
    generator_job::Settings settings;
    settings.formulas = {"C6H14", "C5H10O"};
    settings.run_folder = folder;
    settings.threads = threads;
    bool ended = false;
    std::string message;
    WorkerRunner runner({[](int, const std::string&) {}, nullptr, [&](const std::string& m) {
                           ended = true;
                           message = m;
                         }});
    generator_job::Totals totals;
    runner.Start([&](const WorkerContext& context) { return generator_job::Run(session, settings, context, &totals); });
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(message, generator_job::kFinished);
    // Hexanes 5 (OEIS A000602) and the 74 constitutional isomers of C5H10O.
    EXPECT_EQ(totals.structures, 5 + 74) << threads << " threads";
    const std::vector<KarvenSession::Structure> kept = session.Snapshot();
    EXPECT_EQ(kept.size(), 79u);
    std::vector<const MOLECULE*> molecules;
    for (const auto& s : kept) molecules.push_back(s.get());
    const std::string path = folder + "/out.sdf";
    structure_handover::ExportSd(molecules, path);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(GeneratorThreadsTest, FourThreadsKeepTheStructuresAndTheOrderOfOne) {
  const std::string one = RunAndExport(1);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(RunAndExport(4), one);
}

}  // namespace
