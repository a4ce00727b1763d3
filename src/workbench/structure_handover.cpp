#include "workbench/structure_handover.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "workbench/file_replace.h"
#include "workbench/fixed_text.h"
#include "platform/launcher.h"
#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/files/molfile.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/molecule/molecule.h"

namespace structure_handover {

namespace {

constexpr int kStructuresPerAppend = 1000;

std::string Skipped(int skipped, const char* what) {
  if (skipped == 0) return {};
  return std::to_string(skipped) + (skipped == 1 ? " structure" : " structures") + " could not be " + what +
         " and " + (skipped == 1 ? "was" : "were") + " left out.";
}

std::string StartFailed(const std::string& program) { return "Cannot start " + program; }

// Why the store could not be made, from the error its open left.
std::string CreateReason(int error) {
  return error != 0 ? std::strerror(error) : "the file is not a usable KBF store";
}

}  // namespace

std::string RankedName(float rating) { return app_text::Fixed(100.0 - static_cast<double>(rating), 3); }

std::string View(const std::vector<Item>& items, bool named, Launcher& launcher) {
  if (items.empty()) return kNoMolecules;
  const std::string& path = ms_paths.tmp_kbf_file;
  std::remove(path.c_str());
  int skipped = 0;
  {
    KBF store;
    errno = 0;
    store.open(path, KBF::kRead | KBF::kReadWrite | KBF::kCreate | KBF::kNoPositions);
    if (store.fail() != 0) {
      const int error = errno;
      store.close();
      return std::string(kKbfNotWritten) + "\n" + path + "\n" + CreateReason(error);
    }
    for (const Item& item : items) {
      Molecule record;
      if (item.molecule == nullptr || !Konvert_MOLECULE_to_Molecule(*item.molecule, record)) {
        ++skipped;
        continue;
      }
      if (named) record.setMolName(RankedName(item.rating).c_str());
      store.addMolecule(record);
      if (store.fail() != 0) {
        const std::string reason = std::strerror(errno);
        store.close();
        return std::string(kKbfNotWritten) + "\n" + path + "\n" + reason;
      }
    }
    store.close();
  }
  std::string message = Skipped(skipped, "shown");
  const std::string program = ms_paths.bin_dir + "kbfview";
  if (!launcher.Start(program, {ms_paths.tmp_kbf_name}, ms_paths.tmp_dir)) {
    if (!message.empty()) message += "\n";
    message += StartFailed(program);
  }
  return message;
}

SdResult ExportSd(const std::vector<const MOLECULE*>& molecules, const std::string& path) {
  SdResult result;
  FileReplacement file;
  if (!file.Begin(path, &result.error)) return result;
  std::string buffer;
  STRING_TG record;
  int in_buffer = 0;
  for (const MOLECULE* m : molecules) {
    if (m == nullptr || !WriteMolfile(*m, nullptr, record, false)) {
      ++result.skipped;
      continue;
    }
    buffer += record.Text();
    ++result.written;
    if (++in_buffer == kStructuresPerAppend) {
      if (!file.Append(buffer, &result.error)) return result;
      buffer.clear();
      in_buffer = 0;
    }
  }
  if (!file.Append(buffer, &result.error) || !file.Commit(&result.error)) return result;
  result.ok = true;
  result.replaced_link = file.ReplacesLink();
  return result;
}

std::string ExportMessage(const SdResult& result, const std::string& path) {
  if (!result.ok) return "Cannot write " + path + ":\n" + result.error;
  std::string message = Skipped(result.skipped, "written");
  if (result.replaced_link) message += (message.empty() ? "" : "\n") + LinkReplacedNotice(path);
  return message;
}

std::string StartEditor(Launcher& launcher) {
  const std::string program = ms_paths.bin_dir + "drafo";
  if (launcher.Start(program, {}, ms_paths.vedra_sub_dir)) return {};
  return StartFailed(program);
}

}  // namespace structure_handover
