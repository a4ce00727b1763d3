/*
 * Runs the MS Belk dialog with its worker: one full run whose text must equal a direct call of
 * MakeMsBelkReport, a start refused while another token is held, a close in mid-run, and a run on
 * a shared spectrum. Each test enters the run folder before it builds the dialog and calls Start;
 * where the text matters, it handles Qt events until Busy turns false. GeneratorRunToken is shared
 * by the whole process, so the tests also look at when it is taken and given back.
 */
#include "app/ms_belk_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/user_messages.h"
#include "kernel/foundation/run_folder.h"
#include "spectra/program_tables.h"
#include "tools_fixture.h"
#include "workbench/generator_run_token.h"

namespace {

using app_testing::ToolsTest;

class MsBelkDialogTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    std::filesystem::create_directories(run_);
  }
  // WaitForMoreEvents sleeps until an event comes, and Busy is read again only after that, so the
  // worker's end has to reach this thread as an event.
  static void WaitForEnd(MsBelkDialog& d) {
    while (d.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // n-Decane's strongest peaks, with its formula.
  static TranSpecWin Decane() {
    TranSpecWin t = app_testing::Spectrum(
        42, {{27, 20.0f}, {29, 20.0f}, {41, 29.0f}, {43, 100.0f}, {55, 12.0f}, {56, 17.0f}, {57, 87.0f},
             {70, 12.0f}, {71, 43.0f}, {85, 26.0f}, {99, 5.0f}, {113, 3.0f}, {142, 8.0f}});
    t.name = "n-Decane";
    return t;
  }

  std::string run_ = root() + "run";
  RecordingUserMessages messages;
};

TEST_F(MsBelkDialogTest, TheReportComesFromTheWorkerAsTheModelWritesIt) {
  const kernel::RunFolderScope folder(run_);
  const TranSpecWin t = Decane();
  MsBelkDialog d(t, &messages);
  d.show();
  ASSERT_TRUE(d.Start());
  EXPECT_TRUE(d.abortButton()->isEnabled());
  EXPECT_TRUE(GeneratorRunToken::Busy());  // held for the proposal a report may make
  WaitForEnd(d);
  EXPECT_FALSE(GeneratorRunToken::Busy());
  EXPECT_FALSE(d.abortButton()->isEnabled());
  const MsBelkReport want = MakeMsBelkReport(t, program_atoms, nullptr, nullptr, run_);
  EXPECT_EQ(d.reportEdit()->toPlainText().toStdString(), want.text);
  EXPECT_NE(want.text.find("ID: 42; Name: n-Decane"), std::string::npos);
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(MsBelkDialogTest, ARunningGenerationRefusesTheReport) {
  const kernel::RunFolderScope folder(run_);
  // Held to the end of the test, so Start meets a taken token.
  const GeneratorRunToken other;
  ASSERT_TRUE(other.Held());
  MsBelkDialog d(Decane(), &messages);
  EXPECT_FALSE(d.Start());
  EXPECT_FALSE(d.Busy());
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, GeneratorRunToken::kRunRefused);
}

TEST_F(MsBelkDialogTest, ClosingDuringTheReportJoinsTheWorker) {
  const kernel::RunFolderScope folder(run_);
  auto d = std::make_unique<MsBelkDialog>(Decane(), &messages);
  ASSERT_TRUE(d->Start());
  // No events are handled between Start and here, so close itself has to end the worker.
  d->close();
  EXPECT_FALSE(d->Busy());
  EXPECT_FALSE(GeneratorRunToken::Busy());
  d.reset();
}

TEST_F(MsBelkDialogTest, OnTheSharedAlkane) {
  const auto shared = SharedSpectrum(1017);  // 5,11-dimethylpentacosane
  if (!shared) GTEST_SKIP() << "shared EI spectra not found";
  const kernel::RunFolderScope folder(run_);
  MsBelkDialog d(*shared, &messages);
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  const std::string text = d.reportEdit()->toPlainText().toStdString();
  EXPECT_EQ(text.rfind("ID: 1017; Name: ", 0), 0u);
  EXPECT_NE(text.find("Alkan:"), std::string::npos);
  Shot(d, "ms_belk.png");
}

}  // namespace
