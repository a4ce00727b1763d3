// The KBF molecule-list store: a binary file of blocks, each holding records
// of one fixed size for molecules with the same atom-type list, and a block
// table behind the newest record. Opens a list, reads molecule n with one seek
// and one read, and appends molecules.
//
// Nothing is thrown and nothing ends the program: every failure sets the fail
// state (`fail`), which stays until `close` (or the next `open` of a closed
// store). The reader trusts nothing in a file: every count, offset, size,
// type index and neighbour index is checked against the header, the record
// size and the file size before it is used.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "kbf/kbf_stream.h"
#include "kbf/kbf_type_list.h"
#include "kbf/kbf_molecule.h"

class KBF {
 public:
  // Open-mode bits.
  static constexpr int kRead = 1;
  static constexpr int kReadWrite = 2;
  static constexpr int kCreate = 4;
  static constexpr int kNoPositions = 8;
  static constexpr int k2D = 16;
  static constexpr int k3D = 32;

  // Fail states.
  static constexpr int kFailMemory = 1;
  static constexpr int kFailOpen = 2;
  static constexpr int kFailCheckNumber = 3;
  static constexpr int kFailRead = 5;
  static constexpr int kFailWrite = 6;
  static constexpr int kFailBlockNumber = 7;
  static constexpr int kFailMoleculeNumber = 8;

  KBF();
  ~KBF();
  KBF(const KBF&) = delete;
  KBF& operator=(const KBF&) = delete;

  // Success is fail() == 0. On an open store: error 1001, that file stays
  // open. Without kCreate the file must exist.
  KBF& open(const std::string& path, int mode);
  // A list held in memory, for reading only (kRead with kNoPositions, k2D or k3D): a program that must not
  // keep the file open reads it whole and closes it first. The bytes must stay as they are while the store
  // is open. A mode with kReadWrite or kCreate fails the open (2), as do fewer than 3 bytes.
  KBF& openBuffer(const uint8_t* data, size_t size, int mode);
  // Closes the file and resets every count and the fail state; nothing on a
  // closed store.
  KBF& close();
  // Reads molecule n (0-based, file order) with the positions the open mode
  // asks for. A bad number or a bad record (1016, 1017) leaves the record as
  // it was.
  KBF& getMolecule(unsigned long n, Molecule& m);
  // Appends the record as the last molecule. A record the format cannot hold
  // (no types, a type name beyond 15 characters or 13 in parentheses, a
  // valence beyond a byte, more than 256 types, more than 4096 heavy atoms,
  // counts that disagree with the atoms and bonds) is refused with 1025; a store without write access, or a
  // file of the older form, refuses with 1027; a failed write sets the fail
  // state and leaves the counts and offsets as they were.
  KBF& addMolecule(const Molecule& m);

  unsigned long molC() const { return cum_.empty() ? 0 : static_cast<unsigned long>(cum_.back()); }
  int blockC() const { return block_count_; }
  int fail() const { return fail_; }
  bool isOpen() const { return stream_ != nullptr; }

  // The log is off when the store is made; setLOG attaches a text stream and
  // switches it on, noLOG switches it off.
  void setLOG(std::ostream& out);
  void noLOG() { log_on_ = false; }

 private:
  // The rest of an open once the stream is made.
  KBF& attach(std::unique_ptr<KbfStream> stream, const std::string& path, int mode);
  bool readHeaderAndTable();
  bool loadBlock(int i);
  bool newBlock(const Molecule& m);
  bool parseRecord(const uint8_t* record, Molecule* out);
  bool fillRecord(const uint8_t* record, Molecule& m);
  bool encodeRecord(const Molecule& m, const int* entry_of_type);
  void rebuildIndexTable();
  void resetTables();
  void error(int code);
  std::ostream* logLine();

  int mode_ = 0;
  int fail_ = 0;
  int instance_ = 0;
  std::unique_ptr<KbfStream> stream_;
  std::string path_;
  int32_t block_count_ = 0;
  int64_t table_offset_ = 0;
  std::vector<int64_t> block_pos_;
  // Entry i: molecules in the blocks before block i; the last: all molecules.
  std::vector<uint64_t> cum_;
  std::vector<uint8_t> buffer_;
  // 1 + the number of the block whose header is held; 0 for none.
  int current_ = 0;
  int32_t cur_h_ = 0;
  int32_t cur_count_ = 0;
  int32_t cur_r_ = 0;
  int32_t cur_types_ = 0;
  int32_t cur_list_size_ = 0;
  KbfTypeList types_;
  // Entry position of each index byte of the current block, -1 for none.
  int16_t entry_of_index_[256] = {};
  float box_[6] = {};
  std::ostream* log_ = nullptr;
  bool log_on_ = false;
  // Scratch of the appending path, kept to avoid allocating per record.
  std::vector<int> map_;
  std::vector<uint8_t> out_;
};
