/*
 * Enumerates the stereoisomers of a record and tells from 3D points which configuration a
 * placement has. Heavy atoms and their attached hydrogens and free valences share one point
 * numbering, built first and used by the steps that follow. Local rules pick candidate centres and
 * double bonds, one bit each, and the graph's automorphisms are turned into signed permutations of
 * those bits. Configurations that such a permutation maps onto each other are merged, and what
 * remains distinct gives the isomers. The 3D check uses the same reference points, so its signs
 * compare directly with the enumerated parities.
 */
#include "moldriver3d/stereo_elements.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>
#include <string>
#include <utility>

#include "kbf/kbf_molecule.h"
#include "molgraph/canonical_labelling.h"
#include "molgraph/element_table.h"

namespace moldriver3d {

namespace {

// A double bond in a ring smaller than this keeps its configuration by the ring alone.
constexpr int kSmallestStereoRing = 8;

// The record's constitution by points.
struct Points {
  int heavy = 0;
  std::vector<int> first;              // first attached point of each heavy atom
  std::vector<std::vector<int>> next;  // neighbour points of each heavy atom
  std::vector<std::vector<int>> heavyNext;

  // Points 0 to heavy-1 are the heavy atoms; the attached points follow, grouped by their atom in
  // atom order. With 3 heavy atoms carrying 3, 2 and 1 attached points, first becomes 3, 6, 8.
  // PointOf, OnPoints and the graph in Automorphisms rely on this order.
  explicit Points(const Molecule& m) : heavy(static_cast<int>(m.atomC())) {
    first.resize(static_cast<size_t>(heavy));
    next.resize(static_cast<size_t>(heavy));
    heavyNext.resize(static_cast<size_t>(heavy));
    int p = heavy;
    for (int i = 0; i < heavy; ++i) {
      first[static_cast<size_t>(i)] = p;
      p += m.atom(i).h + m.atom(i).fv;
    }
    for (int i = 0; i < heavy; ++i) {
      for (int j = 0; j < heavy; ++j) {
        if (j != i && m.Ctab(i, j).order != 0) heavyNext[static_cast<size_t>(i)].push_back(j);
      }
      // Heavy neighbours come first in rising order, then the attached points, whose numbers are
      // higher.
      next[static_cast<size_t>(i)] = heavyNext[static_cast<size_t>(i)];
      for (int k = 0; k < m.atom(i).h + m.atom(i).fv; ++k) next[static_cast<size_t>(i)].push_back(first[static_cast<size_t>(i)] + k);
    }
  }
};

std::string TypeName(const Molecule& m, int i) { return m.TypeOfAtom(i).name(); }

// Two of the substituents of `a` (leaving out `skip`) are the same terminal group.
bool TwinSubstituents(const Molecule& m, const Points& pts, int a, int skip) {
  // Two hydrogens or two free valences on one atom are twins already, without looking at the
  // neighbours.
  if (m.atom(a).h > 1 || m.atom(a).fv > 1) return true;
  std::vector<std::pair<std::string, int>> terminals;
  for (int j : pts.heavyNext[static_cast<size_t>(a)]) {
    if (j == skip) continue;
    // Just end atoms are compared here. Larger equal groups, such as two ethyls, pass this test
    // and are found by symmetry in FindStereoIsomers. The bond order is left out of the comparison
    // because Candidates calls AllSingleBut first.
    if (pts.heavyNext[static_cast<size_t>(j)].size() == 1) {
      terminals.emplace_back(TypeName(m, j), m.atom(j).h * 256 + m.atom(j).fv);
    }
  }
  std::sort(terminals.begin(), terminals.end());
  return std::adjacent_find(terminals.begin(), terminals.end()) != terminals.end();
}

// A partner of -1 matches no atom, so for a centre the test covers the whole neighbourhood.
bool AllSingleBut(const Molecule& m, const Points& pts, int a, int partner) {
  for (int j : pts.heavyNext[static_cast<size_t>(a)]) {
    if (j != partner && m.Ctab(a, j).order != 1) return false;
  }
  return true;
}

// Atoms in the smallest ring through the bond a-b, 0 when it is in no ring.
int SmallestRing(const Points& pts, int a, int b) {
  std::vector<int> depth(static_cast<size_t>(pts.heavy), -1);
  std::vector<int> queue{a};
  depth[static_cast<size_t>(a)] = 0;
  for (size_t q = 0; q < queue.size(); ++q) {
    const int u = queue[q];
    for (int v : pts.heavyNext[static_cast<size_t>(u)]) {
      // Breadth-first search from a to b with the direct step a-b barred, so reaching b closes a
      // ring. In a six-membered ring b is reached at depth 5 and the result is 6.
      if ((u == a && v == b) || depth[static_cast<size_t>(v)] >= 0) continue;
      depth[static_cast<size_t>(v)] = depth[static_cast<size_t>(u)] + 1;
      if (v == b) return depth[static_cast<size_t>(v)] + 1;
      queue.push_back(v);
    }
  }
  return 0;
}

// Gives -1 when a has no neighbour but the partner; Candidates asks only after it has made sure
// that one exists.
int SmallestOther(const Points& pts, int a, int partner) {
  int best = -1;
  for (int p : pts.next[static_cast<size_t>(a)]) {
    if (p != partner && (best < 0 || p < best)) best = p;
  }
  return best;
}

// Centres come first, then double bonds, both by rising atom number. The position in this list is
// the element's bit number in FindStereoIsomers.
std::vector<StereoElement> Candidates(const Molecule& m, const Points& pts) {
  std::vector<StereoElement> out;
  for (int a = 0; a < pts.heavy; ++a) {
    const auto& next = pts.next[static_cast<size_t>(a)];
    if (next.size() != 4 || !AllSingleBut(m, pts, a, -1) || TwinSubstituents(m, pts, a, -1)) continue;
    StereoElement e;
    e.kind = StereoElement::kCentre;
    e.atom = a;
    std::copy(next.begin(), next.end(), e.ref);
    // Rising reference order is what lets ActOnElements read a change of handedness from the
    // inversions of the mapped points alone.
    std::sort(e.ref, e.ref + 4);
    out.push_back(e);
  }
  for (int a = 0; a < pts.heavy; ++a) {
    for (int b : pts.heavyNext[static_cast<size_t>(a)]) {
      // The bond is met from both ends; taking it from the lower atom gives it one entry, with
      // atom < other.
      if (b < a || m.Ctab(a, b).order != 2) continue;
      bool ok = true;
      for (int end : {a, b}) {
        const int partner = end == a ? b : a;
        const size_t others = pts.next[static_cast<size_t>(end)].size() - 1;
        const bool nitrogen = TypeName(m, end) == "N";
        // An end needs two further substituents, or one if it is nitrogen. Another multiple bond
        // at the end, as in cumulated double bonds, rules it out too.
        if (!AllSingleBut(m, pts, end, partner) || (others != 2 && !(others == 1 && nitrogen)) ||
            TwinSubstituents(m, pts, end, partner)) {
          ok = false;
        }
      }
      const int ring = SmallestRing(pts, a, b);
      if (!ok || (ring > 0 && ring < kSmallestStereoRing)) continue;
      StereoElement e;
      e.kind = StereoElement::kDoubleBond;
      e.atom = a;
      e.other = b;
      e.ref[0] = SmallestOther(pts, a, b);
      e.ref[1] = SmallestOther(pts, b, a);
      out.push_back(e);
    }
  }
  return out;
}

int ElementCode(const std::string& name, std::map<std::string, int>& unknown) {
  std::string symbol = name;
  // Brings the name into the table's spelling, so "CL" is looked up as "Cl".
  if (!symbol.empty()) symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
  for (size_t i = 1; i < symbol.size(); ++i) symbol[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[i])));
  const int code = symbol.empty() ? -1 : karven4::ElementTable::Instance().Code(symbol);
  if (code > 0) return code;
  // Names that are no element (free valences, "X", user atoms): noble gases, one per name.
  static const char* const kStandIns[] = {"He", "Ne", "Ar", "Kr", "Xe", "Rn"};
  const auto it = unknown.emplace(name, static_cast<int>(unknown.size())).first;
  return karven4::ElementTable::Instance().Code(kStandIns[static_cast<size_t>(it->second) % 6]);
}

