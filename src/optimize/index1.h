// Views that index arrays from 1 and matrices by columns with a leading
// dimension, so the numerical code reads like the formulas it implements.
// They only wrap the caller's storage; nothing is checked or copied.
#pragma once

#include <cstddef>

namespace optimize {

template <class T>
struct Vec1 {
  T* p;
  T& operator()(int i) const { return p[i - 1]; }
};

template <class T>
struct Mat1 {
  T* p;
  int ld;
  T& operator()(int i, int k) const {
    return p[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(k - 1) * ld];
  }
};

template <class T>
inline Vec1<T> vec1(T* p) {
  return Vec1<T>{p};
}
template <class T>
inline Mat1<T> mat1(T* p, int ld) {
  return Mat1<T>{p, ld};
}

}  // namespace optimize
