/*
 * Combines a molecular formula with the substructure groups chosen by classification into one
 * generator input record. Transform first lays out the groups with InitSubstr, then sets the
 * formula with InitSumfor, and finally writes the text unless no_write is set. The steps share
 * `input` and `ok`, and the first one that fails ends the work. InitSumfor saves two switches
 * around input.Init, so the substructure list chosen by the first step stays switched on.
 */
#include "handover/vedra_transformer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "classify/class_info.h"
#include "handover/formula_input.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/empform.h"

namespace {

// The groups a record contributes: SUB1 or SUB2 when exactly one of them is switched on.
const ClassInfo::SubGroups* ChosenGroups(const ClassInfo& info) {
  // A record with both parts switched on is passed over just like one with neither.
  if (info.use_sub1 && !info.use_sub2) return &info.sub1;
  if (info.use_sub2 && !info.use_sub1) return &info.sub2;
  return nullptr;
}

// A name is a file in the substructure folder, never a way out of it.
bool SafeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Clamps before the cast: 4294967295 becomes 10000000, where a plain cast would give -1.
int32_t Bound32(uint32_t v) {
  return static_cast<int32_t>(std::min<uint32_t>(v, VedraTransformer::kNoBound));
}

// The input record keeps group bounds in 16 bits; a group never has more members than that, so the
// largest value bounds nothing, as the class information's 10000000 meant.
int16_t Bound16(uint32_t v) {
  // The clamp turns 10000000 into 32767; a small bound such as 3 passes unchanged.
  return static_cast<int16_t>(std::min<uint32_t>(v, static_cast<uint32_t>(std::numeric_limits<int16_t>::max())));
}

template <class T>
bool SizeRows(T& table, int32_t rows) {
  table.ReAlloc(KPOS, rows);
  table.X1Used() = rows;
  return table.ok;
}

// Sets the length of one row, which must already exist through SizeRows. Rows may differ in
// length, as groups differ in their number of members.
template <class T>
bool SizeRow(T& table, int32_t row, int32_t n) {
  table.ReAlloc(KPOS, row, n);
  table.X2Used(KPOS, row) = n;
  return table.ok;
}

}  // namespace

VedraTransformer::VedraTransformer() {
  input.absolute_paths = true;
  input.filter_aromatic_doublettes = true;
}

bool VedraTransformer::TransformForGenerator(const EmpForm& formula, const std::vector<ClassInfo>& infos) {
  // The flag stays set on this object, so a later Transform writes no text either.
  no_write = true;
  std::ostringstream unused;
  return Transform(formula, infos, unused);
}

bool VedraTransformer::Transform(const EmpForm& formula, const std::vector<ClassInfo>& infos, std::ostream& out) {
  ok = true;
  if (!InitSubstr(infos)) {
    ms_paths.LogError(KPOS, "vedra: cannot init Substr");
    ok = false;
    return false;
  }
  if (!InitSumfor(formula)) {
    ms_paths.LogError(KPOS, "vedra: cannot init Sumfor (1)");
    ok = false;
    return false;
  }
  if (!no_write) {
    out << input;
    // A record the writer refused (it then wrote nothing) is no generator input.
    if (!input.schreibe_ok) {
      ms_paths.LogError(KPOS, "vedra: cannot write the generator input");
      ok = false;
    }
  }
  return ok;
}