// Orders other than 2 and 3 all become single here; Automorphisms compares the exact orders
// afterwards.
int BondBits(uint32_t order) {
  return order == 3 ? karven4::BondType::kTriple : order == 2 ? karven4::BondType::kDouble : karven4::BondType::kSingle;
}

// Automorphisms of the heavy-atom graph, hydrogens and free valences counted, from the graph library.
std::vector<std::vector<int>> Automorphisms(const Molecule& m, const Points& pts) {
  karven4::MolecularGraph<karven4::Atom, karven4::Bond> g;
  std::map<std::string, int> unknown;
  const int free_valence = ElementCode("FV", unknown);
  for (int i = 0; i < pts.heavy; ++i) g.AddAtom(karven4::Atom(ElementCode(TypeName(m, i), unknown), 0, 0));
  // The attached atoms are added in the order of the point numbering, so pts.first also gives
  // their index in the graph.
  for (int i = 0; i < pts.heavy; ++i) {
    for (int k = 0; k < m.atom(i).h; ++k) g.AddAtom(karven4::Atom("H", 0, 0));
    for (int k = 0; k < m.atom(i).fv; ++k) g.AddAtom(karven4::Atom(free_valence, 0, 0));
  }
  for (int i = 0; i < pts.heavy; ++i) {
    for (int j : pts.heavyNext[static_cast<size_t>(i)]) {
      if (j > i) g.AddBond(i, j, karven4::Bond(BondBits(m.Ctab(i, j).order)));
    }
    const int attached = m.atom(i).h + m.atom(i).fv;
    for (int k = 0; k < attached; ++k) g.AddBond(i, pts.first[static_cast<size_t>(i)] + k, karven4::Bond(karven4::BondType::kSingle));
  }
  karven4::CanonicalLabeller labeller;
  labeller.Compute(g);
  // Generators are enough, since the union-find in FindStereoIsomers joins whatever their products
  // would join.
  std::vector<std::vector<int>> out;
  karven4::PermutationGroup& group = labeller.AutomorphismGroup();
  for (int level = 0; level < group.LevelCount(); ++level) {
    const karven4::PermutationList& list = group.Level(level);
    for (int s = 0; s < list.Size(); ++s) {
      const karven4::Permutation& p = list.At(s);
      if (p.Size() < pts.heavy) continue;
      std::vector<int> sigma(static_cast<size_t>(pts.heavy));
      bool valid = true;
      // An image outside the heavy atoms would index past the tables below, so the permutation is
      // dropped before the record is compared.
      for (int i = 0; i < pts.heavy && valid; ++i) {
        sigma[static_cast<size_t>(i)] = p[i];
        valid = p[i] >= 0 && p[i] < pts.heavy;
      }
      // Only true automorphisms of the record count, whatever the library's convention.
      for (int i = 0; i < pts.heavy && valid; ++i) {
        const int si = sigma[static_cast<size_t>(i)];
        valid = TypeName(m, i) == TypeName(m, si) && m.atom(i).h == m.atom(si).h && m.atom(i).fv == m.atom(si).fv;
        for (int j = 0; j < pts.heavy && valid; ++j) {
          if (j != i) valid = m.Ctab(i, j).order == m.Ctab(si, sigma[static_cast<size_t>(j)]).order;
        }
      }
      // A permutation that merely swaps hydrogens is the identity on heavy atoms and merges
      // nothing.
      bool identity = true;
      for (int i = 0; i < pts.heavy; ++i) identity = identity && sigma[static_cast<size_t>(i)] == i;
      if (valid && !identity) out.push_back(std::move(sigma));
    }
  }
  return out;
}

