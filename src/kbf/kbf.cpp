/*
 * Opens and closes a KBF store, and checks its header and block table before anything else may use
 * them. open and openBuffer make a stream and pass it to attach, which takes ownership and lets
 * readHeaderAndTable fill the tables. A non-null stream_ is what marks the store as open, so each
 * failing path of attach ends with it null. Failures go through error, which sets the fail state
 * and writes the log line; close brings the store back to its starting state.
 */
#include "kbf/kbf.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <ostream>
#include <utility>

#include "kbf/kbf_limits.h"

namespace {

// Numbers the openings of all stores of the process, for the log.
std::atomic<int> g_next_instance{1};

// state is the value that fail() reports for the code.
struct ErrorInfo {
  int code;
  int state;
  const char* message;
};

// error indexes this table with code - 1001, so the entries must stay consecutive and in order; a
// new code also needs the upper bound in error raised.
constexpr ErrorInfo kErrors[] = {
    {1001, 2, "KarVen binary file already open"},
    {1002, 1, "fatal memory failure opening base"},
    {1003, 2, "opening base failed"},
    {1004, 1, "fatal memory failure opening base"},
    {1005, 2, "opening base failed"},
    {1006, 5, "reading file header failed at init"},
    {1007, 3, "bad check number at init"},
    {1008, 1, "memory failure at init"},
    {1009, 1, "memory failure at init"},
    {1010, 5, "reading block positions failed at init"},
    {1011, 5, "reading block header failed at init"},
    {1012, 1, "base buffer allocation failed at init"},
    {1013, 1, "type list allocation failed at init"},
    {1014, 7, "block number out of range"},
    {1015, 5, "reading block header failed"},
    {1016, 8, "molecule number out of range"},
    {1017, 5, "reading molecule failed"},
    {1018, 1, "memory allocation of molecule failed"},
    {1019, 1, "unable to set molecule name"},
    {1020, 8, "molecule number out of range setting name"},
    {1021, 6, "write failure setting molecule name"},
    {1022, 6, "write failure changing block xyz ranges"},
    {1023, 1, "memory allocation failed adding block"},
    {1024, 1, "memory allocation failed adding block"},
    {1025, 1, "memory allocation failed adding block"},
    {1026, 1, "writing block header failed adding block"},
    {1027, 6, "writing position list failed adding block"},
    {1028, 1, "base buffer allocation failed adding block"},
};

}  // namespace

KBF::KBF() = default;

// close leaves the type list alone, so it is released separately here.
KBF::~KBF() {
  close();
  types_.release();
}

// Only the address is kept. The stream must outlive the store or be switched off with noLOG first,
// because the destructor logs the closing too.
void KBF::setLOG(std::ostream& out) {
  log_ = &out;
  log_on_ = true;
}

std::ostream* KBF::logLine() { return log_on_ ? log_ : nullptr; }

// A later error replaces the state of an earlier one, and a code outside the table changes
// nothing. The number logged is 0 until an open has succeeded.
void KBF::error(int code) {
  if (code < 1001 || code > 1028) return;
  const ErrorInfo& e = kErrors[code - 1001];
  fail_ = e.state;
  if (std::ostream* out = logLine()) {
    *out << "KBF ERROR [" << instance_ << "] <" << code << "> " << e.message << '\n' << std::flush;
  }
}

// shrink_to_fit asks for the memory back, which clear alone would keep. An empty cum_ makes molC()
// 0, and current_ = 0 means that no block header is held.
void KBF::resetTables() {
  block_count_ = 0;
  table_offset_ = 0;
  block_pos_.clear();
  block_pos_.shrink_to_fit();
  cum_.clear();
  cum_.shrink_to_fit();
  buffer_.clear();
  buffer_.shrink_to_fit();
  current_ = 0;
  cur_h_ = cur_count_ = cur_r_ = cur_types_ = cur_list_size_ = 0;
}

KBF& KBF::open(const std::string& path, int mode) {
  // The open file stays usable, but its fail state becomes 2 until close.
  if (stream_) {
    error(1001);
    return *this;
  }
  fail_ = 0;
  return attach(std::unique_ptr<KbfStream>(new (std::nothrow) KbfStream(path, mode)), path, mode);
}

KBF& KBF::openBuffer(const uint8_t* data, size_t size, int mode) {
  if (stream_) {
    error(1001);
    return *this;
  }
  fail_ = 0;
  // Writing modes are refused before a stream exists, so the store stays closed.
  if ((mode & (kReadWrite | kCreate)) != 0) {
    error(1003);
    return *this;
  }
  return attach(std::unique_ptr<KbfStream>(new (std::nothrow) KbfStream(data, size)), "(memory)", mode);
}

