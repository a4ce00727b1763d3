// libFuzzer target: class-information files (".mci"). Every record kept must be valid, keep the list
// sorted, name no path outside the substructure folder, and copy unchanged. Built by
// tools/fuzz/build_classify.sh.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_elect.h"
#include "classify/class_info.h"
#include "kernel/foundation/ms_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ms_paths.continue_fl = true;
  // With failbit set, every insertion into cout and cerr does nothing; the bit is not cleared
  // here, so both stay silent for later inputs too.
  std::cout.setstate(std::ios::failbit);
  std::cerr.setstate(std::ios::failbit);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<ClassInfo> list;
  ReadClassInfoStream(in, list);
  std::vector<ClassErg> results;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ClassInfo& c = list[i];
    if (!c.IsValid() || c.names.empty()) __builtin_trap();
    // Only a strict descent traps, so neighbours that compare equal may follow each other.
    if (i > 0 && list[i] < list[i - 1]) __builtin_trap();
    for (const auto* s : {&c.sub1, &c.sub2}) {
      if (s->names.size() != s->min.size() || s->names.size() != s->group_min.size()) __builtin_trap();
      for (std::size_t g = 0; g < s->names.size(); ++g) {
        if (s->min[g].size() != s->names[g].size() || s->max[g].size() != s->names[g].size()) __builtin_trap();
        for (const auto& n : s->names[g])
          if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos || n.find("..") != std::string::npos)
            __builtin_trap();
      }
    }
    ClassInfo copy;
    copy = c;
    if (copy.names != c.names || copy.sub1.names != c.sub1.names) __builtin_trap();
    ClassErg r;
    r.valid = true;
    // Verdicts alternate by index: record 0 is a yes, record 1 a no, record 2 a yes. Exactly one
    // of the two flags is set.
    r.yes = i % 2 == 0;
    r.no = !r.yes;
    r.precision = 95;
    // back() needs a non-empty list, which the check at the top of the loop has ensured.
    r.name = c.names.back();
    // One result is pushed per record, in order, so results[i] belongs to list[i].
    results.push_back(r);
  }
  ClassElect e;
  e.SetParameters(90, 90, false, 3, 90);
  // Runs for an empty list as well; no outcome is compared, so only a crash or a failed check
  // inside the election shows up.
  e.Select(list, results);
  return 0;
}
