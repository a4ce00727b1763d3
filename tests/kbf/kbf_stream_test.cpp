// The byte stream of KBF files and the type list of a block.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kbf/kbf_stream.h"
#include "kbf/kbf_type_list.h"
#include "kbf/kbf_test_util.h"
#include "kbf/kbf_molecule.h"

namespace {

using namespace kbf_test;

// The four writes take 2 + 2 * 4 + 8 + 4 = 22 bytes without gaps, so the comparison covers buf[0]
// to buf[21]. The element size sets which bytes are ordered together: each number of an array is
// laid out by itself, and -2 becomes FF FF FF FE.
TEST(KbfStreamTest, NumbersAreWrittenMostSignificantByteFirst) {
  uint8_t buf[32] = {};
  KbfStream s(buf, sizeof buf, 2);
  const int16_t h = 0x0102;
  const int32_t i[2] = {0x03040506, -2};
  const uint64_t l = 0x0708090A0B0C0D0EULL;
  const float f = -1.0f;
  s.write(&h, 2, 1);
  s.write(i, 4, 2);
  s.write(&l, 8, 1);
  s.write(&f, 4, 1);
  ASSERT_EQ(s.state(), KbfStream::kGood);
  EXPECT_EQ(Bytes(buf, buf + 22), ParseHex("01 02  03 04 05 06  FF FF FF FE  07 08 09 0A 0B 0C 0D 0E  BF 80 00 00"));
  EXPECT_EQ(h, 0x0102);  // the caller's data stay as they are
  // The bytes carry no sizes or types, so the reads must repeat the sizes and the order of the
  // writes. Mode 2 allows both directions on one stream.
  s.seek(0);
  int16_t h2 = 0;
  int32_t i2[2] = {};
  uint64_t l2 = 0;
  float f2 = 0;
  s.read(&h2, 2, 1);
  s.read(i2, 4, 2);
  s.read(&l2, 8, 1);
  s.read(&f2, 4, 1);
  EXPECT_EQ(h2, h);
  EXPECT_EQ(i2[0], i[0]);
  EXPECT_EQ(i2[1], -2);
  EXPECT_EQ(l2, l);
  EXPECT_EQ(f2, -1.0f);
}

TEST(KbfStreamTest, MemoryStreamStates) {
  uint8_t buf[8] = {};
  {
    // Two bytes are too small a buffer to open, while the eight bytes used below are enough.
    KbfStream s(buf, 2, 2);
    EXPECT_EQ(s.state(), KbfStream::kOpenFailed);
  }
  {
    KbfStream s(buf, sizeof buf, 2);
    const int32_t v[3] = {1, 2, 3};
    s.write(v, 4, 3);  // 12 bytes do not fit: nothing is written
    EXPECT_EQ(s.state(), KbfStream::kBufferFull);
    EXPECT_EQ(Bytes(buf, buf + 8), Bytes(8, 0));
    // Four bytes would fit now, but a stream that has failed ignores later writes. A write would
    // show in buf[3], because 1 is stored as 00 00 00 01.
    s.write(v, 4, 1);  // the state stays
    EXPECT_EQ(buf[3], 0);
  }
  {
    KbfStream s(buf, sizeof buf, 1);  // read only
    const int32_t v = 7;
    // Writing to a read-only stream is dropped without an error, unlike the read below, which asks
    // for 12 of 8 bytes and fails.
    s.write(&v, 4, 1);
    EXPECT_EQ(s.state(), KbfStream::kGood);
    EXPECT_EQ(buf[3], 0);
    int32_t w[3];
    s.read(w, 4, 3);
    EXPECT_EQ(s.state(), KbfStream::kReadFailed);
  }
  {
    KbfStream s(buf, sizeof buf, 2);
    s.seek(9);
    EXPECT_EQ(s.state(), KbfStream::kSeekFailed);
  }
  {
    KbfStream s(buf, sizeof buf, 2);
    // Two bytes before the end of eight is position 6. A write of four bytes would not fit there,
    // so the state and position also show that a count of 0, an element size of 3 and a count of
    // -1 are ignored before the space is checked.
    s.seek(-2, KbfStream::kEnd);
    int32_t v = 5;
    s.write(&v, 4, 0);
    s.write(&v, 3, 1);
    s.write(&v, 4, -1);
    EXPECT_EQ(s.state(), KbfStream::kGood);
    EXPECT_EQ(s.tell(), 6);
  }
}

TEST(KbfStreamTest, FileStreamCreatesTheHeaderAndRefusesMissingFiles) {
  const std::string path = testing::TempDir() + "kbf_stream_test.kbf";
  {
    // The inner block ends the stream before the file is read back. Its 12 bytes are three numbers
    // of four bytes, the first 0x031D = 797, the version that the type list tests pass as well.
    KbfStream s(path, 4);
    ASSERT_EQ(s.state(), KbfStream::kGood);
    EXPECT_EQ(s.size(), 12);
  }
  EXPECT_EQ(ReadBytes(path), ParseHex("00 00 03 1D 00 00 00 00 00 00 00 00"));
  {
    KbfStream s(path, 1);
    int32_t v[4];
    s.read(v, 4, 4);  // only 12 bytes
    EXPECT_EQ(s.state(), KbfStream::kReadFailed);
  }
  KbfStream missing(path + ".none", 1);
  EXPECT_EQ(missing.state(), KbfStream::kOpenFailed);
}

// A new store never writes through what stands at its name, and no open blocks on a FIFO or reads a device.
TEST(KbfStreamTest, CreatingReplacesLinksAndOpeningRefusesWhatIsNoFile) {
  // The process id keeps test processes that run at the same time from using each other's files.
  const std::string base = testing::TempDir() + "kbf_stream_hostile_" + std::to_string(::getpid());
  const std::string victim = base + ".victim";
  // The temporary stream closes at the end of this statement, so the text is in the file before a
  // link to it is planted.
  std::ofstream(victim) << "precious";
  struct Case {
    const char* what;
    void (*plant)(const std::string& at, const std::string& victim);
  };
  const Case cases[] = {
      {"a link to a file", [](const std::string& at, const std::string& v) { std::filesystem::create_symlink(v, at); }},
      {"a hard link", [](const std::string& at, const std::string& v) { std::filesystem::create_hard_link(v, at); }},
      {"a dangling link", [](const std::string& at, const std::string&) { std::filesystem::create_symlink(at + ".none", at); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string at = base + std::to_string(n++) + ".kbf";
    c.plant(at, victim);
    {
      // Each planted name must become a fresh regular file with just the 12 header bytes. Writing
      // through either link to the victim would change "precious", and following the dangling link
      // would leave the symlink in place.
      KbfStream s(at, 4 | 2 | 1);
      ASSERT_EQ(s.state(), KbfStream::kGood);
    }
    EXPECT_EQ(ReadBytes(victim), Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_FALSE(std::filesystem::is_symlink(at));
    EXPECT_EQ(ReadBytes(at), ParseHex("00 00 03 1D 00 00 00 00 00 00 00 00"));
    std::filesystem::remove(at);
  }
  const std::string fifo = base + ".fifo";
  // A FIFO without a partner makes a plain open wait, so a mistake here would show as a hanging
  // test rather than a failed one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& bad : {fifo, std::string("/dev/zero"), std::string("/dev/urandom")}) {
    SCOPED_TRACE(bad);
    for (const int mode : {1, 2}) EXPECT_EQ(KbfStream(bad, mode).state(), KbfStream::kOpenFailed);
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(victim);
}

// Room must be reserved before entries are assigned by index. Being void, the helper can use
// ASSERT_EQ, but a failure there leaves only the helper and the calling test goes on.
void SetEntries(KbfTypeList& list, const std::vector<KbfTypeEntry>& entries) {
  ASSERT_EQ(list.reserve(static_cast<int>(entries.size())), 1);
  for (size_t k = 0; k < entries.size(); ++k) list[static_cast<int>(k)] = entries[k];
  list.setCount(static_cast<int>(entries.size()));
  list.locateSpecial();
}

// For a bracketed type the name is given with its parentheses and bracket is 1. Valence, index and
// bracket are cut to a byte, so pass values below 256.
KbfTypeEntry Entry(const char* name, int count, int valence, int index, int bracket = 0) {
  KbfTypeEntry e;
  std::strncpy(e.name, name, 15);
  e.count = count;
  e.valence = static_cast<uint8_t>(valence);
  e.index = static_cast<uint8_t>(index);
  e.bracket = static_cast<uint8_t>(bracket);
  return e;
}

TEST(KbfTypeListTest, SizesFollowTheFormat) {
  KbfTypeList list;
  SetEntries(list, {Entry("C", 1, 4, 0), Entry("H", 4, 1, 1)});
  EXPECT_EQ(list.heavyCount(), 1);
  EXPECT_EQ(list.posH(), 1);
  EXPECT_EQ(list.posFV(), -1);
  // Each name of one character takes 1 + 8 bytes, so the two entries need 18, rounded up to a
  // multiple of four: 20.
  EXPECT_EQ(list.fileSize(797), 20);
  EXPECT_EQ(list.fileSize(777), 12);
  EXPECT_EQ(list.recordSize(15, 797), 51);  // no positions
  EXPECT_EQ(list.recordSize(20, 797), 51 + 12 * 5);
  EXPECT_EQ(list.recordSize(20, 777), 3 + 24 + 8 - 8 + 60);
  // Parentheses are not stored: "(Xy)" counts two characters.
  SetEntries(list, {Entry("(Xy)", 2, 1, 0, 1), Entry("FV", 3, 1, 1), Entry("O", 1, 2, 2)});
  // Atoms are counted here, not entries: two of "(Xy)" and one "O". The three free valences stay
  // out, as the hydrogens did above.
  EXPECT_EQ(list.heavyCount(), 3);
  EXPECT_EQ(list.posFV(), 1);
  EXPECT_EQ(list.fileSize(797), 32);  // (2+8) + (2+8) + (1+8) = 29, rounded up
  KbfTypeList empty;
  EXPECT_EQ(empty.fileSize(797), 0);
  EXPECT_EQ(empty.reserve(0), 0);
}

TEST(KbfTypeListTest, TypeListBytesRoundTripWithPadding) {
  KbfTypeList list;
  SetEntries(list, {Entry("(Xy)", 2, 1, 0, 1), Entry("FV", 3, 1, 1), Entry("Cl", 1, 1, 2)});
  uint8_t buf[64] = {};
  KbfStream out(buf, sizeof buf, 2);
  // An entry is the name without parentheses, a zero byte, four bytes of count, then valence,
  // index and bracket. The padding comes from S, which leaves out those last three bytes, so 21 is
  // filled up to 24 and the list ends at 33, not at 32.
  ASSERT_TRUE(out.writeTypeList(list));
  // "Xy" (bracket), "FV", "Cl": S = 7 + 7 + 7 = 21, padding 3.
  EXPECT_EQ(out.tell(), 10 + 10 + 10 + 3);
  EXPECT_EQ(Bytes(buf, buf + 10), ParseHex("58 79 00  00 00 00 02  01 00 01"));
  KbfTypeList back;
  ASSERT_EQ(back.reserve(3), 1);
  KbfStream in(static_cast<const uint8_t*>(buf), sizeof buf);
  // Reading also sets the count and finds the special entries, so setCount and locateSpecial are
  // not called here. The parentheses of "(Xy)" are put back from the bracket byte.
  ASSERT_TRUE(in.readTypeList(back, 3));
  EXPECT_EQ(in.tell(), 33);
  EXPECT_STREQ(back[0].name, "(Xy)");
  EXPECT_EQ(back[0].bracket, 1);
  EXPECT_EQ(back[1].count, 3);
  EXPECT_EQ(back.posFV(), 1);
  EXPECT_EQ(back.heavyCount(), 3);
  // More entries than reserved: refused.
  KbfStream again(static_cast<const uint8_t*>(buf), sizeof buf);
  EXPECT_FALSE(again.readTypeList(back, 4));
}

TEST(KbfTypeListTest, MatchingNeedsOneEntryPerTypeAndAllAlike) {
  KbfTypeList list;
  SetEntries(list, {Entry("C", 2, 4, 0), Entry("O", 1, 2, 1), Entry("H", 6, 1, 2)});
  MolDesc ether;
  ether.types = {{"H", 1}, {"C", 4}, {"O", 2}};
  ether.atoms = {{1, 3}, {2}, {1, 3}};
  ether.bonds = {{0, 1}, {1, 2}};
  Molecule m;
  Build(ether, m);
  // The map is indexed by the molecule's type and holds the entry of the list: H, type 0, is entry
  // 2. Starting from -1 shows a slot that was not filled.
  int map[3] = {-1, -1, -1};
  ASSERT_EQ(list.matches(m, map), 1);
  EXPECT_EQ(map[0], 2);
  EXPECT_EQ(map[1], 0);
  EXPECT_EQ(map[2], 1);
  m.atomType(2).bracket = 1;
  EXPECT_EQ(list.matches(m, map), 0);
  // The bracket is restored first, so that the next mismatch comes from the valence alone.
  m.atomType(2).bracket = 0;
  m.atomType(2).valence = 3;
  EXPECT_EQ(list.matches(m, map), 0);
  // Two entries alike: ambiguous.
  SetEntries(list, {Entry("C", 2, 4, 0), Entry("C", 2, 4, 1), Entry("H", 6, 1, 2)});
  Build(ether, m);
  EXPECT_EQ(list.matches(m, map), 0);
  // Two types alike cannot share one entry.
  SetEntries(list, {Entry("C", 1, 4, 0), Entry("N", 1, 3, 1)});
  MolDesc twice;
  // Each of these types has one atom and so fits the list's single "C" entry, while "N" finds no
  // partner.
  twice.types = {{"C", 4}, {"C", 4}};
  twice.atoms = {{0, 4}, {1, 4}};
  Build(twice, m);
  // Build has set 4 + 4 = 8 hydrogens, but neither side has an "H" type, so the count is taken
  // back to 0.
  m.setHC(0);
  EXPECT_EQ(list.matches(m, map), 0);
}

TEST(KbfTypeListTest, SetFromRefusesWhatTheFormatCannotHold) {
  KbfTypeList list;
  Molecule m;
  Build(Ethanol(), m);
  ASSERT_EQ(list.setFrom(m), 1);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list[2].index, 2);
  EXPECT_EQ(list.posH(), 2);
  // The limit is 15 characters including the parentheses: 14 + 2 = 16 is refused, 13 + 2 = 15
  // still fits.
  m.atomType(1).set("Abcdefghijklmn", 2, 1, 1);  // 14 characters in parentheses
  EXPECT_EQ(list.setFrom(m), 0);
  m.atomType(1).set("Abcdefghijklm", 2, 1, 1);
  ASSERT_EQ(list.setFrom(m), 1);
  EXPECT_STREQ(list[1].name, "(Abcdefghijklm)");
  // An entry keeps the valence in one byte, so 256 is the first value that is refused instead of
  // being cut to 0.
  m.atomType(1).valence = 256;
  EXPECT_EQ(list.setFrom(m), 0);
  Molecule none;
  EXPECT_EQ(list.setFrom(none), 0);
}

}  // namespace
