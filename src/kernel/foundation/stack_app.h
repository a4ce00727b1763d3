// STACK_APP<T>: a stack of T kept in the rows of a MATRIX<T>.
//
// Stack position p is element 1 of matrix row p; the matrix's used row count
// is the stack length. The row table grows by 50 rows when full and each row is
// made when its position is first pushed; Clear and Pop keep the rows and their
// elements, so a stack that is emptied and refilled (as a search does once per
// level) allocates nothing after its first fill.
#pragma once

#include <cstdint>

#include "kernel/foundation/matrix.h"
#include "kernel/foundation/messages.h"

template <class T>
class STACK_APP {
  static constexpr int32_t kGrowthRows = 50;
  static constexpr const char* kSourceTag = "stack_app";

 public:
  // Copies e onto the top. False when the stack cannot grow; the matrix has
  // then written its out-of-memory report and the stack is unchanged.
  bool Push(const T& e) {
    const int32_t pos = Length() + 1;
    if (pos > rows_.X1Dim()) {
      rows_.ReAlloc(kSourceTag, __LINE__, rows_.X1Dim() + kGrowthRows);
      if (pos > rows_.X1Dim()) return false;
    }
    if (rows_.Dim(kSourceTag, __LINE__, pos) < 1) {
      rows_.ReAlloc(kSourceTag, __LINE__, pos, 1);
      if (rows_.Dim(kSourceTag, __LINE__, pos) < 1) return false;
      rows_.X2Used(kSourceTag, __LINE__, pos) = 1;
    }
    rows_(kSourceTag, __LINE__, pos, 1) = e;
    rows_.X1Used() = pos;
    return true;
  }

  // Removes the top element; false on an empty stack.
  bool Pop() {
    if (Length() == 0) return false;
    --rows_.X1Used();
    return true;
  }

  // The element at stack position pos, 1 (bottom) .. Length() (top).
  T& Get(int32_t pos) {
    if (pos < 1 || pos > Length()) [[unlikely]]
      FatalStop("STACK_APP::Get(pos) mit falschem\tArgument !\n");
    return rows_(kSourceTag, __LINE__, pos, 1);
  }
  const T& Get(int32_t pos) const {
    if (pos < 1 || pos > Length()) [[unlikely]]
      FatalStop("STACK_APP::Get(pos) mit falschem\tArgument !\n");
    return rows_(kSourceTag, __LINE__, pos, 1);
  }

  int32_t Length() const { return rows_.X1Used(); }
  // Positions available before the row table has to grow again.
  int32_t Capacity() const { return rows_.X1Dim(); }
  void Clear() { rows_.X1Used() = 0; }

 private:
  MATRIX<T> rows_;
};
