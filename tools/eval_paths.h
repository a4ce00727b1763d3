// Where the evaluation tools and benchmarks find the shared EI spectra and put their temporary folders.
//
// The shared spectra lie beside the checkout, in "../shared/data/ei-spectra/"; the checkout is the nearest
// folder above the program's own file that holds "CMakeLists.txt" and "src/", so a program finds them from
// any working folder and from any build folder inside the checkout. A program outside a checkout looks in
// "../shared/data/ei-spectra/" of the working folder. Temporary folders go to $TMPDIR, or "/tmp" when it is
// not set, as mktemp(1) does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace eval_paths {

// The checkout this program lies in; empty when there is none.
inline std::filesystem::path Checkout() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (fs::path dir = self.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / "CMakeLists.txt", ec) && fs::is_directory(dir / "src", ec)) return dir;
    if (dir == dir.root_path()) break;
  }
  return {};
}

// The file `name` of the shared EI spectra ("spectra.jdx", "index.tsv").
inline std::string SharedSpectra(const char* name) {
  const std::filesystem::path checkout = Checkout();
  const std::filesystem::path folder = checkout.empty() ? std::filesystem::path("..") : checkout.parent_path();
  return (folder / "shared" / "data" / "ei-spectra" / name).string();
}

// A template for mkdtemp: "<$TMPDIR or /tmp>/<prefix>.XXXXXX".
inline std::string TempTemplate(const std::string& prefix) {
  const char* env = std::getenv("TMPDIR");
  std::string folder = env != nullptr && *env != '\0' ? env : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/" + prefix + ".XXXXXX";
}

}  // namespace eval_paths