// The image of every point under a heavy-atom automorphism: attached points follow their atom in order.
std::vector<int> OnPoints(const Molecule& m, const Points& pts, const std::vector<int>& sigma) {
  std::vector<int> image(static_cast<size_t>(pts.heavy));
  for (int i = 0; i < pts.heavy; ++i) {
    const int si = sigma[static_cast<size_t>(i)];
    image[static_cast<size_t>(i)] = si;
    for (int k = 0; k < m.atom(i).h + m.atom(i).fv; ++k) image.push_back(pts.first[static_cast<size_t>(si)] + k);
  }
  return image;
}

// Gives 1 for an odd permutation and 0 for an even one: 2, 1, 3, 4 has one inversion and gives 1.
// The values must be distinct.
int InversionParity(const int* v, int n) {
  int inversions = 0;
  for (int x = 0; x < n; ++x) {
    for (int y = x + 1; y < n; ++y) inversions += v[x] > v[y] ? 1 : 0;
  }
  return inversions & 1;
}

// A generator acting on configurations: element e goes to target[e], its bit XORed with flip[e].
struct SignedMap {
  std::vector<int> target;
  std::vector<int> flip;
};

// Returns false when an element lands on something that is no candidate; the caller then skips the
// generator.
bool ActOnElements(const std::vector<StereoElement>& elements, const std::vector<int>& image, SignedMap& out) {
  std::map<std::pair<int, int>, int> index;
  for (size_t e = 0; e < elements.size(); ++e) {
    const StereoElement& el = elements[e];
    // The -1 keeps centres apart from bonds, and the min/max pair finds a bond even if its image
    // runs the other way round.
    index[el.kind == StereoElement::kCentre ? std::make_pair(el.atom, -1)
                                            : std::make_pair(std::min(el.atom, el.other), std::max(el.atom, el.other))] =
        static_cast<int>(e);
  }
  out.target.assign(elements.size(), 0);
  out.flip.assign(elements.size(), 0);
  for (size_t e = 0; e < elements.size(); ++e) {
    const StereoElement& el = elements[e];
    const int a = image[static_cast<size_t>(el.atom)];
    if (el.kind == StereoElement::kCentre) {
      const auto it = index.find({a, -1});
      if (it == index.end()) return false;
      int mapped[4];
      for (int k = 0; k < 4; ++k) mapped[k] = image[static_cast<size_t>(el.ref[k])];
      out.target[e] = it->second;
      // The target's references are the same four points in rising order, so the parity of sorting
      // the images tells whether the sign changes.
      out.flip[e] = InversionParity(mapped, 4);
      continue;
    }
    const int b = image[static_cast<size_t>(el.other)];
    const auto it = index.find({std::min(a, b), std::max(a, b)});
    if (it == index.end()) return false;
    const StereoElement& to = elements[static_cast<size_t>(it->second)];
    // The image may start at the target's other atom, so the references are matched by atom and
    // not by position.
    const int ref_a = to.atom == a ? to.ref[0] : to.ref[1];
    const int ref_b = to.atom == a ? to.ref[1] : to.ref[0];
    // Exchanging the reference at one end turns cis into trans; exchanging it at both ends cancels
    // out.
    const int flips = (image[static_cast<size_t>(el.ref[0])] != ref_a ? 1 : 0) + (image[static_cast<size_t>(el.ref[1])] != ref_b ? 1 : 0);
    out.target[e] = it->second;
    out.flip[e] = flips & 1;
  }
  return true;
}

