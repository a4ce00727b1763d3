/*
 * Runs a program of the release tree in a child process and hands back its exit code with both
 * output streams. The streams go to files in the work folder, read once the child has ended, so a
 * large output cannot fill a pipe and stall the run.
 */
#include "release_tools.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace release_tools {

std::string Tool(const std::string& name) { return std::string(KARVEN_RELEASE_TOOLS) + "/" + name; }

Outcome RunTool(const std::string& name, const std::vector<std::string>& args, const std::filesystem::path& work) {
  const std::string path = Tool(name);
  const std::string out_file = (work / (name + ".stdout")).string();
  const std::string err_file = (work / (name + ".stderr")).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    execv(path.c_str(), argv.data());
    // Reached only when execv failed, so a missing program shows as code 127, not as -1.
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return o;
  if (WIFEXITED(status)) o.code = WEXITSTATUS(status);
  o.out = testing_support::ReadFileBytes(out_file);
  o.err = testing_support::ReadFileBytes(err_file);
  return o;
}

int Structures(const std::string& out) {
  const std::string key = "structures: ";
  const std::size_t at = out.find(key);
  // "structures: 217" gives 217, as atoi stops at the first character that is no digit.
  if (at == std::string::npos) return -1;
  return std::atoi(out.c_str() + at + key.size());
}

}  // namespace release_tools
