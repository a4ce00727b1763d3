// Singly linked lists of values of any element type.
//
//   BaseList<T>    unordered; new values go to the front
//   LinList<T>     a BaseList with a read cursor (first, that, next, atEnd)
//   OrdList<T>     ascending by T's operator<= / operator<; among equal values the newest stands first
//   FixOrdList<T>  keeps at most `len` values, the smallest it was offered; refuses a value equal to the
//                  largest one it keeps once it is full
//   OrdSet<T>      each value once (by T's operator==), with a count of its values
//
// A list owns its nodes and copies every value in: a node default-constructs its value and then assigns
// the source with T's operator= (never T's copy constructor). The comparisons the lists call on T
// (==, !=, <, <=) must accept const operands.
//
// Errors go through FatalError into the program's error log (see ms_paths.h), one line each and without
// a source position; in the main program FatalError returns and the operation fails without changing the
// list. insert, remove, clear, removeFrom and operator= never move the cursor, except that a cursor on a
// node that is deleted moves on to the node after it (past the end when every node goes), so a walk
// never touches a deleted node.
#pragma once

#include <cstdint>
#include <new>

#include "kernel/foundation/ms_paths.h"

namespace kernel::list_testing {
// The next `failing_allocations` node allocations fail as if memory were exhausted (tests only).
inline int failing_allocations = 0;
}  // namespace kernel::list_testing

template <class T>
struct ListElem {
  T value{};
  ListElem* next = nullptr;
};

template <class T>
class BaseList {
 public:
  BaseList() = default;
  BaseList(const BaseList& other) { head = copyChain(other.head); }
  virtual ~BaseList() { deleteChain(head); }

  // Replaces this list's values by copies of the other's, in the same order. Self-assignment does
  // nothing. When a node cannot be allocated the list keeps its old values.
  virtual BaseList& operator=(const BaseList& other) {
    if (this == &other) return *this;
    ListElem<T>* copy = copyChain(other.head);
    if (copy == nullptr && other.head != nullptr) return *this;
    deleteChain(head);
    head = copy;
    recount();
    return *this;
  }

  // A copy of x becomes the new head.
  virtual bool insert(const T& x) {
    ListElem<T>* n = newNode(x);
    if (n == nullptr) return false;
    n->next = head;
    head = n;
    return true;
  }

  // Deletes the first node whose value e satisfies e == x.
  virtual bool remove(const T& x) {
    ListElem<T>* pred = nullptr;
    for (ListElem<T>* e = head; e != nullptr; pred = e, e = e->next) {
      if (e->value == x) {
        unlink(pred, e);
        return true;
      }
    }
    return false;
  }

  virtual bool contains(const T& x) const {
    for (const ListElem<T>* e = head; e != nullptr; e = e->next)
      if (e->value == x) return true;
    return false;
  }

  virtual bool clear() {
    deleteChain(head);
    head = nullptr;
    return true;
  }

  // Equal when both hold the same number of values and no pair differs by T's operator!=.
  virtual bool operator==(const BaseList& other) const {
    const ListElem<T>* a = head;
    const ListElem<T>* b = other.head;
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
      if (a->value != b->value) return false;
    return a == nullptr && b == nullptr;
  }

  virtual bool operator!=(const BaseList& other) const { return !(*this == other); }

  const ListElem<T>* getHead() const { return head; }

 protected:
  // A node holding a copy of x; null, with "out of memory (insert)" logged, when none can be had.
  static ListElem<T>* newNode(const T& x) {
    ListElem<T>* n = allocNode();
    if (n == nullptr) {
      FatalError("out of memory (insert)");
      return nullptr;
    }
    n->value = x;
    return n;
  }

  // Deletes node e whose predecessor is pred (null when e is the head).
  void unlink(ListElem<T>* pred, ListElem<T>* e) {
    (pred == nullptr ? head : pred->next) = e->next;
    if (cursor == e) cursor = e->next;
    delete e;
  }

  // Deletes a chain that is already cut off from the list.
  void deleteChain(ListElem<T>* e) {
    while (e != nullptr) {
      ListElem<T>* following = e->next;
      if (cursor == e) cursor = nullptr;
      delete e;
      e = following;
    }
  }

