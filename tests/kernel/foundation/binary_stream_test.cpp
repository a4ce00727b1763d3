#include "kernel/foundation/binary_stream.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDirTest;

class BinaryStreamTest : public TempDirTest {};

// ---- bit packer ----

TEST(BSTbitsTest, PacksFiveTwoSevenAtWidthThreeIntoD501) {
  uint8_t buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  BSTbits p;
  p.Init(3, buf, 4);
  p.Put(5).Put(2).Put(7);
  EXPECT_EQ(p.BytesUsed(), 2);
  EXPECT_EQ(buf[0], 0xD5);
  EXPECT_EQ(buf[1], 0x01);
  EXPECT_EQ(buf[2], 0xEE);  // never entered, never touched
  EXPECT_FALSE(p.Failed());

  p.Init(3, buf, 4);
  EXPECT_EQ(p.Get(), 5);
  EXPECT_EQ(p.Get(), 2);
  EXPECT_EQ(p.Get(), 7);
}

TEST(BSTbitsTest, KeepsOnlyLowBitsWithoutSignExtension) {
  uint8_t buf[8];
  BSTbits p;
  p.Init(4, buf, 8);
  p.Put(-1);
  EXPECT_EQ(buf[0], 0x0F);
  p.Init(4, buf, 8);
  EXPECT_EQ(p.Get(), 15);

  p.Init(32, buf, 8);
  p.Put(-2).Put(std::numeric_limits<int32_t>::min());
  p.Init(32, buf, 8);
  EXPECT_EQ(p.Get(), -2);
  EXPECT_EQ(p.Get(), std::numeric_limits<int32_t>::min());
}

TEST(BSTbitsTest, NinthOneBitValueStartsAClearedSecondByte) {
  uint8_t buf[3] = {0xFF, 0xFF, 0xFF};
  BSTbits p;
  p.Init(1, buf, 3);
  for (int v : {1, 0, 1, 0, 0, 0, 0, 1}) p.Put(v);
  EXPECT_EQ(p.BytesUsed(), 1);
  EXPECT_EQ(buf[0], 0x85);
  EXPECT_EQ(buf[1], 0xFF);
  p.Put(0);
  EXPECT_EQ(p.BytesUsed(), 2);
  EXPECT_EQ(buf[1], 0x00);
  EXPECT_EQ(buf[2], 0xFF);
}

// The packer against a bit-position oracle: list bit p = i*width + b sits at
// weight 2^(p%8) of byte p/8, for random widths and values.
TEST(BSTbitsTest, MatchesBitPositionOracle) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const int width = 1 + static_cast<int>(rng() % 32);
    const int k = 1 + static_cast<int>(rng() % 60);
    std::vector<uint32_t> values(static_cast<size_t>(k));
    for (auto& v : values) v = static_cast<uint32_t>(rng());

    const size_t nbytes = (static_cast<size_t>(k) * width + 7) / 8;
    std::vector<uint8_t> expect(nbytes, 0);
    for (int i = 0; i < k; ++i)
      for (int b = 0; b < width; ++b)
        if ((values[static_cast<size_t>(i)] >> b) & 1u) {
          const size_t p = static_cast<size_t>(i) * width + static_cast<size_t>(b);
          expect[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
        }

    std::vector<uint8_t> buf(nbytes + 4, 0xA5);  // garbage the packer must clear
    BSTbits p;
    p.Init(width, buf.data(), static_cast<int32_t>(nbytes));  // exactly the room needed
    for (uint32_t v : values) p.Put(static_cast<int32_t>(v));
    ASSERT_FALSE(p.Failed()) << "width " << width << " k " << k;
    ASSERT_EQ(p.BytesUsed(), static_cast<int32_t>(nbytes));
    ASSERT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + static_cast<long>(nbytes)), expect)
        << "width " << width << " k " << k;
    for (size_t j = nbytes; j < buf.size(); ++j) ASSERT_EQ(buf[j], 0xA5);

    const uint32_t mask = width == 32 ? ~0u : (1u << width) - 1u;
    p.Init(width, buf.data(), static_cast<int32_t>(nbytes));
    for (uint32_t v : values) ASSERT_EQ(static_cast<uint32_t>(p.Get()), v & mask);
    EXPECT_FALSE(p.Failed());
    p.Get();  // one value beyond the list needs bits the buffer lacks, unless the last byte has room
    if (static_cast<size_t>(k + 1) * width > nbytes * 8) {
      EXPECT_TRUE(p.Failed());
    }
  }
}