bool VedraTransformer::InitSubstr(const std::vector<ClassInfo>& infos) {
  // Counts the groups of all chosen records first, so that the tables get their rows once. The
  // filling loop below must choose records by the same rule, or j would not end at this count.
  int32_t count = 0;
  for (const ClassInfo& info : infos)
    if (const ClassInfo::SubGroups* g = ChosenGroups(info)) count += static_cast<int32_t>(g->names.size());
  // No chosen group is a valid outcome: the list is switched off and the record carries the
  // formula alone.
  if (count == 0) {
    input.with_substr_list = false;
    ok = true;
    return true;
  }
  input.with_substr_list = true;
  if (!SizeRows(input.substr_files, count) || !SizeRows(input.is_makro, count) ||
      !SizeRows(input.substr_min, count) || !SizeRows(input.substr_max, count) ||
      !SizeRows(input.substr_test_abst, count)) {
    ok = false;
    return false;
  }
  input.min_aus_zeile.ReAlloc(KPOS, count);
  input.max_aus_zeile.ReAlloc(KPOS, count);
  if (!input.min_aus_zeile.ok || !input.max_aus_zeile.ok) {
    ok = false;
    return false;
  }
  input.min_aus_zeile.x1_used = count;
  input.max_aus_zeile.x1_used = count;

  // Group number across all records. If two records contribute 2 and 3 groups, the first fills
  // rows 1 and 2 and the second rows 3 to 5.
  int32_t j = 0;
  for (const ClassInfo& info : infos) {
    const ClassInfo::SubGroups* groups = ChosenGroups(info);
    if (groups == nullptr) continue;
    for (std::size_t g = 0; g < groups->names.size(); ++g) {
      ++j;
      const std::vector<std::string>& names = groups->names[g];
      const int32_t n = static_cast<int32_t>(names.size());
      if (!SizeRow(input.substr_files, j, n) || !SizeRow(input.is_makro, j, n) || !SizeRow(input.substr_min, j, n) ||
          !SizeRow(input.substr_max, j, n) || !SizeRow(input.substr_test_abst, j, n)) {
        ok = false;
        return false;
      }
      for (int32_t k = 1; k <= n; ++k) {
        const std::string& name = names[static_cast<std::size_t>(k - 1)];
        // Checked before the name is joined to the folder, so a refused name never reaches the
        // file system.
        if (!SafeName(name)) {
          ms_paths.LogError(KPOS, "Bad Substructure name:" + name);
          ok = false;
          return false;
        }
        STRING_TG path((ms_paths.vedra_sub_dir + name + ".sub").c_str());
        const bool opens = kernel::IsRegularFile(path.Text());
        if (!opens || !input.substr_files(KPOS, j, k).Init(path)) {
          ms_paths.LogError(KPOS, std::string("Missing Substructure:") + path.Text());
          ok = false;
          return false;
        }
        const std::size_t at = static_cast<std::size_t>(k - 1);
        input.is_makro(KPOS, j, k) = 0;
        // A bound list may be shorter than the list of names. A member without an entry gets
        // minimum 0 and maximum kNoBound, so it restricts nothing.
        input.substr_min(KPOS, j, k) = at < groups->min[g].size() ? Bound32(groups->min[g][at]) : 0;
        input.substr_max(KPOS, j, k) = at < groups->max[g].size() ? Bound32(groups->max[g][at]) : kNoBound;
        input.substr_test_abst(KPOS, j, k) = kTestInterval;
      }
      input.min_aus_zeile(KPOS, j) = g < groups->group_min.size() ? Bound16(groups->group_min[g]) : 0;
      // A group without an entry gets 32767, the 16-bit form of kNoBound.
      input.max_aus_zeile(KPOS, j) = g < groups->group_max.size() ? Bound16(groups->group_max[g]) : Bound16(kNoBound);
    }
  }
  return true;
}

bool VedraTransformer::InitSumfor(const EmpForm& formula) {
  // Both switches are read before Init refills the record and put back after it.
  const bool with_substr_list = input.with_substr_list;
  const bool filter = input.filter_aromatic_doublettes;
  // Must come before the call below, which dereferences the table.
  if (formula.table == nullptr) {
    ms_paths.LogError(KPOS, "molecular formula without atom table");
    ok = false;
    return false;
  }
  ARRAY<STRING_TG> names;
  VEK_1D<int16_t> counts;
  MATRIX<ATOMTYP> types;
  const handover::FormulaParts parts = handover::BuildFormulaParts(formula, *formula.table, names, counts, types);
  if (parts != handover::FormulaParts::kOk) {
    ms_paths.LogError(KPOS, handover::FormulaPartsMessage(parts));
    ok = false;
    return false;
  }
  input.Init(names, counts, types);
  input.with_substr_list = with_substr_list;
  input.filter_aromatic_doublettes = filter;
  input.gen_method = 2;
  ok = true;
  return true;
}
