// Damaged and hostile KBF files: every one gives a fail code, none is read
// or written out of bounds (the sanitizers watch).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "kbf/kbf.h"
#include "kbf/kbf_test_util.h"
#include "support/temp_dir_test.h"

namespace {

using namespace kbf_test;

class KbfBadFileTest : public testing_support::TempDirTest {
 protected:
  // Opens the bytes and reads every molecule; the last error code (0 when
  // all went well).
  int ReadAll(const Bytes& bytes, int mode = 9) {
    WriteBytes("bad.kbf", bytes);
    std::ostringstream log;
    KBF store;
    store.setLOG(log);
    store.open("bad.kbf", mode);
    Molecule m;
    for (unsigned long n = 0; store.fail() == 0 && n < store.molC() && n < 1000; ++n) store.getMolecule(n, m);
    return LastErrorCode(log.str());
  }
};

TEST_F(KbfBadFileTest, CheckNumber800IsRefusedAndTheStoreStaysClosed) {
  Bytes b = ReadHexFixture("methane_mode15.hex");
  PutBE32(b, 0, 800);
  WriteBytes("800.kbf", b);
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("800.kbf", 9);
  EXPECT_EQ(store.fail(), KBF::kFailCheckNumber);
  EXPECT_EQ(LastErrorCode(log.str()), 1007);
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(store.molC(), 0u);
  WriteBytes("good.kbf", ReadHexFixture("methane_mode15.hex"));
  store.open("good.kbf", 9);
  EXPECT_EQ(store.fail(), 0);
  EXPECT_EQ(store.molC(), 1u);
}

struct Damage {
  const char* what;
  size_t at;       // byte offset of a big-endian int32, or of one byte
  uint32_t value;
  bool byte;
  int code;
};

// Methane's list (mode 15): header at 0, block at 12 (entries at 32 and 41,
// box at 54), record at 92, table at 143.
const Damage kMethaneDamage[] = {
    // The file header and the block table: caught on opening.
    {"block count beyond the file", 4, 0x7FFFFFFF, false, 1010},
    {"negative block count", 4, 0xFFFFFFFF, false, 1010},
    {"table offset beyond the file", 8, 0x7FFFFFF0, false, 1010},
    {"table offset inside the header", 8, 4, false, 1010},
    {"block position beyond the file", 143, 0x7FFFFF00, false, 1011},
    {"block position inside the header", 143, 4, false, 1011},
    // The block's five numbers: caught on opening.
    {"header size beyond the file", 12, 0x7FFFFFFF, false, 1011},
    {"header size below its least", 12, 44, false, 1011},
    {"molecule count beyond the file", 16, 0x7FFFFFFF, false, 1011},
    {"negative molecule count", 16, 0xFFFFFFFF, false, 1011},
    {"record size beyond the file", 20, 0x7FFFFFFF, false, 1011},
    {"record size 0", 20, 0, false, 1011},
    {"type count beyond the header", 24, 0x7FFFFFFF, false, 1011},
    {"negative type count", 24, 0xFFFFFFFF, false, 1011},
    {"negative type-list size", 28, 0xFFFFFFFF, false, 1011},
    // The type list: caught when the block is loaded.
    {"header too short for its type list", 12, 60, false, 1015},
    {"negative type count in the list", 34, 0xFFFFFFFF, false, 1015},
    {"heavy atoms beyond 4096", 34, 4097, false, 1015},
    {"hydrogens beyond 65535", 43, 0x7FFFFFFF, false, 1015},
    // The record: caught when it is read.
    {"record shorter than its atoms", 20, 26, false, 1017},
    {"type byte of no entry", 92, 7, true, 1017},
    {"more hydrogens than the valence", 93, 5, true, 1017},
    {"neighbour index beyond the atoms", 38, 5, true, 1017},
    {"neighbour entries beyond the record", 38, 255, true, 1017},
    {"three types: counts read from the padding", 24, 3, false, 1017},
};

TEST_F(KbfBadFileTest, DamagedMethaneListsGiveTheirFailCodes) {
  const Bytes good = ReadHexFixture("methane_mode15.hex");
  ASSERT_EQ(ReadAll(good), 0);
  for (const Damage& d : kMethaneDamage) {
    Bytes b = good;
    if (d.byte) {
      b.at(d.at) = static_cast<uint8_t>(d.value);
    } else {
      PutBE32(b, d.at, d.value);
    }
    EXPECT_EQ(ReadAll(b), d.code) << d.what;
  }
}

TEST_F(KbfBadFileTest, TypeNameWithoutItsEndWithinFifteenCharactersIsRefused) {
  // Entry "C" becomes a 16-character name running into the count.
  Bytes b = ReadHexFixture("methane_mode15.hex");
  for (size_t k = 32; k < 32 + 17; ++k) b[k] = 'A';
  EXPECT_EQ(ReadAll(b), 1015);
  // 15 characters and the zero are a name: the list then reads on from there.
  b = ReadHexFixture("methane_mode15.hex");
  PutBE32(b, 12, 80);
  for (size_t k = 32; k < 32 + 15; ++k) b[k] = 'A';
  b[47] = 0;
  EXPECT_NE(ReadAll(b), 0);
}

TEST_F(KbfBadFileTest, BracketedNameBeyondThirteenCharactersIsRefused) {
  // A bracketed name gains its parentheses in memory, where 15 characters
  // fit: 14 stored characters with the bracket flag cannot be held.
  Bytes b = ParseHex(
      "00 00 03 1D 00 00 00 01 00 00 00 9B \n"
      // block: H 92, 1 molecule, R 51, 2 entries, list size 22 + 9 = 31 -> 32
      "00 00 00 5C 00 00 00 01 00 00 00 33 00 00 00 02 00 00 00 20 \n"
      // "Abcdefghijklmn", count 1, valence 4, index 0, bracket flag 1
      "41 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 00 00 00 00 01 04 00 01 \n"
      "48 00 00 00 00 04 01 01 00 \n"  // "H"
      "00 00 00 \n"                    // padding: S = 19 + 6 = 25, 3 bytes
      "BF 00 00 00 3F 00 00 00 BF 00 00 00 3F 00 00 00 BF 00 00 00 3F 00 00 00 \n"
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"  // up to H
      // record: atom, name, energy, spare
      "00 04 00 \n"
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
      "BF 80 00 00 \n"
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
      "00 00 00 0C");
  ASSERT_EQ(b.size(), 159u);
  EXPECT_EQ(ReadAll(b), 1015);
  b[12 + 20 + 14 + 7] = 0;  // without the bracket flag the name fits
  EXPECT_EQ(ReadAll(b), 0);
}

TEST_F(KbfBadFileTest, EveryTruncationOfAListIsRefusedOnOpening) {
  for (const char* fixture : {"methane_mode15.hex", "older_form_777.hex"}) {
    const Bytes good = ReadHexFixture(fixture);
    for (size_t len = 0; len < good.size(); ++len) {
      const int code = ReadAll(Bytes(good.begin(), good.begin() + static_cast<long>(len)));
      const int expected = len < 12 ? 1006 : 1010;
      ASSERT_EQ(code, expected) << fixture << " cut to " << len;
    }
  }
}

TEST_F(KbfBadFileTest, OlderFormDamageGivesItsFailCodes) {
  const Bytes good = ReadHexFixture("older_form_777.hex");
  ASSERT_EQ(ReadAll(good, 17), 0);
  const struct {
    const char* what;
    size_t at;
    uint8_t value;
    int code;
  } cases[] = {
      {"one-byte neighbour index beyond the atoms", 95, 2, 1017},
      {"type byte of no entry", 92, 6, 1017},
      {"free valences beyond the valence", 98, 2, 1017},
      {"points beyond the record", 12 + 20 + 8, 9, 1017},  // H count 9: more points than R holds
  };
  for (const auto& c : cases) {
    Bytes b = good;
    b.at(c.at) = c.value;
    EXPECT_EQ(ReadAll(b, 17), c.code) << c.what;
  }
}

TEST_F(KbfBadFileTest, ListWhoseBlocksAllHaveEmptyTypeListsCannotBeOpened) {
  // One block, no entries: H 48 (padding 4 and the box), one record of 24.
  const Bytes b = ParseHex(
      "00 00 03 1D 00 00 00 01 00 00 00 54 \n"
      "00 00 00 30 00 00 00 01 00 00 00 18 00 00 00 00 00 00 00 00 \n"
      "00 00 00 00 \n"
      "BF 00 00 00 3F 00 00 00 BF 00 00 00 3F 00 00 00 BF 00 00 00 3F 00 00 00 \n"
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 BF 80 00 00 \n"
      "00 00 00 0C");
  ASSERT_EQ(b.size(), 88u);
  EXPECT_EQ(ReadAll(b), 1013);
}

TEST_F(KbfBadFileTest, AppendingToADamagedListFailsWithoutWriting) {
  Bytes b = ReadHexFixture("methane_mode15.hex");
  b[92] = 7;  // the record is bad, the block header is fine: appending works
  PutBE32(b, 34, 0xFFFFFFFF);  // now the type list is bad
  WriteBytes("bad.kbf", b);
  std::ostringstream log;
  KBF store;
  store.setLOG(log);
  store.open("bad.kbf", 3);
  ASSERT_EQ(store.fail(), 0);
  Molecule m;
  Build(Methane(), m);
  store.addMolecule(m);
  EXPECT_EQ(LastErrorCode(log.str()), 1015);
  EXPECT_EQ(store.molC(), 1u);
  store.close();
  EXPECT_EQ(ReadBytes("bad.kbf"), b);
}

// Inputs the fuzzer kept: each must give a fail code or read cleanly, in
// every position mode, and appending to a copy must not break what it reads.
TEST_F(KbfBadFileTest, FuzzCorpusReadsWithoutFaults) {
  const auto dir = DataDir() / "fuzz";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const Bytes bytes = ReadBytes(entry.path());
    ++files;
    for (int mode : {9, 17, 33}) {
      const int code = ReadAll(bytes, mode);
      EXPECT_TRUE(code == 0 || (code >= 1003 && code <= 1018)) << entry.path() << " mode " << mode;
    }
    WriteBytes("append.kbf", bytes);
    KBF store;
    store.open("append.kbf", 19);
    const unsigned long before = store.molC();
    Molecule m;
    Build(Ethanol(), m);
    store.addMolecule(m);
    if (store.fail() == 0) {
      ASSERT_EQ(store.molC(), before + 1);
      Molecule back;
      store.getMolecule(before, back);
      ASSERT_EQ(store.fail(), 0) << entry.path();
      EXPECT_EQ(Difference(back, m), "") << entry.path();
    }
  }
  EXPECT_GE(files, 5);
}

}  // namespace
