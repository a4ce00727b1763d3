/*
 * Fills tables whose row 0 is a placeholder, so that one row number selects matching entries
 * across the deriv tables or the loss tables. After init, net_change and group_formula copy a row
 * and do their arithmetic on the copy, leaving the tables unchanged.
 */
#include "spectra/manipulations.h"

#include <string>

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"

namespace {
// Row i of a table; a row outside it is reported and gives an empty formula.
const EmpForm& Row(const std::vector<EmpForm>& rows, int i) {
  static const EmpForm kNone;
  if (i < 1 || static_cast<size_t>(i) >= rows.size()) {
    FatalError("array index " + std::to_string(i) + " out of range (manipulations)");
    return kNone;
  }
  return rows[static_cast<size_t>(i)];
}
}  // namespace

void manipulations::init(atomtab& t) {
  table = &t;
  derivName = {"", "None", "TBS", "TMS"};
  countText = {"", "1", "2", "3", "4"};
  derivRules = {{}, {}, {"#O+#N+#S>=#Si", "#P>=1=>#O>=3"}, {"#O+#N+#S>=#Si", "#P>=1=>#O>=3"}};
  lossName = {"", "None", "Butyl", "Methyl"};
  derivGroup = {EmpForm(), EmpForm(t), EmpForm(t, "C6H15Si1"), EmpForm(t, "C3H9Si1")};
  derivLimit = {EmpForm(), EmpForm(t, 255), EmpForm(t, 255), EmpForm(t, 255)};
  for (int row = 2; row <= 3; ++row) {
    EmpForm& limit = derivLimit[static_cast<size_t>(row)];
    limit.CountOf("Si") = 1;
    for (const char* halogen : {"I", "F", "Cl", "Br"}) limit.CountOf(halogen) = 0;
  }
  derivSite = {EmpForm(), EmpForm(t), EmpForm(t, "C6H14Si1"), EmpForm(t, "C3H8Si1")};
  lossGroup = {EmpForm(), EmpForm(t), EmpForm(t, "C4H9"), EmpForm(t, "C1H3")};
}

EmpForm manipulations::net_change(int deriv, int number, int loss) const {
  EmpForm f = Row(derivGroup, deriv);
  f *= static_cast<unsigned>(number);
  // Two TMS groups with the methyl loss give C6H18Si2 less C1H3, so C5H15Si2.
  f -= Row(lossGroup, loss);
  return f;
}

EmpForm manipulations::group_formula(int deriv, int number) const {
  EmpForm f = Row(derivLimit, deriv);
  f *= static_cast<unsigned>(number);
  // Cut after multiplying: for two groups an element at 255 reaches 510 and returns to 255, while
  // Si rises from 1 to 2. MinWith also computes the mass.
  if (table != nullptr) f.MinWith(EmpForm(*table, 255));
  return f;
}