TEST(BSTbitsTest, StaysWithinItsBuffer) {
  uint8_t mem[4] = {0x11, 0x22, 0x33, 0x44};
  BSTbits p;
  p.Init(3, mem, 2);  // 16 bits: five values of 3 bits fit, the sixth does not
  for (int v = 1; v <= 5; ++v) p.Put(v);
  EXPECT_FALSE(p.Failed());
  p.Put(7);
  EXPECT_TRUE(p.Failed());
  EXPECT_EQ(p.BytesUsed(), 2);
  EXPECT_EQ(mem[2], 0x33);
  EXPECT_EQ(mem[3], 0x44);

  p.Init(3, mem, 2);
  for (int v = 1; v <= 5; ++v) EXPECT_EQ(p.Get(), v);
  EXPECT_EQ(p.Get(), 0);
  EXPECT_TRUE(p.Failed());

  struct Bad {
    int width;
    uint8_t* buf;
    int size;
  };
  for (const Bad& b : {Bad{0, mem, 4}, Bad{33, mem, 4}, Bad{-1, mem, 4}, Bad{8, nullptr, 4}, Bad{8, mem, 0}}) {
    SCOPED_TRACE(b.width);
    mem[0] = 0x11;
    p.Init(b.width, b.buf, b.size);
    p.Put(1);
    EXPECT_TRUE(p.Failed());
    EXPECT_EQ(mem[0], 0x11);
    p.Init(b.width, b.buf, b.size);
    EXPECT_EQ(p.Get(), 0);
    EXPECT_TRUE(p.Failed());
  }
  BSTbits fresh;  // no Init at all
  EXPECT_EQ(fresh.Get(), 0);
  EXPECT_TRUE(fresh.Failed());
}

// ---- string mode ----

TEST_F(BinaryStreamTest, StringModeFillsExactlyItsLimitThenSetsError5) {
  std::vector<uint8_t> buf(20000 + 8, 0xCC);
  BSTbase s;
  s.OpenString(buf.data(), 20000, BSTbase::kModeWrite);
  EXPECT_TRUE(s.StringMode());
  std::vector<uint8_t> chunk(1999, 0x5A);
  for (int k = 0; k < 10; ++k) s.write(chunk.data(), 1, 1999);  // 19990 bytes
  const int16_t shorts[5] = {1, 2, 3, 4, 5};
  s.write(shorts, 2, 5);  // ends exactly at 20000
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(s.pos, 20000);
  EXPECT_EQ(ErrFile(), "");

  const uint8_t one = 0x77;
  s.write(&one, 1, 1);
  EXPECT_EQ(s.error, 5);
  EXPECT_EQ(s.pos, 20000);
  EXPECT_EQ(buf[20000], 0xCC);  // nothing written past the limit
  EXPECT_EQ(ErrFile(), "BSTbase: maxbytes exceeded in string_mode !\n");

  // error stays set; OpenString clears it
  s.write(&one, 1, 1);
  EXPECT_EQ(s.error, 5);
  s.OpenString(buf.data(), 20000, BSTbase::kModeRead);
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(s.pos, 0);
}

TEST_F(BinaryStreamTest, StringModeReadPastTheEndSetsError4) {
  uint8_t buf[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  BSTbase s;
  s.OpenString(buf, 6, BSTbase::kModeRead);
  uint32_t v = 0;
  s.read(&v, 4, 1);
  EXPECT_EQ(v, 0x04030201u);  // least significant byte first
  uint16_t w[2] = {0xBEEF, 0xBEEF};
  s.read(w, 2, 2);  // would end at byte 8
  EXPECT_EQ(s.error, 4);
  EXPECT_EQ(s.pos, 4);
  EXPECT_EQ(w[0], 0xBEEF);  // nothing transferred
  EXPECT_EQ(ErrFile(), "BSTbase: maxbytes exceeded in string_mode !\n");
  s.error = 0;
  s.read(w, 2, 1);  // up to exactly the limit is fine
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(s.pos, 6);
  EXPECT_EQ(w[0], 0x0605);
}

TEST_F(BinaryStreamTest, StringModeRoundTripIgnoresSwapAndGuardsHugeCounts) {
  uint8_t buf[32];
  BSTbase out;
  out.swap = 1;  // string mode never reverses
  out.OpenString(buf, sizeof buf, BSTbase::kModeWrite);
  const int32_t a = -123456;
  const double d = 2.5;
  out.write(&a, 4, 1).write(&d, 8, 1);
  EXPECT_EQ(out.pos, 12);
  EXPECT_EQ(std::memcmp(buf, &a, 4), 0);
  // a count whose byte total overflows 32 bits must not wrap past the check
  out.write(buf, 0x10000, 0x10000);
  EXPECT_EQ(out.error, 5);

  BSTbase in;
  in.OpenString(buf, 12, BSTbase::kModeRead);
  int32_t a2 = 0;
  double d2 = 0;
  in.read(&a2, 4, 1).read(&d2, 8, 1);
  EXPECT_EQ(a2, a);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(in.error, 0);

  BSTbase none;
  none.OpenString(nullptr, 100, BSTbase::kModeWrite);  // no buffer: nothing fits
  none.write(&a, 4, 1);
  EXPECT_EQ(none.error, 5);
}

TEST_F(BinaryStreamTest, CountOrSizeBelowOneStops) {
  struct Case {
    const char* name;
    std::function<void(BSTbase&, uint8_t*)> op;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"read count 0", [](BSTbase& s, uint8_t* b) { s.read(b, 1, 0); }, "BSTbase::read mit\tcnt<1 || sz<1\n"},
      {"read size 0", [](BSTbase& s, uint8_t* b) { s.read(b, 0, 1); }, "BSTbase::read mit\tcnt<1 || sz<1\n"},
      {"write count -1", [](BSTbase& s, uint8_t* b) { s.write(b, 4, -1); }, "BSTbase::write mit cnt<1 || sz<1\n"},
      {"write size 0", [](BSTbase& s, uint8_t* b) { s.write(b, 0, 3); }, "BSTbase::write mit cnt<1 || sz<1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("karven.err");
    uint8_t buf[16] = {};
    BSTbase s;
    s.OpenString(buf, 16, BSTbase::kModeWrite);
    EXPECT_EXIT(c.op(s, buf), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), c.text);
  }
}