KBF& KBF::attach(std::unique_ptr<KbfStream> stream, const std::string& path, int mode) {
  stream_ = std::move(stream);
  if (!stream_) {
    error(1002);
    return *this;
  }
  // The stream is dropped so that the store counts as closed and open can be tried again.
  if (!stream_->good()) {
    stream_.reset();
    error(1003);
    return *this;
  }
  mode_ = mode;
  path_ = path;
  if (!readHeaderAndTable()) {
    // A failed read may have filled some of the tables already.
    resetTables();
    stream_.reset();
    return *this;
  }
  // Taken only after a successful read, so failed openings use up no number.
  instance_ = g_next_instance.fetch_add(1);
  if (std::ostream* out = logLine()) {
    *out << "KBF MSG [" << instance_ << "] " << path_ << " opened in file mode, ";
    if (block_count_ == 0) {
      *out << "no blocks";
    } else {
      *out << block_count_ << " blocks, " << molC() << " molecules";
    }
    *out << '\n' << std::flush;
  }
  return *this;
}

// The file starts with three numbers: check number, block count and offset of the block table. The
// table holds one 4-byte position per block. Returns false after setting the error; attach then
// clears whatever was filled.
bool KBF::readHeaderAndTable() {
  using namespace kbf_detail;
  KbfStream& s = *stream_;
  int32_t check = 0;
  int32_t blocks = 0;
  int32_t table = 0;
  s.seek(0);
  if (!s.readInt32(check) || !s.readInt32(blocks) || !s.readInt32(table)) {
    error(1006);
    return false;
  }
  if (check != KbfStream::kCheckNumber && check != KbfStream::kOldCheckNumber) {
    error(1007);
    return false;
  }
  s.setCheckNumber(check);
  if (std::ostream* out = logLine()) *out << "KBF MSG [0] check number " << check << '\n' << std::flush;
  // The cumulative counts always hold the first entry, so molC() is 0.
  try {
    cum_.assign(1, 0);
  } catch (const std::bad_alloc&) {
    error(1009);
    return false;
  }
  // An empty list has no table to check, so its offset is ignored and table_offset_ stays 0.
  if (blocks == 0) return true;

  // Checked before anything is allocated, so a wrong count cannot ask for more memory than the
  // file justifies. With 100 bytes and the table at 80, at most 5 blocks pass. The 64-bit product
  // cannot overflow.
  const int64_t file_size = s.size();
  if (blocks < 0 || table < kFileHeaderSize || table > file_size ||
      int64_t{blocks} * 4 > file_size - table) {
    error(1010);
    return false;
  }
  try {
    block_pos_.assign(static_cast<size_t>(blocks), 0);
  } catch (const std::bad_alloc&) {
    error(1008);
    return false;
  }
  try {
    cum_.assign(static_cast<size_t>(blocks) + 1, 0);
  } catch (const std::bad_alloc&) {
    error(1009);
    return false;
  }
  s.seek(table);
  for (int32_t i = 0; i < blocks; ++i) {
    int32_t pos = 0;
    if (!s.readInt32(pos)) {
      error(1010);
      return false;
    }
    block_pos_[static_cast<size_t>(i)] = pos;
  }
  int64_t largest_h = 0;
  int64_t largest_r = 0;
  int32_t largest_types = 0;
  for (int32_t i = 0; i < blocks; ++i) {
    const int64_t pos = block_pos_[static_cast<size_t>(i)];
    BlockNumbers b;
    if (pos < kFileHeaderSize || pos > file_size) {
      error(1011);
      return false;
    }
    s.seek(pos);
    if (!s.readInt32(b.h) || !s.readInt32(b.count) || !s.readInt32(b.r) || !s.readInt32(b.types) ||
        !s.readInt32(b.list_size) || !BlockFits(pos, b, file_size)) {
      error(1011);
      return false;
    }
    // Counts of 3 and 5 give 0, 3, 8. BlockFits has refused negative counts, so the entries never
    // decrease.
    cum_[static_cast<size_t>(i) + 1] = cum_[static_cast<size_t>(i)] + static_cast<uint64_t>(b.count);
    if (b.h > largest_h) largest_h = b.h;
    if (b.r > largest_r) largest_r = b.r;
    if (b.types > largest_types) largest_types = b.types;
  }
  try {
    // One buffer large enough for the largest block header or record in the file.
    buffer_.assign(static_cast<size_t>(std::max(largest_h, largest_r)), 0);
  } catch (const std::bad_alloc&) {
    error(1012);
    return false;
  }
  if (!types_.reserve(largest_types)) {
    error(1013);
    return false;
  }
  // Set last, once every block has passed its checks.
  block_count_ = blocks;
  table_offset_ = table;
  return true;
}

KBF& KBF::close() {
  // A failed open leaves the store closed, so close does not clear its fail state; the next open
  // does.
  if (!stream_) return *this;
  // Logged before instance_ goes back to 0.
  if (std::ostream* out = logLine()) *out << "KBF MSG [" << instance_ << "] closed\n" << std::flush;
  stream_->close();
  stream_.reset();
  resetTables();
  instance_ = 0;
  fail_ = 0;
  mode_ = 0;
  return *this;
}
