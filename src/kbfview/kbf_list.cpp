#include "kbfview/kbf_list.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "kbf/big_endian.h"
#include "kbf/bond_proportions.h"
#include "kbf/kbf_stream.h"
#include "moldriver/zugriff.h"

namespace kbfview {

namespace {

// The box the drawing fills, in record units (the drawing's square is -7000 .. 7000 on both axes, its title
// band above 6000): a ball's radius from the edges, room for a label on the right and below an atom.
constexpr double kLeft = -6600, kRight = 5800, kBottom = -6300, kTop = 5300;
// Bonds are drawn at most this long (a sixth of the square), so that small molecules do not fill it.
constexpr double kLongestBond = 2300;

AtomXY& PointOf(Molecule& m, int p) {
  const int atoms = static_cast<int>(m.atomC());
  return p < atoms ? m.atom2D(p) : m.HFV2D(p - atoms);
}

int PointCount(const Molecule& m) { return static_cast<int>(m.atomC() + m.hydrogenC() + m.freeValC()); }

// The median length of the bonds between heavy atoms; 0 without bonds.
double MedianBond(const Molecule& m) {
  std::vector<double> lengths;
  const int atoms = static_cast<int>(m.atomC());
  for (int i = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (m.Ctab(i, j).order == 0) continue;
      lengths.push_back(std::hypot(static_cast<double>(m.atom2D(i).x - m.atom2D(j).x), static_cast<double>(m.atom2D(i).y - m.atom2D(j).y)));
    }
  }
  if (lengths.empty()) return 0;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2),
                   lengths.end());
  return lengths[lengths.size() / 2];
}

// Every point at one place: a layout that says nothing.
bool AllPointsEqual(Molecule& m) {
  const int points = PointCount(m);
  for (int p = 1; p < points; ++p) {
    if (PointOf(m, p).x != PointOf(m, 0).x || PointOf(m, p).y != PointOf(m, 0).y) return false;
  }
  return true;
}

// The editor's y rescale after loading, judged by the bonds between heavy atoms alone: the cells show
// hydrogens and free valences as counts in the labels, and their points, placed wherever an atom has room,
// would mislead it. Every point is rescaled alike.
void RestoreSkeletonProportions(Molecule& m) {
  const int atoms = static_cast<int>(m.atomC());
  std::vector<Atom> counts(static_cast<std::size_t>(atoms));
  for (int i = 0; i < atoms; ++i) {
    counts[static_cast<std::size_t>(i)] = m.atom(i);
    m.atom(i).h = 0;
    m.atom(i).fv = 0;
  }
  RestoreBondProportions(m);
  for (int i = 0; i < atoms; ++i) m.atom(i) = counts[static_cast<std::size_t>(i)];
}

}  // namespace

std::string StoreReason(int fail) {
  switch (fail) {
    case KBF::kFailMemory: return "There is not enough memory.";
    case KBF::kFailOpen: return "The file cannot be opened.";
    case KBF::kFailCheckNumber: return "The file is no KBF molecule list.";
    case KBF::kFailRead: return "The file is damaged or incomplete.";
    case KBF::kFailBlockNumber: return "The file is damaged.";
    case KBF::kFailMoleculeNumber: return "A molecule of the list is missing.";
    default: return "The molecule list cannot be read (error " + std::to_string(fail) + ").";
  }
}

void FitToCell(Molecule& m) {
  const int points = PointCount(m);
  if (!m.has2D() || points == 0) return;
  double min_x = std::numeric_limits<double>::max(), max_x = -min_x, min_y = min_x, max_y = -min_x;
  for (int p = 0; p < points; ++p) {
    const AtomXY& xy = PointOf(m, p);
    min_x = std::min<double>(min_x, xy.x);
    max_x = std::max<double>(max_x, xy.x);
    min_y = std::min<double>(min_y, xy.y);
    max_y = std::max<double>(max_y, xy.y);
  }
  double s = std::numeric_limits<double>::max();
  if (max_x > min_x) s = std::min(s, (kRight - kLeft) / (max_x - min_x));
  if (max_y > min_y) s = std::min(s, (kTop - kBottom) / (max_y - min_y));
  const double bond = MedianBond(m);
  if (bond > 0) s = std::min(s, kLongestBond / bond);
  if (s == std::numeric_limits<double>::max()) s = 1;
  const double cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
  const double tx = (kLeft + kRight) / 2, ty = (kBottom + kTop) / 2;
  for (int p = 0; p < points; ++p) {
    AtomXY& xy = PointOf(m, p);
    xy.set(static_cast<int16_t>(std::lround(tx + (xy.x - cx) * s)),
           static_cast<int16_t>(std::lround(ty + (xy.y - cy) * s)));
  }
}

