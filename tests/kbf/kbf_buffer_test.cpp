// A list read from memory gives what the same list gives from its file, and refuses to be written.
#include <gtest/gtest.h>

#include <string>

#include "kbf/kbf.h"
#include "kbf_test_util.h"
#include "support/temp_dir_test.h"

namespace {

using kbf_test::Bytes;

// Writes a small list to disk once, then opens the same bytes through `open` and through
// `openBuffer` and expects equal answers from both. `WriteList` supplies the file for the tests,
// and its path is read back into a byte vector that stays alive while a store reads from it. The
// remaining checks cover what a memory store turns down: writing modes, added molecules, cut-off
// bytes and a second open.
class KbfBufferTest : public testing_support::TempDirTest {
 protected:
  // Methane and ethanol with 2D points, in two blocks.
  std::string WriteList() {
    const std::string path = (dir() / "list.kbf").string();
    KBF store;
    store.open(path, KBF::kCreate | KBF::k2D);
    // k runs on across the molecules, so all 19 points (5 + 9 + 5) differ and a mixed-up point
    // shows. The first one is 371 - 2000 = -1629, 613 - 1500 = -887.
    int k = 1;
    for (const kbf_test::MolDesc& desc : {kbf_test::Methane(), kbf_test::Ethanol(), kbf_test::Methane()}) {
      Molecule m;
      kbf_test::Build(desc, m);
      m.init2D();
      const int points = static_cast<int>(m.atomC() + m.hydrogenC());
      for (int p = 0; p < points; ++p, ++k) {
        // Heavy atoms come first, then the hydrogens: in methane p = 0 is the carbon and p = 1 is
        // HFV2D(0).
        AtomXY& xy = p < static_cast<int>(m.atomC()) ? m.atom2D(p) : m.HFV2D(p - static_cast<int>(m.atomC()));
        xy.set(static_cast<int16_t>(k * 371 % 4000 - 2000), static_cast<int16_t>(k * 613 % 3000 - 1500));
      }
      store.addMolecule(m);
    }
    EXPECT_EQ(store.fail(), 0);
    store.close();
    return path;
  }
};

TEST_F(KbfBufferTest, ReadsWhatTheFileGives) {
  const std::string path = WriteList();
  const Bytes bytes = kbf_test::ReadBytes(path);
  for (const int mode : {KBF::kRead | KBF::kNoPositions, KBF::kRead | KBF::k2D}) {
    KBF file, memory;
    file.open(path, mode);
    memory.openBuffer(bytes.data(), bytes.size(), mode);
    ASSERT_EQ(memory.fail(), 0);
    ASSERT_EQ(memory.molC(), 3u);
    EXPECT_EQ(memory.blockC(), file.blockC());
    for (unsigned long n = 0; n < 3; ++n) {
      Molecule a, b;
      file.getMolecule(n, a);
      memory.getMolecule(n, b);
      ASSERT_EQ(memory.fail(), 0) << n;
      EXPECT_EQ(kbf_test::Difference(a, b), "") << n;
      // The first mode yields records without points. The loop below tests has2D() as well, so it
      // compares coordinates only in the 2D pass.
      EXPECT_EQ(a.has2D(), b.has2D());
      for (int i = 0; a.has2D() && i < static_cast<int>(a.atomC()); ++i) {
        EXPECT_EQ(a.atom2D(i).x, b.atom2D(i).x);
        EXPECT_EQ(a.atom2D(i).y, b.atom2D(i).y);
      }
    }
  }
}

TEST_F(KbfBufferTest, IsReadOnlyAndChecksItsBytes) {
  const std::string path = WriteList();
  Bytes bytes = kbf_test::ReadBytes(path);
  for (const int mode : {KBF::kReadWrite, KBF::kCreate | KBF::k2D, KBF::kRead | KBF::kReadWrite | KBF::kCreate}) {
    KBF store;
    store.openBuffer(bytes.data(), bytes.size(), mode);
    EXPECT_EQ(store.fail(), KBF::kFailOpen) << mode;
    EXPECT_FALSE(store.isOpen());
  }
  {
    KBF store;
    store.openBuffer(bytes.data(), bytes.size(), KBF::kRead | KBF::kNoPositions);
    Molecule m;
    kbf_test::Build(kbf_test::Methane(), m);
    store.addMolecule(m);
    EXPECT_NE(store.fail(), 0);
    store.close();
    // This store never opened the path, so the file serves as the untouched reference: a change to
    // the buffer by addMolecule or close would show here.
    EXPECT_EQ(kbf_test::ReadBytes(path), bytes);
  }
  const struct {
    const char* name;
    // Twelve bytes hold the complete file header but none of the blocks it announces, so a valid
    // check number alone must not open the store.
    std::size_t size;
  } cuts[] = {{"nothing", 0}, {"two bytes", 2}, {"header only", 12}, {"half", bytes.size() / 2}};
  for (const auto& c : cuts) {
    KBF store;
    store.openBuffer(c.size == 0 ? nullptr : bytes.data(), c.size, KBF::kRead | KBF::kNoPositions);
    EXPECT_NE(store.fail(), 0) << c.name;
    EXPECT_FALSE(store.isOpen()) << c.name;
  }
  KBF store;
  store.openBuffer(bytes.data(), bytes.size(), KBF::kRead | KBF::kNoPositions);
  store.openBuffer(bytes.data(), bytes.size(), KBF::kRead | KBF::kNoPositions);
  EXPECT_EQ(store.fail(), KBF::kFailOpen) << "a second open of an open store";
}

}  // namespace