// Halves the path while climbing. The root is the smallest member of its class, because the merge
// links the larger root to the smaller.
int Find(std::vector<int>& parent, int x) {
  while (parent[static_cast<size_t>(x)] != x) {
    parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
    x = parent[static_cast<size_t>(x)];
  }
  return x;
}

}  // namespace

namespace {

struct Vec {
  double x, y, z;
};

Vec PointOf(const Molecule& m, int p) {
  const int heavy = static_cast<int>(m.atomC());
  // HFV3D counts the attached points from 0, hence the shift by heavy.
  const AtomXYZ& q = p < heavy ? m.atom3D(p) : m.HFV3D(p - heavy);
  return {q.x, q.y, q.z};
}

Vec Minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Values within 1e-6 of zero give 0, for flat centres or ends at right angles.
int Sign(double v) { return v > 1e-6 ? 1 : v < -1e-6 ? -1 : 0; }

}  // namespace

// Gives 1, -1, or 0 when there are no 3D points or the shape is undecided. For a centre it is the
// sign of the volume spanned from ref[0]: with ref[0] at the origin and the others on the x, y and
// z axes the result is 1. For a double bond 1 means the references are cis, -1 trans.
int ParityIn3D(const Molecule& m, const StereoElement& e) {
  if (!m.has3D()) return 0;
  if (e.kind == StereoElement::kCentre) {
    const Vec p0 = PointOf(m, e.ref[0]);
    return Sign(Dot(Minus(PointOf(m, e.ref[1]), p0),
                    Cross(Minus(PointOf(m, e.ref[2]), p0), Minus(PointOf(m, e.ref[3]), p0))));
  }
  // The dihedral ref0-atom-other-ref1: the two bond normals point the same way when cis.
  const Vec a = PointOf(m, e.atom);
  const Vec b = PointOf(m, e.other);
  const Vec axis = Minus(b, a);
  const Vec na = Cross(axis, Minus(PointOf(m, e.ref[0]), a));
  const Vec nb = Cross(axis, Minus(PointOf(m, e.ref[1]), b));
  return Sign(Dot(na, nb));
}

