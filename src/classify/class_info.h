// Class information: what a class of compounds, recognised by one or more classifiers, implies for the
// structure when the answer is yes or no — element count ranges, a double-bond-equivalent range and
// groups of substructures. Records are read from class-information files (".mci").
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ClassErg;
class EmpForm;

class ClassInfo {
 public:
  // Stands for "no upper bound"; written "inf" in a file.
  static constexpr uint32_t kInf = 10000000;

  ClassInfo() = default;
  ClassInfo(const ClassInfo& o) { *this = o; }
  ClassInfo& operator=(const ClassInfo& o);

  // All on the first name, byte-wise.
  bool operator<(const ClassInfo& o) const { return FirstName() < o.FirstName(); }
  bool operator<=(const ClassInfo& o) const { return FirstName() <= o.FirstName(); }
  bool operator==(const ClassInfo& o) const { return FirstName() == o.FirstName(); }
  bool operator!=(const ClassInfo& o) const { return !(*this == o); }

  bool IsValid() const { return valid; }
  bool HasName(const ClassErg& r) const;
  bool NotAfter(const ClassErg& r) const;
  bool HasRequiredSubstructure() const;
  bool FitsSum1(const EmpForm& f) const;
  bool FitsSum2(const EmpForm& f) const;
  bool FitsDbe1(const EmpForm& f) const;
  bool FitsDbe2(const EmpForm& f) const;
  bool FitsYes(const EmpForm& f) const { return FitsSum1(f) && FitsDbe1(f); }
  bool FitsNo(const EmpForm& f) const { return FitsSum2(f) && FitsDbe2(f); }

  // Tag readers; false when the record cannot be used.
  bool c_name(std::istream& in);
  bool c_sum(std::istream& in, int which);
  bool c_dbe(std::istream& in, int which);
  bool c_sub(std::istream& in, int which);
  bool c_end(std::istream& in);

  const std::string& FirstName() const {
    static const std::string kEmpty;
    return names.empty() ? kEmpty : names.front();
  }

  struct SubGroups {
    std::vector<std::vector<std::string>> names;  // group g - 1, substructure j - 1
    std::vector<std::vector<uint32_t>> min, max;
    std::vector<uint32_t> group_min, group_max;
    void clear() {
      names.clear();
      min.clear();
      max.clear();
      group_min.clear();
      group_max.clear();
    }
  };

  bool valid = false;
  std::vector<std::string> names;
  std::vector<std::string> sum1_elem;
  std::vector<uint32_t> sum1_min, sum1_max;
  std::vector<std::string> sum2_elem;
  std::vector<uint32_t> sum2_min, sum2_max;
  uint32_t dbe1_min = 0, dbe1_max = kInf;
  uint32_t dbe2_min = 0, dbe2_max = kInf;
  SubGroups sub1, sub2;
  bool use_sum1 = false;
  bool use_sum2 = false;
  bool use_sub1 = false;
  bool use_sub2 = false;
};

// "inf" gives kInf; other text is read as a leading decimal integer (0 when there is none).
uint32_t TokenToCount(std::string_view token);

std::istream& operator>>(std::istream& in, ClassInfo& c);

// Inserts a copy of `c` before the first record that it is not after.
void InsertSorted(std::vector<ClassInfo>& list, const ClassInfo& c);
// Reads every valid record of a class-information stream into `list` (kept sorted by first name).
void ReadClassInfoStream(std::istream& in, std::vector<ClassInfo>& list);
// The same for a file; false when it cannot be opened.
bool ReadClassInfoFile(const std::string& path, std::vector<ClassInfo>& list);
