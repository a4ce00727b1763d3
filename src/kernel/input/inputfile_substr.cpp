// The substructure list of the generator input file: WITH_SUBSTR_LIST,
// CLOSED_SUBSTRUCTURES, SUBSTR_LIST; and the seam to the substructure loader.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>
#include <utility>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/regular_file.h"
#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"
#include "kernel/input/substr_loader.h"

using namespace kernel::input;

namespace kernel::input {

namespace {

// The loader is created on the first call, so it exists whenever it is asked for, even during the
// start-up of other static objects. The reference lets SetSubstrTestLoader replace it in place.
SubstrTestLoader& InstalledLoader() {
  static SubstrTestLoader loader = FileOpensLoader;
  return loader;
}

}  // namespace

SubstrTestLoader SetSubstrTestLoader(SubstrTestLoader loader) {
  // Replacing an empty function keeps the installed loader callable at all times, so
  // TestLoadSubstr needs no check; calling an empty std::function would throw.
  if (!loader) loader = FileOpensLoader;
  // The previous loader goes back to the caller, who can install it again later.
  return std::exchange(InstalledLoader(), std::move(loader));
}

bool TestLoadSubstr(const STRING_TG& path, int8_t& kind, int32_t number, int32_t offset) {
  return InstalledLoader()(path, kind, number, offset);
}

bool FileOpensLoader(const STRING_TG& path, int8_t& /*kind*/, int32_t /*number*/, int32_t /*offset*/) {
  // A regular file only: a FIFO would block the run, a folder or a device reads as nothing sensible.
  if (kernel::IsRegularFile(path.Text())) return true;
  return Fail({"Couldn't open ", path, " !\n"});
}

}  // namespace kernel::input

namespace {

// First of two sizing steps: this one sets up the rows, and SizeRow then gives each row its own
// length. SizeRow needs row i to exist already.
template <class T>
void SizeRows(VEK_2D<T>& v, int32_t n) {
  v.ReAlloc(KPOS, n);
  v.X1Used() = n;
}

template <class T>
void SizeRow(VEK_2D<T>& v, int32_t i, int32_t k) {
  v.ReAlloc(KPOS, i, k);
  v.X2Used(KPOS, i) = k;
}

// The record keeps the path even when the file does not open now (the loader
// then decides), so that it never holds a stale path of an earlier read.
void SetPath(DIR_ENTRY_TG& entry, STRING_TG& path) {
  if (entry.Init(path)) return;
  entry.path = path;
  // Takes the part after the last slash as the name: "lib/ring.mol" gives "ring.mol", and a path
  // without a slash is its own name. The caller has already turned backslashes into slashes.
  const char* slash = std::strrchr(path.Text(), '/');
  entry.name = slash != nullptr ? slash + 1 : path.Text();
  // Clearing both flags keeps absolute and relative forms of an earlier path from being taken for
  // forms of this one.
  entry.abs_fl = false;
  entry.rel_fl = false;
}

}  // namespace

bool Lese_SUBSTR_LIST(std::istream& in, INPUTFILE40& r) {
  if (!ReadKeyword(in, "WITH_SUBSTR_LIST")) return Fail({"Couldn't\tread the keyword 'WITH_SUBSTR_LIST' !\n"});
  const int yes = ReadYesNo(in);
  if (yes < 0) return Fail({"Couldn't\tread WITH_SUBSTR_LIST !\n"});
  // "No" ends the section at once; CLOSED_SUBSTRUCTURES and the lists are neither expected in the
  // stream nor changed in the record.
  if (yes == 0) {
    r.with_substr_list = false;
    return true;
  }
  if (!ReadKeyword(in, "CLOSED_SUBSTRUCTURES")) return Fail({"Couldn't read the keyword 'CLOSED_SUBSTRUCTURES' !\n"});
  const int closed = ReadYesNo(in);
  if (closed < 0) return Fail({"Couldn't read  CLOSED_SUBSTRUCTURES!\n"});
  r.closed_substructures = closed == 1;
  r.with_substr_list = true;
  if (!ReadKeyword(in, "SUBSTR_LIST")) return Fail({"Couldn't read the keyword 'SUBSTR_LIST' !\n"});
  int32_t n = 0;
  if (!ReadCount(in, 1, n)) return Fail({"Couldn't read substr_files.X1Used() !\n"});
  r.substr_files.ReAlloc(KPOS, n);
  r.substr_files.X1Used() = n;
  // These tables share the shape of substr_files: (i, j) is file j of group i in each of them,
  // while min_aus_zeile and max_aus_zeile hold one value per group.
  SizeRows(r.is_makro, n);
  SizeRows(r.substr_min, n);
  SizeRows(r.substr_max, n);
  SizeRows(r.substr_test_abst, n);
  r.min_aus_zeile.ReAlloc(KPOS, n);
  r.min_aus_zeile.x1_used = n;
  r.max_aus_zeile.ReAlloc(KPOS, n);
  r.max_aus_zeile.x1_used = n;

  for (int32_t i = 1; i <= n; ++i) {
    int32_t k = 0;
    if (!ReadCount(in, 1, k)) return Fail({"Couldn't\tread substr_files.X2Used(", i, ") !\n"});
    r.substr_files.ReAlloc(KPOS, i, k);
    r.substr_files.X2Used(KPOS, i) = k;
    SizeRow(r.is_makro, i, k);
    SizeRow(r.substr_min, i, k);
    SizeRow(r.substr_max, i, k);
    SizeRow(r.substr_test_abst, i, k);
    for (int32_t j = 1; j <= k; ++j) {
      STRING_TG path;
      if (!path.ReadString(in) || !path.ok || path.Length() == 0)
        return Fail({"Couldn't read\tsubstr_files(", i, ",", j, ") !\n"});
      // Must come before SetPath, which looks for '/' when it cuts out the file name.
      path.Replace('\\', '/');
      DIR_ENTRY_TG& entry = r.substr_files(KPOS, i, j);
      SetPath(entry, path);
      // Set anew for each file, since the loader may overwrite it with the kind it found. That
      // answer is not kept.
      int8_t kind = kSubstrKindAny;
      // Asks for the first structure of the file and lets the loader locate it. The loader reports
      // its own failures, so no message is added.
      if (!TestLoadSubstr(path, kind, 1, -1)) return false;

      STRING_TG letter;
      const bool letter_read = ReadWord(in, letter);
      if (!letter_read || (letter != "S" && letter != "M"))
        return Fail({"Couldn't read\tis_makro(", i, ",", j, ") !\n"});
      r.is_makro(KPOS, i, j) = letter == "M" ? 1 : 0;
      int32_t& lowest = r.substr_min(KPOS, i, j);
      if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't read\tsubstr_min(", i, ",", j, ") !\n"});
      if (!ReadInto(in, lowest, r.substr_max(KPOS, i, j)))
        return Fail({"Couldn't read substr_max(", i, ",", j, ") !\n"});

      // One file twice in a group would be counted twice.
      entry.MakeAbs();
      // Only earlier files of the same group are compared, so each pair is checked once and a file
      // may stand again in another group. Absolute forms are used so that a relative and an
      // absolute spelling of one path are found equal.
      for (int32_t e = 1; e < j; ++e) {
        DIR_ENTRY_TG& earlier = r.substr_files(KPOS, i, e);
        earlier.MakeAbs();
        if (earlier.GetAbs() == entry.GetAbs())
          return Fail({"substr_files(", i, ",", e, ") == substr_files(", i, ",", j, ") isn't allowed !\n"});
      }
      if (!ReadInto(in, 1, r.substr_test_abst(KPOS, i, j)))
        return Fail({"Couldn't read\tsubstr_test_abst(", i, ",", j, ") !\n"});
    }
    // The bounds of the whole group follow after its last file.
    int16_t& lowest = r.min_aus_zeile(KPOS, i);
    if (!ReadInto(in, 0, lowest)) return Fail({"Couldn't read min_aus_zeile(", i, ") !\n"});
    if (!ReadInto(in, lowest, r.max_aus_zeile(KPOS, i))) return Fail({"Couldn't read max_aus_zeile(", i, ") !\n"});
  }
  return true;
}