  // Brings the counters of a derived list in step after its nodes were replaced or cut off in bulk.
  virtual void recount() {}

  ListElem<T>* head = nullptr;
  // The read position of LinList; kept here so that every deletion can move it off a deleted node.
  ListElem<T>* cursor = nullptr;

 private:
  static ListElem<T>* allocNode() {
    if (kernel::list_testing::failing_allocations > 0) {
      --kernel::list_testing::failing_allocations;
      return nullptr;
    }
    return new (std::nothrow) ListElem<T>();
  }

  // A copy of the chain from e on; null, with the failure logged, when a node cannot be allocated.
  static ListElem<T>* copyChain(const ListElem<T>* e) {
    ListElem<T>* first = nullptr;
    ListElem<T>** tail = &first;
    for (; e != nullptr; e = e->next) {
      ListElem<T>* n = newNode(e->value);
      if (n == nullptr) {
        while (first != nullptr) {
          ListElem<T>* following = first->next;
          delete first;
          first = following;
        }
        return nullptr;
      }
      *tail = n;
      tail = &n->next;
    }
    return first;
  }
};

template <class T>
class LinList : public BaseList<T> {
 public:
  LinList() = default;
  LinList(const LinList& other) : BaseList<T>(other) {}
  LinList& operator=(const LinList& other) {
    BaseList<T>::operator=(other);
    return *this;
  }
  using BaseList<T>::operator=;

  // Puts the cursor on the head; true when the list is not empty.
  bool first() {
    this->cursor = this->head;
    return this->head != nullptr;
  }

  // The value under the cursor; null, with "that no listelem" logged, past the end.
  T* that() {
    if (this->cursor == nullptr) {
      FatalError("that no listelem");
      return nullptr;
    }
    return &this->cursor->value;
  }

  // The value under the cursor, which then moves to the following node; null, with "next no listelem"
  // logged, past the end.
  T* next() {
    if (this->cursor == nullptr) {
      FatalError("next no listelem");
      return nullptr;
    }
    T* v = &this->cursor->value;
    this->cursor = this->cursor->next;
    return v;
  }

  bool atEnd() const { return this->cursor == nullptr; }
};

template <class T>
class OrdList : public LinList<T> {
 public:
  OrdList() = default;
  OrdList(const OrdList& other) : LinList<T>(other) {}
  OrdList& operator=(const OrdList& other) {
    BaseList<T>::operator=(other);
    return *this;
  }
  using BaseList<T>::operator=;

  // Links a copy of x before the first value e with x <= e, so among equal values the newest is first.
  bool insert(const T& x) override {
    ListElem<T>* n = this->newNode(x);
    if (n == nullptr) return false;
    linkSorted(n);
    return true;
  }

  bool remove(const T& x) override {
    ListElem<T>* pred = nullptr;
    ListElem<T>* e = findSorted(x, pred);
    if (e == nullptr) return false;
    this->unlink(pred, e);
    return true;
  }

  bool contains(const T& x) const override {
    ListElem<T>* pred = nullptr;
    return findSorted(x, pred) != nullptr;
  }

  // Deletes the first value e with x <= e and every value after it; false, with nothing changed, when
  // there is none.
  virtual bool removeFrom(const T& x) {
    ListElem<T>** link = &this->head;
    while (*link != nullptr && !(x <= (*link)->value)) link = &(*link)->next;
    if (*link == nullptr) return false;
    ListElem<T>* rest = *link;
    *link = nullptr;
    this->deleteChain(rest);
    this->recount();
    return true;
  }

 protected:
  // Links n before the first value e with n's value <= e; true when n became the tail.
  bool linkSorted(ListElem<T>* n) {
    ListElem<T>** link = &this->head;
    while (*link != nullptr && !(n->value <= (*link)->value)) link = &(*link)->next;
    n->next = *link;
    *link = n;
    return n->next == nullptr;
  }

  // The first node with x == e, met before any with x < e; pred receives its predecessor.
  ListElem<T>* findSorted(const T& x, ListElem<T>*& pred) const {
    pred = nullptr;
    for (ListElem<T>* e = this->head; e != nullptr; pred = e, e = e->next) {
      if (x == e->value) return e;
      if (x < e->value) return nullptr;
    }
    return nullptr;
  }
};

