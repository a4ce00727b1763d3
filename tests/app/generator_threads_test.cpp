// The generator job on several threads hands the window the structures of a run on one thread, in the same
// order, so the list, its export and its ranking do not depend on the machine; a fatal stop on one of its
// threads ends the job, not the program.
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
#include "kernel/generator/gen_driver.h"
#include "kernel/generator/generator_run.h"

namespace {

using app_testing::AppTest;

class GeneratorThreadsTest : public AppTest {
 protected:
  // The job on the kit's runner, as the generator window starts it; its end message.
  static std::string RunJob(KarvenSession& session, const generator_job::Settings& settings,
                            generator_job::Totals* totals) {
    bool ended = false;
    std::string message;
    WorkerRunner runner({[](int, const std::string&) {}, nullptr, [&](const std::string& m) {
                           ended = true;
                           message = m;
                         }});
    EXPECT_TRUE(runner.Start(
        [&](const WorkerContext& context) { return generator_job::Run(session, settings, context, totals); }));
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return message;
  }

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
    generator_job::Totals totals;
    EXPECT_EQ(RunJob(session, settings, &totals), generator_job::kFinished);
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

// A broken invariant on one of the generator's threads ends the job, not the program: the window is told the
// internal error with the stop's text, and its next run generates every structure.
TEST_F(GeneratorThreadsTest, AFatalStopOnAGeneratorThreadEndsTheJobAndTheNextRunIsWhole) {
  const std::string folder = (dir() / "fatal").string();
  std::filesystem::create_directories(folder);
  kernel::RunFolderScope scope(folder);
  KarvenSession session;
  session.Open();
  generator_job::Settings settings;
  settings.formulas = {"C6H14"};
  settings.run_folder = folder;
  settings.threads = 4;
  bool fault = true;
  settings.before_start = [&fault](GeneratorRun& run) { run.Driver().fatal_stop_at = fault ? 1 : 0; };
  generator_job::Totals totals;
  EXPECT_EQ(RunJob(session, settings, &totals),
            std::string(WorkerRunner::kInternalError) + "Injected fatal stop in a unit of the run !");
  fault = false;
  EXPECT_EQ(RunJob(session, settings, &totals), generator_job::kFinished);
  EXPECT_EQ(totals.structures, 5);  // the hexanes
  EXPECT_EQ(session.Snapshot().size(), 5u);
}

}  // namespace
