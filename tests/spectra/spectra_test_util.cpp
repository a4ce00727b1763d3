/*
 * Builds TranSpec records in memory and turns them into text, so that tests can compare what was
 * written with what was read. Spectrum makes the basic record through SetPeaks, AddFormula and
 * AddCarbonylTable add sections to it, and FullRecord combines them with the remaining fields.
 * Describe prints a record for comparison, while Write goes through the stream operator. The
 * arrays count from KPOS 1 and keep their used length apart from their allocation, so it has to be
 * set by hand after filling; Describe loops up to it.
 */
#include "spectra_test_util.h"

#include <cstdio>

namespace spectra_testing {

TranSpec Spectrum(uint32_t ident, std::initializer_list<std::pair<int, float>> peaks) {
  VEK_1D<int32_t> m;
  VEK_1D<float> in;
  const int n = static_cast<int>(peaks.size());
  // An empty list still allocates one slot, and the used length below then stays 0.
  m.ReAlloc(KPOS, n > 0 ? n : 1);
  in.ReAlloc(KPOS, n > 0 ? n : 1);
  int i = 0;
  for (const auto& [mass, intensity] : peaks) {
    ++i;
    m(KPOS, i) = mass;
    in(KPOS, i) = intensity;
  }
  m.x1_used = in.x1_used = n;
  TranSpec t;
  // The result of SetPeaks is not passed on; a caller who needs it looks at the validity of the
  // record.
  t.SetPeaks(ident, m, in, 1, static_cast<uint32_t>(n));
  return t;
}

// Replaces the formula of the record. Symbol and count belong together by index and keep the order
// given, which is also the order Describe prints.
void AddFormula(TranSpec& t, std::initializer_list<std::pair<const char*, uint32_t>> entries) {
  const int n = static_cast<int>(entries.size());
  t.formulaSymbols.ReAlloc(KPOS, n);
  t.formulaCounts.ReAlloc(KPOS, n);
  int i = 0;
  for (const auto& [sym, count] : entries) {
    ++i;
    t.formulaSymbols(KPOS, i) = sym;
    t.formulaCounts(KPOS, i) = count;
  }
  t.formulaSymbols.x1_used = t.formulaCounts.x1_used = n;
}

void AddCarbonylTable(TranSpec& t) {
  ConTab& c = t.conTab;
  c.atomCount = 2;
  // The braced list deduces a single pointer type, so only vectors of one element type can share
  // this loop.
  for (auto* v : {&c.column1, &c.atomMass, &c.column3, &c.x, &c.y, &c.column7}) {
    v->ReAlloc(KPOS, 2);
    v->x1_used = 2;
  }
  c.column4.ReAlloc(KPOS, 2);
  c.column4.x1_used = 2;
  c.atomMass(KPOS, 1) = 12;
  c.atomMass(KPOS, 2) = 16;
  c.x(KPOS, 1) = 100;
  c.x(KPOS, 2) = 150;
  c.y(KPOS, 1) = 200;
  c.y(KPOS, 2) = 200;
  // The outer dimension has to exist before the loop sizes the row of an atom. Rows have their own
  // lengths, because atoms may differ in their number of neighbours.
  c.neighbours.ReAlloc(KPOS, 2);
  c.multiplicities.ReAlloc(KPOS, 2);
  c.neighbours.X1Used() = c.multiplicities.X1Used() = 2;
  for (int a = 1; a <= 2; ++a) {
    c.neighbours.ReAlloc(KPOS, a, 1);
    c.multiplicities.ReAlloc(KPOS, a, 1);
    c.neighbours.X2Used(KPOS, a) = c.multiplicities.X2Used(KPOS, a) = 1;
    // 3 - a is the other atom: 2 for atom 1 and 1 for atom 2. The bond is thus entered from both
    // sides, as the file form has it.
    c.neighbours(KPOS, a, 1) = static_cast<uint32_t>(3 - a);
    c.multiplicities(KPOS, a, 1) = 2;
  }
  // Set last, once the columns and rows are filled. Without it Describe and the table's stream
  // operator leave the table out.
  c.valid = true;
}

TranSpec FullRecord() {
  // Six peaks are one more than a peak line holds, so the written record includes a continuation
  // line.
  TranSpec t = Spectrum(4711, {{29, 25.5f}, {43, 100.0f}, {45, 18.25f}, {61, 12.0f}, {70, 8.5f}, {88, 9.75f}});
  t.identText = "MS-0815";
  t.casNumber = "141-78-6";
  t.name = "ethyl acetate";
  t.molWeight = 88;
  AddFormula(t, {{"C", 4}, {"H", 8}, {"O", 2}});
  AddCarbonylTable(t);
  t.hasGcData = true;
  const float gc[6] = {12.3f, 1.25f, 0.5f, 100.0f, 2.75f, 3.0f};
  std::copy(gc, gc + 6, t.gcData);
  t.aesSymbols.ReAlloc(KPOS, 2);
  t.aesAverages.ReAlloc(KPOS, 2);
  t.aesDeviations.ReAlloc(KPOS, 2);
  t.aesSymbols(KPOS, 1) = "C";
  t.aesSymbols(KPOS, 2) = "H";
  t.aesAverages(KPOS, 1) = 40.123f;
  t.aesAverages(KPOS, 2) = 6.7f;
  t.aesDeviations(KPOS, 1) = 0.5f;
  t.aesDeviations(KPOS, 2) = 0.25f;
  t.aesSymbols.x1_used = t.aesAverages.x1_used = t.aesDeviations.x1_used = 2;
  t.derivName = "TMS";
  t.derivNumber1 = 2;
  t.derivNumber2 = 1;
  t.ionValues1.ReAlloc(KPOS, 1);
  t.ionValues2.ReAlloc(KPOS, 1);
  t.ionNumbers.ReAlloc(KPOS, 1);
  t.ionTexts.ReAlloc(KPOS, 1);
  t.ionValues1(KPOS, 1) = 43.018;
  t.ionValues2(KPOS, 1) = 100.5;
  t.ionNumbers(KPOS, 1) = 3;
  t.ionTexts(KPOS, 1) = "C2H3O+";
  t.ionValues1.x1_used = t.ionValues2.x1_used = t.ionNumbers.x1_used = t.ionTexts.x1_used = 1;
  return t;
}

// Floats are printed with two or three decimals, so records that differ by less than the rounding
// compare equal. The base peak is not printed, and a test that cares about it has to check it
// separately.
std::string Describe(TranSpec& t) {
  std::ostringstream s;
  char buf[64];
  s << "valid " << t.valid << "\nident " << t.ident << " [" << t.identText.Text() << "]\ncas [" << t.casNumber.Text()
    << "]\nname [" << t.name.Text() << "]\nmolweight " << t.molWeight << "\npeaks";
  for (int i = 1; i <= t.masses.x1_used; ++i) {
    std::snprintf(buf, sizeof buf, " %d:%.2f", t.masses(KPOS, i), static_cast<double>(t.intensities(KPOS, i)));
    s << buf;
  }
  s << "\ngc " << t.hasGcData;
  if (t.hasGcData)
    for (float v : t.gcData) {
      std::snprintf(buf, sizeof buf, " %.2f", static_cast<double>(v));
      s << buf;
    }
  s << "\naes";
  for (int i = 1; i <= t.aesSymbols.x1_used; ++i) {
    std::snprintf(buf, sizeof buf, ":%.3f:%.3f", static_cast<double>(t.aesAverages(KPOS, i)),
                  static_cast<double>(t.aesDeviations(KPOS, i)));
    s << ' ' << t.aesSymbols(KPOS, i).Text() << buf;
  }
  s << "\nderiv [" << t.derivName.Text() << "]";
  // The two numbers appear only with a name, so a difference in them goes unseen when the name is
  // empty.
  if (t.derivName.Length() > 0) s << ' ' << t.derivNumber1 << ' ' << t.derivNumber2;
  s << "\nions";
  for (int i = 1; i <= t.ionValues1.x1_used; ++i) {
    std::snprintf(buf, sizeof buf, " %.3f/%.3f/", t.ionValues1(KPOS, i), t.ionValues2(KPOS, i));
    s << buf << t.ionNumbers(KPOS, i) << '/' << t.ionTexts(KPOS, i).Text();
  }
  s << "\nformula";
  for (int i = 1; i <= t.formulaSymbols.x1_used; ++i)
    s << ' ' << t.formulaSymbols(KPOS, i).Text() << t.formulaCounts(KPOS, i);
  // A valid table without atoms prints 0 just like an invalid one, so the two compare equal.
  s << "\ncontab " << (t.conTab.valid && t.conTab.atomCount > 0);
  if (t.conTab.valid) {
    ConTab& c = t.conTab;
    for (int a = 1; a <= static_cast<int>(c.atomCount); ++a) {
      s << " [" << c.column1(KPOS, a) << ',' << c.atomMass(KPOS, a) << ',' << c.column3(KPOS, a) << ','
        << c.column4(KPOS, a) << ',' << c.x(KPOS, a) << ',' << c.y(KPOS, a) << ',' << c.column7(KPOS, a) << ':';
      // Neighbour and multiplicity are printed as a pair: the carbon of the carbonyl table ends in
      // ": 2/2]".
      for (int j = 1; j <= c.neighbours.X2Used(KPOS, a); ++j)
        s << ' ' << c.neighbours(KPOS, a, j) << '/' << c.multiplicities(KPOS, a, j);
      s << ']';
    }
  }
  s << '\n';
  return s.str();
}

// An invalid record gives an empty string here, and the stream operator logs it.
std::string Write(TranSpec& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

}  // namespace spectra_testing