bool IsomerShapeHolds(const Molecule& m, const std::vector<StereoElement>& elements, const std::vector<int8_t>& parities) {
  if (parities.size() != elements.size()) return false;
  for (size_t e = 0; e < elements.size(); ++e) {
    // The enumerated parities are 1 or -1, so an undecided 0 counts as a lost configuration.
    if (ParityIn3D(m, elements[e]) != parities[e]) return false;
  }
  return true;
}

// The list before symmetry is considered, so it may hold elements that FindStereoIsomers drops.
std::vector<StereoElement> CandidateStereoElements(const Molecule& m) {
  const Points pts(m);
  return Candidates(m, pts);
}

// The output is cleared first and stays empty for a bad record or too many candidates. After
// kStereoStopped it keeps the isomers found so far, including the one just reported.
int FindStereoIsomers(const Molecule& m, StereoIsomers& out, const std::function<bool(int isomers)>& found) {
  out = StereoIsomers();
  const Points pts(m);
  int attached = 0;
  for (int i = 0; i < pts.heavy; ++i) attached += m.atom(i).h + m.atom(i).fv;
  // The point numbering is built from the per-atom counts, so they must add up to the record's own
  // totals.
  if (attached != static_cast<int>(m.hydrogenC() + m.freeValC())) return kStereoBadRecord;
  const std::vector<StereoElement> candidates = Candidates(m, pts);
  const int k = static_cast<int>(candidates.size());
  // The table below doubles with each candidate, so the limit is checked before the shift.
  if (k > kMaxStereoBits) return kStereoTooMany;
  // Bit e of a configuration stands for candidate e: clear is parity 1, set is parity -1.
  const int configurations = 1 << k;
  std::vector<int> parent(static_cast<size_t>(configurations));
  std::iota(parent.begin(), parent.end(), 0);
  if (k > 0) {
    for (const std::vector<int>& sigma : Automorphisms(m, pts)) {
      SignedMap map;
      if (!ActOnElements(candidates, OnPoints(m, pts, sigma), map)) continue;
      // Joins each configuration with its image. For two centres that swap without a flip, 1 goes
      // to 2, which leaves the classes 0, {1, 2} and 3: three isomers out of four configurations.
      for (int c = 0; c < configurations; ++c) {
        int d = 0;
        for (int e = 0; e < k; ++e) {
          const int bit = ((c >> e) & 1) ^ map.flip[static_cast<size_t>(e)];
          d |= bit << map.target[static_cast<size_t>(e)];
        }
        const int rc = Find(parent, c);
        const int rd = Find(parent, d);
        if (rc != rd) parent[static_cast<size_t>(std::max(rc, rd))] = std::min(rc, rd);
      }
    }
  }
  // An element matters when flipping it alone changes the isomer of some configuration.
  std::vector<int> kept;
  for (int e = 0; e < k; ++e) {
    for (int c = 0; c < configurations; ++c) {
      // A centre with two ethyls fails here: swapping them flips its bit, so both configurations
      // are in one class.
      if (Find(parent, c) != Find(parent, c ^ (1 << e))) {
        kept.push_back(e);
        break;
      }
    }
  }
  for (int e : kept) out.elements.push_back(candidates[static_cast<size_t>(e)]);
  // Each class by its smallest configuration, whose bits of the elements that never matter are 0.
  for (int c = 0; c < configurations; ++c) {
    // Only roots pass, so a class is listed once. Without candidates configuration 0 is the single
    // root and gives one isomer with no parities.
    if (Find(parent, c) != c) continue;
    std::vector<int8_t> parity;
    for (int e : kept) parity.push_back(((c >> e) & 1) != 0 ? int8_t{-1} : int8_t{1});
    out.parities.push_back(std::move(parity));
    if (found && !found(static_cast<int>(out.parities.size()))) return kStereoStopped;
  }
  return kStereoDone;
}

}  // namespace moldriver3d
