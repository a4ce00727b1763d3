// The run folder: where the kernel and the modules beside it keep the files
// of a run under fixed names (the report files "karven.err" and "karven.wrn",
// the generator's "karven.out" and its handshake flags, the modules' own
// logs, the hand-over's input file).
//
// Each thread has its own run folder, "." unless a RunFolderScope names
// another; the entry points that take a run folder install it for the length
// of the call, so two runs on two threads in two folders never meet, and
// nothing ever changes the process's working folder.
#pragma once

#include <string>
#include <string_view>

namespace kernel {

// The calling thread's run folder ("." when none is set).
const std::string& RunFolder();

// `name` in the calling thread's run folder: "./karven.err" for the default
// folder, "<folder>/karven.err" otherwise. An absolute name stays as it is.
std::string RunPath(std::string_view name);

// `name` in `folder` as RunPath puts it ("." or empty: the working folder).
std::string PathIn(std::string_view folder, std::string_view name);

// Sets the calling thread's run folder to `folder` until the scope ends; then
// the one before it holds again. The string is referred to, not copied (the
// scope costs no allocation on the generator's hot path): it must outlive the
// scope and stay unchanged. An empty folder means ".".
class RunFolderScope {
 public:
  explicit RunFolderScope(const std::string& folder);
  ~RunFolderScope();
  RunFolderScope(const RunFolderScope&) = delete;
  RunFolderScope& operator=(const RunFolderScope&) = delete;

 private:
  const std::string* previous_;
};

}  // namespace kernel
