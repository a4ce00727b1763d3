/*
 * Checks ring perception and atom weights by driving a layout run one step at a time. Ring
 * closures are found first, then one of two ring finders runs, then ring membership is counted;
 * each step builds on what the one before left in the run. The rings are judged independently of
 * the finder: each must be a closed walk over bonds of the fixture, and elimination over their
 * bond sets gives the number of independent rings, which is compared with the fixture's cycle
 * basis. Small built graphs pin down the exact cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "layout_fixture.h"

namespace {

using layout::Ring;
using layout_test::FixtureMolecule;
using layout_test::SteppedRun;

// Rank over GF(2) of the rings' bond sets: how many independent rings they span.
uint32_t CycleSpaceRank(const std::vector<std::vector<uint32_t>>& rows, uint32_t columns) {
  // Rounds up, so 64 bonds take one word and 65 take two.
  const size_t words = (columns + 63) / 64;
  std::vector<std::vector<uint64_t>> m;
  for (const auto& r : rows) {
    std::vector<uint64_t> bits(words, 0);
    // XOR makes a bond listed twice in a row cancel, as addition over GF(2) requires.
    for (const uint32_t c : r) bits[c / 64] ^= 1ull << (c % 64);
    m.push_back(bits);
  }
  // Rows before rank are finished pivots. In naphthalene the two six-rings share one bond, so
  // their sum is the ten-bond outline; if all three rings were given, the third row would become
  // zero and the rank stay 2.
  uint32_t rank = 0;
  for (uint32_t col = 0; col < columns && rank < m.size(); ++col) {
    size_t pivot = rank;
    while (pivot < m.size() && !((m[pivot][col / 64] >> (col % 64)) & 1)) ++pivot;
    // No remaining row has this bond, so the column adds nothing and rank stays put.
    if (pivot == m.size()) continue;
    std::swap(m[pivot], m[rank]);
    // Clears the column from every other row, so a later pivot search cannot count the same bond
    // again.
    for (size_t r = 0; r < m.size(); ++r) {
      if (r != rank && ((m[r][col / 64] >> (col % 64)) & 1)) {
        for (size_t w = 0; w < words; ++w) m[r][w] ^= m[rank][w];
      }
    }
    ++rank;
  }
  return rank;
}

struct RingCheck {
  bool valid = true;
  uint32_t rank = 0;
  std::set<uint32_t> ring_atoms;
};

// Every ring a simple cycle of real bonds; the rank of all of them.
RingCheck CheckRings(const FixtureMolecule& m, const layout::LayoutRun& run) {
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> bond_index;
  for (uint32_t i = 0; i < m.bonds.size(); ++i) {
    // The smaller atom goes first in the key, so a bond is found whichever way a ring walks it.
    bond_index[{std::min(m.bonds[i].first, m.bonds[i].second), std::max(m.bonds[i].first, m.bonds[i].second)}] = i;
  }
  RingCheck out;
  std::vector<std::vector<uint32_t>> rows;
  for (uint32_t r = 0; r < run.ring_count(); ++r) {
    const Ring* ring = run.ring_array()[r];
    std::set<uint32_t> distinct(ring->atoms, ring->atoms + ring->size);
    // A repeated atom makes the set smaller than the ring, which exposes a walk that crosses
    // itself.
    if (ring->size < 3 || distinct.size() != ring->size) out.valid = false;
    std::vector<uint32_t> row;
    for (uint32_t p = 0; p < ring->size; ++p) {
      const uint32_t a = ring->atoms[p];
      // The modulo joins the last atom back to the first, so the closing bond is checked too.
      const uint32_t b = ring->atoms[(p + 1) % ring->size];
      const auto it = bond_index.find({std::min(a, b), std::max(a, b)});
      if (it == bond_index.end()) {
        out.valid = false;
      } else {
        row.push_back(it->second);
      }
      out.ring_atoms.insert(a);
      // The ring's bit set must agree with its atom list.
      if (!layout::bit_test(ring->set, a)) out.valid = false;
    }
    rows.push_back(row);
  }
  out.rank = CycleSpaceRank(rows, static_cast<uint32_t>(m.bonds.size()));
  return out;
}

// Connected molecules only: the run sees the component of atom 0.
bool Connected(const FixtureMolecule& m) {
  std::vector<uint32_t> parent(m.n);
  for (uint32_t i = 0; i < m.n; ++i) parent[i] = i;
  // Follows parents to the root and shortens the path on the way, so long chains stay cheap.
  const auto find = [&](uint32_t a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  // Each bond that joins two separate parts lowers the count by one; a bond inside a part, as in a
  // ring, leaves it alone. A molecule with no atoms gives 0 and so counts as not connected.
  uint32_t parts = m.n;
  for (const auto& [a, b] : m.bonds) {
    const uint32_t ra = find(a);
    const uint32_t rb = find(b);
    if (ra != rb) {
      parent[ra] = rb;
      --parts;
    }
  }
  return parts == 1;
}

TEST(LayoutRings, ClosuresAndRingsAgreeWithRdkitAndNetworkx) {
  uint32_t checked = 0;
  uint32_t fast = 0;
  for (const FixtureMolecule& m : layout_test::QualityMolecules()) {
    if (!Connected(m)) continue;
    const layout::PlainGraph g = m.Graph();
    SteppedRun stepped(g);
    layout::LayoutRun& run = stepped.run();
    // The closure count is already there before the first step runs, and the choice of finder
    // rests on it.
    ASSERT_EQ(run.closures(), m.cycle_basis) << m.name;
    run.layout_find_ring_closures();
    if (run.fast()) {
      run.layout_find_rings_many();
    } else {
      run.layout_find_rings_few();
    }
    run.layout_count_ring_membership();
    const RingCheck check = CheckRings(m, run);
    EXPECT_TRUE(check.valid) << m.name;
    // The fast finder may leave out independent rings, so its rings are only checked for validity.
    if (!run.fast()) {
      // Every independent ring is represented and every ring atom is on one.
      EXPECT_EQ(check.rank, m.cycle_basis) << m.name;
      EXPECT_EQ(std::set<uint32_t>(m.ring_atoms.begin(), m.ring_atoms.end()), check.ring_atoms) << m.name;
      for (uint32_t i = 0; i < m.n; ++i) {
        EXPECT_EQ(run.membership()[i] != 0, check.ring_atoms.count(i) == 1) << m.name << " atom " << i;
      }
    } else {
      ++fast;
    }
    if (++checked == 200) break;
  }
  // Fails if the fixtures hold too few connected molecules, so the loop cannot pass by skipping
  // them.
  EXPECT_EQ(checked, 200u);
  EXPECT_LE(fast, 5u);
}

TEST(LayoutRings, NamedRingSystemsHaveTheirIndependentRings) {
  struct Case {
    const char* name;
    uint32_t closures;
  };
  const Case cases[] = {
      {"naphthalene", 2}, {"norbornane", 2}, {"adamantane", 3}, {"cubane", 5}, {"dodecahedrane", 11}};
  for (const Case& c : cases) {
    const FixtureMolecule& m = layout_test::Molecule(c.name);
    EXPECT_EQ(m.cycle_basis, c.closures) << c.name;
    const layout::PlainGraph g = m.Graph();
    SteppedRun stepped(g);
    EXPECT_EQ(stepped.run().closures(), c.closures) << c.name;
    stepped.run().layout_find_ring_closures();
    stepped.run().layout_find_rings_few();
    stepped.run().layout_count_ring_membership();
    const RingCheck check = CheckRings(m, stepped.run());
    EXPECT_TRUE(check.valid) << c.name;
    EXPECT_EQ(check.rank, c.closures) << c.name;
    // More rings than closures are allowed: cubane has six faces but only five independent rings.
    EXPECT_GE(stepped.run().ring_count(), c.closures) << c.name;
  }
}

TEST(LayoutRings, TreeHasNoRings) {
  const layout::PlainGraph g = layout_test::Chain(12);
  SteppedRun stepped(g);
  EXPECT_EQ(stepped.ThroughKinds(), 1);
  EXPECT_EQ(stepped.run().closures(), 0u);
  EXPECT_EQ(stepped.run().ring_count(), 0u);
  EXPECT_EQ(stepped.run().systems(), nullptr);
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(stepped.run().membership()[i], 0u);
}

TEST(LayoutRings, BenzeneRingStartsWithTheClosurePairReversed) {
  const layout::PlainGraph g = layout_test::Ring(6);
  SteppedRun stepped(g);
  stepped.ThroughKinds();
  ASSERT_EQ(stepped.run().ring_count(), 1u);
  const Ring* ring = stepped.run().ring_array()[0];
  ASSERT_EQ(ring->size, 6u);
  // Breadth first from 0 the tree reaches 1 and 5, then 2 and 4, then 3
  // from 2; atom 4 finds the closure (4, 3), and the ring starts 3, 4.
  EXPECT_EQ(ring->atoms[0], 3u);
  EXPECT_EQ(ring->atoms[1], 4u);
}

TEST(LayoutRings, FourteenClosuresSearchAllRingsFifteenTakeTheFastWay) {
  // A prism over an n-ring has 2n atoms and 3n bonds, hence 3n - 2n + 1 = n + 1 closures.
  const layout::PlainGraph g13 = layout_test::Prism(13);
  const layout::PlainGraph g14 = layout_test::Prism(14);
  SteppedRun a(g13);
  SteppedRun b(g14);
  EXPECT_EQ(a.run().closures(), 14u);
  EXPECT_FALSE(a.run().fast());
  EXPECT_EQ(b.run().closures(), 15u);
  EXPECT_TRUE(b.run().fast());
}

TEST(LayoutRings, FastFinderSkipsClosuresWhoseEndsAreOnRings) {
  const layout::PlainGraph g = layout_test::Prism(14);
  SteppedRun stepped(g);
  stepped.run().layout_find_ring_closures();
  stepped.run().layout_find_rings_many();
  stepped.run().layout_count_ring_membership();
  // Every atom of the prism is on a ring after a few closures: later ones
  // build nothing.
  EXPECT_LT(stepped.run().ring_count(), 15u);
  EXPECT_GT(stepped.run().ring_count(), 0u);
}

TEST(LayoutWeights, SymmetricAtomsWeighAlikeAndHydrogensCount) {
  const layout::PlainGraph ring = layout_test::Ring(6);
  SteppedRun stepped(ring);
  stepped.ThroughKinds();
  for (uint32_t i = 1; i < 6; ++i) {
    EXPECT_EQ(stepped.run().weights_a()[i], stepped.run().weights_a()[0]);
    EXPECT_EQ(stepped.run().weights_s()[i], stepped.run().weights_s()[0]);
  }
  // By hand: A and S both start at 2 and each pass gives 3*2 + 2 + 2 = 5
  // times as much: 2 * 5^8 after eight passes.
  EXPECT_EQ(stepped.run().weights_a()[0], 781250u);
  EXPECT_EQ(stepped.run().weights_s()[0], 781250u);
  // A ring weighs the sum of its atoms, here 4687500.
  EXPECT_EQ(stepped.run().ring_array()[0]->weight, 6u * 781250u);

  layout::PlainGraph with_h = layout_test::Chain(3, false);
  with_h.SetHydrogens(0, 3);
  SteppedRun h(with_h);
  h.ThroughKinds();
  // Atoms 0 and 2 are mirror-image ends of the chain, so only the three hydrogens can set them
  // apart.
  EXPECT_GT(h.run().weights_a()[0], h.run().weights_a()[2]);
}

}  // namespace
