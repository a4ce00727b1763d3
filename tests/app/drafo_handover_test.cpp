// The DRAFO button of the generator window with the real launcher: the editor of the installation tree runs
// in the substructure folder, as the hand-over starts it, and ends cleanly on a close request.
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/karven_dialog.h"
#include "app_fixture.h"
#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"

namespace {

namespace fs = std::filesystem;

// The process whose executable is `program`; 0 when none runs.
pid_t ProcessOf(const fs::path& program) {
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", error)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (fs::read_symlink(e.path() / "exe", error) == program && !error) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

// Waits until `done` holds on the process table, at most `limit`: only on a kernel without pidfds, which
// offers no event for the end of a process that is not our child.
template <typename F>
bool WaitFor(F done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QThread::msleep(20);
  }
  return true;
}

// SIGTERM blocked on this thread while it lives. A program started meanwhile inherits the mask through exec, so a
// SIGTERM sent to it waits in the kernel until the program takes it (the editor unblocks it once its handler
// stands): nothing has to watch for the handler.
class TermBlocked {
 public:
  TermBlocked() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &term, &previous_);
  }
  ~TermBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

bool Gone(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_text, command, state;
  if (!(status >> pid_text >> command >> state)) return true;
  return state == "Z" || state == "X";
}

// Waits for the end of a process that is not our child: its pidfd becomes readable when it ends (the kernel's
// event; on a kernel without pidfds, the process table is looked at instead).
bool EndsWithin(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return Gone(pid) || WaitFor([&] { return Gone(pid); }, limit);
  pollfd p{fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
  ::close(fd);
  return ready == 1;
}

class DrafoHandover : public app_testing::AppTest {};

TEST_F(DrafoHandover, TheDrafoButtonStartsTheEditorInTheSubstructureFolder) {
  const fs::path program = fs::path(ms_paths.bin_dir) / "drafo";
  fs::copy_file(KARVEN_DRAFO, program);
  fs::create_directories(ms_paths.vedra_sub_dir);
  const std::string ini = root() + "karven.ini";
  // The editor inherits this process's environment: offscreen, without splash, with its own settings.
  ASSERT_EQ(setenv("QT_QPA_PLATFORM", "offscreen", 1), 0);
  ASSERT_EQ(setenv("KARVEN_NO_SPLASH", "1", 1), 0);
  const char* old_ini = std::getenv("KARVEN_INI");
  const std::string kept_ini = old_ini != nullptr ? old_ini : "";
  ASSERT_EQ(setenv("KARVEN_INI", ini.c_str(), 1), 0);

  RecordingUserMessages messages;
  RecordingFilePicker files;
  QtLauncher launcher;
  KarvenServices services;
  services.messages = &messages;
  services.files = &files;
  services.launcher = &launcher;
  KarvenDialog dialog(services);
  {
    const TermBlocked blocked;
    dialog.button("DRAFO")->click();
  }

  // The launcher returns once the editor's exec has succeeded: the process stands in the table.
  const pid_t pid = ProcessOf(program);
  ASSERT_NE(pid, 0) << "drafo did not start";
  if (old_ini != nullptr) setenv("KARVEN_INI", kept_ini.c_str(), 1); else unsetenv("KARVEN_INI");
  unsetenv("KARVEN_NO_SPLASH");
  EXPECT_TRUE(messages.entries.empty());
  const fs::path proc = "/proc/" + std::to_string(pid);
  EXPECT_EQ(fs::read_symlink(proc / "cwd"), fs::canonical(ms_paths.vedra_sub_dir));
  std::ifstream cmdline(proc / "cmdline");
  std::string argv0;
  std::getline(cmdline, argv0, '\0');
  EXPECT_EQ(argv0, program.string());
  EXPECT_EQ(cmdline.peek(), std::char_traits<char>::eof()) << "no arguments";

  // A close request: the editor writes its settings (the drawing is unchanged) and ends. The settings file
  // appears only when the main window was built and closed by its own close handler.
  ASSERT_FALSE(Gone(pid)) << "drafo ended on its own";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(EndsWithin(pid)) << "drafo did not end";
  IniFile settings(ini);
  settings.SelectGroup("DRAFO");
  EXPECT_EQ(settings.KeyCount(), 5);
  EXPECT_EQ(settings.Read("GridStyle"), "0 0");
  EXPECT_EQ(settings.Read("EnableBalls"), "1");
}

}  // namespace