KbfList::KbfList(ZUGRIFF& driver) : driver_(driver) {}

void KbfList::Clear() {
  plain_.close();
  points_.close();
  bytes_.clear();
  bytes_.shrink_to_fit();
  kept_.clear();
  ages_.clear();
  count_ = 0;
  path_.clear();
}

bool KbfList::Load(const std::string& path, std::string* message) {
  Clear();
  path_ = path;
  auto fail = [&](const std::string& reason) {
    if (message != nullptr) *message = "The molecule list " + path + " cannot be shown.\n" + reason;
    Clear();
    path_ = path;
    return false;
  };
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return fail("It is a folder, not a file.");
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(StoreReason(KBF::kFailOpen));
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("The file cannot be read.");
  }
  if (bytes_.empty()) return fail("The file is empty.");
  // A file too short for the store's header is still told apart by its first bytes.
  if (bytes_.size() >= 4) {
    const int32_t check = kbf_detail::GetInt32BE(bytes_.data());
    if (check != KbfStream::kCheckNumber && check != KbfStream::kOldCheckNumber) {
      return fail(StoreReason(KBF::kFailCheckNumber));
    }
  }
  plain_.openBuffer(bytes_.data(), bytes_.size(), KBF::kRead | KBF::kNoPositions);
  if (plain_.fail() != 0) return fail(StoreReason(plain_.fail()));
  points_.openBuffer(bytes_.data(), bytes_.size(), KBF::kRead | KBF::k2D);
  count_ = plain_.molC();
  // A list whose first record cannot be read is no list to show; later bad records show as empty cells.
  Molecule first;
  if (count_ > 0 && !Read(plain_, KBF::kRead | KBF::kNoPositions, 0, first)) {
    return fail(StoreReason(KBF::kFailRead));
  }
  return true;
}

bool KbfList::Read(KBF& store, int mode, std::size_t n, Molecule& out) {
  if (!store.isOpen() || store.fail() != 0) {
    store.close();
    store.openBuffer(bytes_.data(), bytes_.size(), mode);
  }
  if (store.fail() != 0) return false;
  store.getMolecule(n, out);
  if (store.fail() == 0) return true;
  // The fail state stays until the store is closed; the next read opens it again.
  store.close();
  return false;
}

bool KbfList::Record(std::size_t n, Molecule& out) {
  if (n >= count_) return false;
  Molecule with_points;
  if (Read(points_, KBF::kRead | KBF::k2D, n, with_points) && !AllPointsEqual(with_points)) {
    out = with_points;
    return true;
  }
  return Read(plain_, KBF::kRead | KBF::kNoPositions, n, out);
}

const Molecule* KbfList::Cell(std::size_t n) {
  if (n >= count_) return nullptr;
  if (auto it = kept_.find(n); it != kept_.end()) {
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.ok ? &it->second.molecule : nullptr;
  }
  if (kept_.size() >= kKeptRecords) {
    kept_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(n);
  Kept& kept = kept_[n];
  kept.age = ages_.begin();
  Molecule& m = kept.molecule;
  if (!Record(n, m)) return nullptr;
  if (m.has2D()) {
    RestoreSkeletonProportions(m);
  } else if (driver_.DISPLAY(m) == 0) {
    return nullptr;
  }
  FitToCell(m);
  kept.ok = true;
  return &m;
}

}  // namespace kbfview
