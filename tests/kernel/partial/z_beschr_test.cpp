#include "kernel/partial/z_beschr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Atoms: 1 C (capacity 3, 1 H), 2 C (capacity 2, 2 H), 3 N+ (capacity 3, 1 H),
// 4 C radical (capacity 3, 0 H), 5 like atom 1.
void Fill(Z_BESCHR& z) {
  z.Init(5);
  const char* names[] = {"C", "C", "N", "C", "C"};
  const int charges[] = {0, 0, 1, 0, 0};
  const int capacities[] = {3, 2, 3, 3, 3};
  const int hydrogens[] = {1, 2, 1, 0, 1};
  for (int i = 1; i <= 5; ++i) {
    z.names(KPOS, i) = names[i - 1];
    z.charges(KPOS, i) = static_cast<int8_t>(charges[i - 1]);
    z.capacities(KPOS, i) = static_cast<uint8_t>(capacities[i - 1]);
    z.hydrogens(KPOS, i) = static_cast<uint8_t>(hydrogens[i - 1]);
  }
  z.radicals.Set(KPOS, 4);
}

ATOMTYP Type(const char* name, int charge, int radical, int valence) {
  ATOMTYP t;
  t.name = name;
  t.charge = static_cast<int8_t>(charge);
  t.radical = static_cast<int8_t>(radical);
  t.valence = static_cast<int8_t>(valence);
  return t;
}

ATOMTYP_H TypeH(const char* name, int charge, int radical, int valence, int h) {
  ATOMTYP_H t;
  static_cast<ATOMTYP&>(t) = Type(name, charge, radical, valence);
  t.h_count = h;
  return t;
}

TEST(ZBeschr, InitSizesEveryMember) {
  Z_BESCHR z;
  z.Init(7);
  EXPECT_TRUE(z.ok);
  EXPECT_EQ(z.atomCount, 7);
  EXPECT_EQ(z.names.x1_dim, 7);
  EXPECT_EQ(z.charges.x1_dim, 7);
  EXPECT_EQ(z.radicals.Dim(), 7);
  EXPECT_EQ(z.capacities.x1_dim, 7);
  EXPECT_EQ(z.hydrogens.x1_dim, 7);
  z.radicals.Set(KPOS, 7);
  z.Init(3);  // a larger member is released first, so nothing of atom 7 stays
  EXPECT_EQ(z.names.x1_dim, 3);
  EXPECT_EQ(z.radicals.Dim(), 3);
  EXPECT_EQ(z.hydrogens.x1_dim, 3);
  z.Init(9);
  EXPECT_FALSE(z.radicals(KPOS, 7));
}

TEST(ZBeschr, IsEqualComparesAllFiveFields) {
  Z_BESCHR z;
  Fill(z);
  EXPECT_TRUE(z.IsEqual(1, 5));
  EXPECT_TRUE(z.IsEqual(2, 2));
  EXPECT_FALSE(z.IsEqual(1, 2));  // capacity and hydrogens
  EXPECT_FALSE(z.IsEqual(1, 3));  // name and charge
  EXPECT_FALSE(z.IsEqual(1, 4));  // radical and hydrogens
  z.hydrogens(KPOS, 4) = 1;
  EXPECT_FALSE(z.IsEqual(1, 4));  // the radical bit alone
  z.radicals.Reset(KPOS, 4);
  EXPECT_TRUE(z.IsEqual(1, 4));
}

TEST(ZBeschr, AtomtypKompTable) {
  Z_BESCHR z;
  Fill(z);
  struct Case {
    int atom;
    ATOMTYP type;
    bool fits;
  };
  const Case cases[] = {
      {1, Type("C", 0, 0, 4), true},   // capacity 3 + 1 H = valence 4
      {2, Type("C", 0, 0, 4), true},   // 2 + 2
      {1, Type("C", 0, 0, 3), false},  // the valence counts the hydrogens
      {1, Type("N", 0, 0, 4), false},
      {3, Type("N", 1, 0, 4), true},
      {3, Type("N", 0, 0, 4), false},  // charge
      {4, Type("C", 0, 0, 3), false},  // radical atom, type without
      {4, Type("C", 0, 1, 3), true},
      {4, Type("C", 0, 5, 3), true},   // any non-zero radical flag
      {1, Type("C", 0, 1, 4), false},
      {1, Type("A", 2, 1, 9), true},   // "A" fits every atom, whatever else
      {4, Type("A", -3, 0, 1), true},
      {1, Type("c", 0, 0, 4), false},  // names compare exactly
  };
  for (const Case& c : cases)
    EXPECT_EQ(z.AtomtypKomp(c.atom, c.type), c.fits) << c.atom << " " << c.type.name.Text() << " " << int{c.type.valence};
}

TEST(ZBeschr, AtomKompAlsoComparesTheHydrogens) {
  Z_BESCHR z;
  Fill(z);
  EXPECT_TRUE(z.AtomKomp(1, TypeH("C", 0, 0, 4, 1)));
  EXPECT_FALSE(z.AtomKomp(1, TypeH("C", 0, 0, 4, 2)));
  EXPECT_TRUE(z.AtomKomp(2, TypeH("C", 0, 0, 4, 2)));
  EXPECT_FALSE(z.AtomKomp(3, TypeH("N", 0, 0, 4, 1)));
  EXPECT_TRUE(z.AtomKomp(3, TypeH("N", 1, 0, 4, 1)));
  EXPECT_FALSE(z.AtomKomp(4, TypeH("C", 0, 0, 3, 0)));
  EXPECT_TRUE(z.AtomKomp(4, TypeH("C", 0, 1, 3, 0)));
  EXPECT_TRUE(z.AtomKomp(2, TypeH("A", 0, 0, 1, 7)));
}

}  // namespace
