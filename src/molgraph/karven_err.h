// The library's error classes. Graph code reports broken invariants and
// unreadable values by throwing one of these; callers catch the base class.
#pragma once

#include <exception>
#include <string>

namespace karven4_exception {

class KarvenErr : public std::exception {
 public:
  explicit KarvenErr(const std::string& text) : message(text) {}
  KarvenErr(const KarvenErr&) = default;
  KarvenErr& operator=(const KarvenErr&) = default;
  ~KarvenErr() override = default;

  const std::string& Message() const { return message; }
  // The fixed text, so that a handler that only knows std::exception still
  // shows something useful.
  const char* what() const noexcept override { return message.c_str(); }

  std::string message;
};

}  // namespace karven4_exception

namespace karven4 {

// Thrown by the number classes. Derived from the other class so that a single
// handler for karven4_exception::KarvenErr catches every error of the library.
class KarvenErr : public karven4_exception::KarvenErr {
 public:
  explicit KarvenErr(const std::string& text) : karven4_exception::KarvenErr(text) {}
  KarvenErr(const KarvenErr&) = default;
  KarvenErr& operator=(const KarvenErr&) = default;
  ~KarvenErr() override = default;
};

}  // namespace karven4
