// The layout over 500 drug-like and natural-product molecules read by RDKit
// (tools/fixtures/gen_layout_molecules.py); tools/layout_quality.py prints the
// same measures beside RDKit's own depictions.
#include <gtest/gtest.h>

#include <cmath>

#include "layout_fixture.h"

namespace {

TEST(LayoutQuality, EveryMoleculeIsLaidOutFiniteUncrowdedAndWithEvenBonds) {
  const auto& molecules = layout_test::QualityMolecules();
  ASSERT_EQ(molecules.size(), 500u);
  size_t bonds = 0;
  size_t even = 0;
  for (const layout_test::FixtureMolecule& m : molecules) {
    const layout::PlainGraph g = m.Graph();
    layout::LayoutPoints p;
    ASSERT_EQ(layout::LayoutGraph(g, p), layout::kLayoutStored) << m.name;
    for (size_t i = 0; i < p.x.size(); ++i) {
      ASSERT_TRUE(std::isfinite(p.x[i]) && std::isfinite(p.y[i])) << m.name << " point " << i;
    }
    for (uint32_t a = 0; a < m.n; ++a) {
      for (uint32_t b = a + 1; b < m.n; ++b) {
        EXPECT_GE(layout_test::Distance(p, a, b), 0.3) << m.name << ": atoms " << a << " and " << b;
      }
    }
    for (const auto& [a, b] : m.bonds) {
      const double len = layout_test::Distance(p, a, b);
      even += (len >= 0.8 && len <= 1.25) ? 1 : 0;
      ++bonds;
    }
    // The same graph laid out again gives the same coordinates, bit for bit.
    layout::LayoutPoints again;
    ASSERT_EQ(layout::LayoutGraph(g, again), layout::kLayoutStored);
    EXPECT_EQ(p.x, again.x) << m.name;
    EXPECT_EQ(p.y, again.y) << m.name;
  }
  EXPECT_GE(static_cast<double>(even), 0.95 * static_cast<double>(bonds)) << even << " of " << bonds;
}

}  // namespace