// ---- file mode ----

// Every element size from 1 to 8 bytes, with and without swap: the file holds
// each element least significant byte first (reversed with swap), the source
// is unchanged, and the values read back equal those written.
TEST_F(BinaryStreamTest, FileModeRoundTripOfEveryValueWidth) {
  std::mt19937 rng(99);
  for (int swap = 0; swap <= 1; ++swap) {
    for (int32_t size = 1; size <= 8; ++size) {
      SCOPED_TRACE("swap " + std::to_string(swap) + " size " + std::to_string(size));
      const int32_t count = 1 + static_cast<int32_t>(rng() % 5);
      // Elements as little-endian integers of `size` bytes built from random numbers.
      std::vector<uint64_t> values(static_cast<size_t>(count));
      std::vector<uint8_t> src;
      std::string expect_file;
      for (auto& v : values) {
        v = (uint64_t{rng()} << 32 | rng()) & (size == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1);
        std::string bytes;
        for (int j = 0; j < size; ++j) bytes.push_back(static_cast<char>((v >> (8 * j)) & 0xFF));
        src.insert(src.end(), bytes.begin(), bytes.end());  // as a little-endian host holds it
        if (swap) std::reverse(bytes.begin(), bytes.end());
        expect_file += bytes;
      }
      const std::vector<uint8_t> src_before = src;

      {
        BSTbase out;
        ASSERT_TRUE(out.OpenFile("values.bin", BSTbase::kModeWrite));
        out.swap = swap;
        out.write(src.data(), size, count);
        EXPECT_EQ(out.error, 0);
        EXPECT_EQ(src, src_before);
      }  // the destructor closes and flushes the file
      EXPECT_EQ(ReadFileBytes("values.bin"), expect_file);

      BSTbase in;
      ASSERT_TRUE(in.OpenFile("values.bin", BSTbase::kModeRead));
      in.swap = swap;
      std::vector<uint8_t> back(src.size(), 0);
      in.read(back.data(), size, count);
      EXPECT_EQ(in.error, 0);
      EXPECT_EQ(back, src_before);
      uint8_t extra = 0;
      in.read(&extra, 1, 1);  // past the end of the file
      EXPECT_EQ(in.error, 4);
    }
  }
  // a typed value, as callers use it
  {
    BSTbase out;
    ASSERT_TRUE(out.OpenFile("typed.bin", BSTbase::kModeWrite));
    const int16_t s = -2;
    const int64_t l = 0x0102030405060708;
    out.write(&s, 2, 1).write(&l, 8, 1);
  }
  EXPECT_EQ(ReadFileBytes("typed.bin"), std::string("\xFE\xFF\x08\x07\x06\x05\x04\x03\x02\x01", 10));
}

TEST_F(BinaryStreamTest, FileModeFailuresSetErrorWithoutStopping) {
  BSTbase closed;  // never opened: nothing to read from or write to
  uint32_t v = 7;
  closed.read(&v, 4, 1);
  EXPECT_EQ(closed.error, 4);
  closed.write(&v, 4, 1);
  EXPECT_EQ(closed.error, 5);

  BSTbase missing;
  EXPECT_FALSE(missing.OpenFile("no/such/dir/x.bin", BSTbase::kModeRead));
  EXPECT_EQ(missing.error, 4);
  EXPECT_FALSE(missing.OpenFile("no/such/dir/x.bin", BSTbase::kModeWrite));
  EXPECT_EQ(missing.error, 5);
  EXPECT_EQ(ErrFile(), "");
}

}  // namespace