namespace kernel::input {

namespace {

// The form the writer puts into the file.
const STRING_TG& WrittenPath(const INPUTFILE40& r, const DIR_ENTRY_TG& e) {
  // The relative form is used only when it is both wanted and available; otherwise the absolute
  // one is, so PrepareSubstrPaths must have made the chosen form first.
  return !r.absolute_paths && e.rel_fl ? e.rel : e.abs;
}

}  // namespace

// Has to run before WriteSubstrList, which gets a constant record and cannot make the paths
// itself. It also refuses paths the file format cannot hold, before anything of the list is
// written.
bool PrepareSubstrPaths(INPUTFILE40& r) {
  if (!r.with_substr_list) return true;
  for (int32_t i = 1; i <= r.substr_files.X1Used(); ++i) {
    for (int32_t j = 1; j <= r.substr_files.X2Used(KPOS, i); ++j) {
      DIR_ENTRY_TG& e = r.substr_files(KPOS, i, j);
      if (r.absolute_paths) {
        e.MakeAbs();
      } else if (!e.MakeRel()) {
        // Without a readable working folder there is no relative path.
        e.rel_fl = false;
        if (!e.abs_fl) e.MakeAbs();
      }
      // The writer puts paths between quotation marks, so one inside the path would end it too
      // early. The form that will be written is tested, because a folder name added to it may
      // contain the mark.
      if (std::strchr(WrittenPath(r, e).Text(), '"') != nullptr) {
        STRING_TG message("INPUTFILE40::SchreibeFile: Pfad mit '\"' nicht schreibbar: ");
        message += e.path;
        message += "\n";
        AppendErrorFile(message.Text());
        return false;
      }
    }
  }
  return true;
}

void WriteSubstrList(LineWriter& w, const INPUTFILE40& r) {
  w.Switch("WITH_SUBSTR_LIST", r.with_substr_list);
  if (!r.with_substr_list) return;
  w.Switch("CLOSED_SUBSTRUCTURES", r.closed_substructures);
  const int32_t n = r.substr_files.X1Used();
  w.Key("SUBSTR_LIST").Num(n).End();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = r.substr_files.X2Used(KPOS, i);
    w.Blanks(5).Num(k).Text("\t");
    for (int32_t j = 1; j <= k; ++j) {
      w.Text("\"").Text(WrittenPath(r, r.substr_files(KPOS, i, j))).Text("\"").Blanks(2);
      // Any value other than 0 is written as M; the reader turns the letters back into 1 and 0.
      w.Text(r.is_makro(KPOS, i, j) != 0 ? "M  " : "S  ").Num(r.substr_min(KPOS, i, j)).Blanks(2);
      w.Num(r.substr_max(KPOS, i, j)).Blanks(2).Num(r.substr_test_abst(KPOS, i, j)).Text("\t").Blanks(2);
    }
    w.Num(r.min_aus_zeile(KPOS, i)).Blanks(2).Num(r.max_aus_zeile(KPOS, i)).End();
  }
}

}  // namespace kernel::input
