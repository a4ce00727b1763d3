/*
 * Hands structures to other programs: a KBF store for the viewer, an SD file for export, and a
 * plain start of the editor. View and ExportSd wrap the caller's molecules in a StructureSource
 * and go through the same loops as ViewFrom and ExportSdFrom. Those fetch one structure at a time
 * by index, and one that is null or cannot be converted is counted and left out instead of ending
 * the run.
 */
#include "workbench/structure_handover.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "workbench/file_replace.h"
#include "workbench/fixed_text.h"
#include "workbench/structure_records.h"
#include "platform/launcher.h"
#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/files/molfile.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/molecule/molecule.h"

namespace structure_handover {

namespace {

// Limits how much text is held in memory: 2500 written structures make two appends of 1000 in the
// loop and a last one of 500.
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

// A molecule the caller holds, handed on without a copy.
std::shared_ptr<const MOLECULE> Borrowed(const MOLECULE* m) { return {std::shared_ptr<const MOLECULE>(), m}; }

}  // namespace

StructureSource NewestFirst(std::shared_ptr<const StructureRecords> records) {
  // The count is fixed here, so records added later do not shift the order: with 3 records, k = 0
  // gives At(2) and k = 2 gives At(0). The lambda's shared pointer keeps the records alive as long
  // as the source exists.
  const std::size_t n = records->Size();
  return {n, [records, n](std::size_t k) { return records->At(n - 1 - k); }, {}};
}

// Turns a rating into a score where lower ratings rank higher: 12.5 gives 87.5. A source without
// ratings counts as 0 and so gives 100.
std::string RankedName(float rating) { return app_text::Fixed(100.0 - static_cast<double>(rating), 3); }

std::string View(const std::vector<Item>& items, bool named, Launcher& launcher) {
  // The pointers from Borrowed own nothing and the lambdas refer to `items`, so the molecules must
  // outlive this call.
  return ViewFrom({items.size(), [&](std::size_t k) { return Borrowed(items[k].molecule); },
                   [&](std::size_t k) { return items[k].rating; }},
                  named, launcher);
}

std::string ViewFrom(const StructureSource& list, bool named, Launcher& launcher) {
  if (list.count == 0) return kNoMolecules;
  const std::string& path = ms_paths.tmp_kbf_file;
  // Clears away the store of an earlier view; the result is ignored because a missing file is no
  // error here.
  std::remove(path.c_str());
  int skipped = 0;
  {
    KBF store;
    // Cleared so that a nonzero value after a failed open comes from that open; when it stays 0,
    // CreateReason falls back to its general text.
    errno = 0;
    store.open(path, KBF::kRead | KBF::kReadWrite | KBF::kCreate | KBF::kNoPositions);
    if (store.fail() != 0) {
      // Copied before close, which may overwrite errno.
      const int error = errno;
      store.close();
      return std::string(kKbfNotWritten) + "\n" + path + "\n" + CreateReason(error);
    }
    for (std::size_t k = 0; k < list.count; ++k) {
      const std::shared_ptr<const MOLECULE> m = list.structure(k);
      Molecule record;
      if (m == nullptr || !Konvert_MOLECULE_to_Molecule(*m, record)) {
        ++skipped;
        continue;
      }
      if (named) record.setMolName(RankedName(list.rating ? list.rating(k) : 0.0f).c_str());
      store.addMolecule(record);
      if (store.fail() != 0) {
        const std::string reason = std::strerror(errno);
        store.close();
        return std::string(kKbfNotWritten) + "\n" + path + "\n" + reason;
      }
    }
    // The store is closed before the viewer starts, so the viewer finds a finished file.
    store.close();
  }
  std::string message = Skipped(skipped, "shown");
  const std::string program = ms_paths.bin_dir + "kbfview";
  // The viewer gets the bare file name and runs in the temporary folder, where that name resolves.
  if (!launcher.Start(program, {ms_paths.tmp_kbf_name}, ms_paths.tmp_dir)) {
    if (!message.empty()) message += "\n";
    // Left-out structures and a failed start can both be reported, one per line; an empty message
    // means neither happened.
    message += StartFailed(program);
  }
  return message;
}

SdResult ExportSd(const std::vector<const MOLECULE*>& molecules, const std::string& path) {
  return ExportSdFrom({molecules.size(), [&](std::size_t k) { return Borrowed(molecules[k]); }, {}}, path);
}

SdResult ExportSdFrom(const StructureSource& list, const std::string& path) {
  SdResult result;
  FileReplacement file;
  // Every early return leaves `ok` false with the reason in `error`; only a successful Commit sets
  // it.
  if (!file.Begin(path, &result.error)) return result;
  std::string buffer;
  STRING_TG record;
  int in_buffer = 0;
  for (std::size_t k = 0; k < list.count; ++k) {
    const std::shared_ptr<const MOLECULE> m = list.structure(k);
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
  // Writes what the loop left in the buffer, which is empty when the written count is a multiple
  // of 1000.
  if (!file.Append(buffer, &result.error) || !file.Commit(&result.error)) return result;
  result.ok = true;
  result.replaced_link = file.ReplacesLink();
  return result;
}

std::string ExportMessage(const SdResult& result, const std::string& path) {
  // After a failure the counts are not mentioned, since `written` may include structures that
  // never reached the file.
  if (!result.ok) return "Cannot write " + path + ":\n" + result.error;
  std::string message = Skipped(result.skipped, "written");
  if (result.replaced_link) message += (message.empty() ? "" : "\n") + LinkReplacedNotice(path);
  return message;
}

std::string StartEditor(Launcher& launcher) {
  const std::string program = ms_paths.bin_dir + "drafo";
  // An empty text means the editor was started.
  if (launcher.Start(program, {}, ms_paths.vedra_sub_dir)) return {};
  return StartFailed(program);
}

}  // namespace structure_handover