template <class T>
class FixOrdList : public OrdList<T> {
 public:
  explicit FixOrdList(uint32_t n = 0) : len(n) {}
  FixOrdList(const FixOrdList& other) : OrdList<T>(other), len(other.len) { recount(); }
  // Takes the other's values; `len` stays.
  FixOrdList& operator=(const FixOrdList& other) {
    BaseList<T>::operator=(other);
    return *this;
  }
  using BaseList<T>::operator=;

  // Below `len` values x is taken in. At `len` values x is taken in only when x < the largest value kept,
  // and that largest value's node goes; a value equal to the largest kept one is refused.
  bool insert(const T& x) override {
    if (card < len) {
      if (!insertOrd(x)) return false;
      ++card;
      return true;
    }
    if (card > len) {
      FatalError("internal mserror (card>len\tinFixOrdList::insert)");
      return false;
    }
    if (len == 0) {
      FatalError("can't insert in\tlist of\tlength 0 (FixOrdList::insert)");
      return false;
    }
    if (!(x < last->value)) return false;
    // The old tail goes by identity: values that compare equal (formulas of the same rating) must not
    // make the search hit the node just inserted.
    ListElem<T>* old_last = last;
    if (!insertOrd(x)) return false;
    ListElem<T>* pred = nullptr;
    ListElem<T>* e = this->head;
    while (e != nullptr && e != old_last) {
      pred = e;
      e = e->next;
    }
    if (e == nullptr) {
      FatalError("serious internal mserror\t(FixOrdList::insert)");
      return true;
    }
    if (last == old_last) last = pred;
    this->unlink(pred, e);
    return true;
  }

  // The sorted insertion of insert, without the bound; keeps `last` on the tail but leaves `card`.
  bool insertOrd(const T& x) {
    ListElem<T>* n = this->newNode(x);
    if (n == nullptr) return false;
    if (this->linkSorted(n)) last = n;
    return true;
  }

  bool remove(const T& x) override {
    ListElem<T>* pred = nullptr;
    ListElem<T>* e = this->findSorted(x, pred);
    if (e == nullptr) return false;
    if (e == last) last = pred;
    this->unlink(pred, e);
    --card;
    return true;
  }

  bool clear() override {
    card = 0;
    last = nullptr;
    return BaseList<T>::clear();
  }

  // The bound changes only when the list does not hold more values than n.
  void setLen(uint32_t n) {
    if (card <= n) len = n;
  }

  uint32_t getLen() const { return len; }
  uint32_t getCard() const { return card; }
  const ListElem<T>* getLast() const { return last; }

 protected:
  void recount() override {
    card = 0;
    last = nullptr;
    for (ListElem<T>* e = this->head; e != nullptr; e = e->next) {
      ++card;
      last = e;
    }
  }

  uint32_t len;
  uint32_t card = 0;
  ListElem<T>* last = nullptr;
};

template <class T>
class OrdSet : public OrdList<T> {
 public:
  OrdSet() = default;
  OrdSet(const OrdSet& other) : OrdList<T>(other) { recount(); }
  OrdSet& operator=(const OrdSet& other) {
    BaseList<T>::operator=(other);
    return *this;
  }
  using BaseList<T>::operator=;

  // False, with nothing changed, when x is already there.
  bool insert(const T& x) override {
    if (this->contains(x)) return false;
    if (!insertOrd(x)) return false;
    ++count;
    return true;
  }

  // The sorted insertion without the duplicate test and without counting.
  bool insertOrd(const T& x) { return OrdList<T>::insert(x); }

  bool remove(const T& x) override {
    if (!OrdList<T>::remove(x)) return false;
    --count;
    return true;
  }

  bool clear() override {
    count = 0;
    return BaseList<T>::clear();
  }

  int32_t getCount() const { return count; }

 protected:
  void recount() override {
    count = 0;
    for (const ListElem<T>* e = this->head; e != nullptr; e = e->next) ++count;
  }

  int32_t count = 0;
};
