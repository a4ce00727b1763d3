// Owning pointer to a polymorphic object, copied deeply by the object's
// virtual Clone.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace karven4 {

template <class T>
class ClonePtr {
 public:
  ClonePtr() = default;
  explicit ClonePtr(const T& object) : ptr_(CloneOf(object)) {}
  ClonePtr(const ClonePtr& other) : ptr_(other.ptr_ ? CloneOf(*other.ptr_) : nullptr) {}
  ClonePtr(ClonePtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ClonePtr& operator=(const ClonePtr& other) {
    if (this == &other) return *this;
    T* copy = other.ptr_ ? CloneOf(*other.ptr_) : nullptr;
    delete ptr_;
    ptr_ = copy;
    return *this;
  }
  ClonePtr& operator=(ClonePtr&& other) noexcept {
    if (this != &other) {
      delete ptr_;
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ~ClonePtr() { delete ptr_; }

  void Reset() {
    delete ptr_;
    ptr_ = nullptr;
  }
  // Stores a clone of the object in place of the old one.
  void Set(const T& object) {
    T* copy = CloneOf(object);
    delete ptr_;
    ptr_ = copy;
  }

  T* Get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  static T* CloneOf(const T& object) {
    auto* base = object.Clone();
    T* typed = dynamic_cast<T*>(base);
    if (typed == nullptr) delete base;
    return typed;
  }

  T* ptr_ = nullptr;
};

// Equal as multisets by T's equality: order does not matter and each
// element of b pairs with at most one element of a.
template <class T>
bool EqualAsMultisets(const std::vector<ClonePtr<T>>& a, const std::vector<ClonePtr<T>>& b) {
  if (a.size() != b.size()) return false;
  std::vector<bool> used(b.size(), false);
  for (const ClonePtr<T>& x : a) {
    bool found = false;
    for (std::size_t k = 0; k < b.size(); ++k) {
      if (used[k]) continue;
      const bool equal = (!x && !b[k]) || (x && b[k] && *x == *b[k]);
      if (equal) {
        used[k] = true;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace karven4
