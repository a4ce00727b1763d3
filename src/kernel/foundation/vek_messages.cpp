/*
 * Builds the message texts for the containers' failure paths and hands them to the kernel's stop
 * and error-file routines. The variadic entry points each open their own argument list and format
 * through one shared helper, while the access stops compose their texts from the dimensions and
 * indices passed in. Of the functions visible outside, only Report returns to its caller.
 */
#include "kernel/foundation/vek_messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "kernel/foundation/messages.h"

namespace kernel::vek_detail {
namespace {

// Formats in two passes: the first only measures, on a copy because vsnprintf uses up the list it
// is given, and the second writes. The caller keeps ownership of ap and must end it.
std::string VFormat(const char* fmt, va_list ap) {
  va_list ap2;
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap2);
  va_end(ap2);
  // A formatting error (negative) and an empty result both give an empty string.
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n), '\0');
  // The extra byte is for the terminator, which lands on the string's own closing null.
  std::vsnprintf(s.data(), s.size() + 1, fmt, ap);
  return s;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace

void Stop(const char* file, int line, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormat(fmt, ap);
  va_end(ap);
  FatalStop(file, line, text.c_str());
}

void StopUnlocated(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormat(fmt, ap);
  va_end(ap);
  FatalStop(text.c_str());
}

void CoreDump(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormat(fmt, ap);
  va_end(ap);
  CoreDumpStop(text.c_str());
}

void Report(const char* file, int line, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormat(fmt, ap);
  va_end(ap);
  AppendErrorFile(text.c_str());
  AppendLocation(file, line);
}

void Vek1DAccessStop(const char* file, int line, int x1_dim, int i, int ab0) {
  FatalStop(file, line, Format("Fehler bei VEK_1D-Zugriff mit x1_dim=%d\ti=%d ab0=%d\n", x1_dim, i, ab0).c_str());
}

void Vek2DAccessStop(const char* file, int line, int x1_dim, const int32_t* x2_dim, int z, int s) {
  std::string text = Format("Fehler bei VEK_2D-Zugriff\tmit x1_dim=%d z=%d s=%d", x1_dim, z, s);
  // The row's capacity follows the column at once (no blank), and only for a row that exists.
  if (x2_dim != nullptr && z >= 1 && z <= x1_dim) text += Format("x2_dim[z]=%d", x2_dim[z]);
  text += '\n';
  FatalStop(file, line, text.c_str());
}

void Vek3DAccessStop(const char* file, int line, int x1_dim, const int32_t* x2_dim,
                     const int32_t* const* x3_dim, int x1, int x2, int x3) {
  std::string text = Format("Fehler bei\tVEK_3D::operator()(%d,%d,%d)\n", x1, x2, x3);
  // Name the first level whose index is out of range; a table is read only
  // where the level above admits the index.
  if (x1 < 1 || x1 > x1_dim || x2_dim == nullptr) {
    // With x1_dim = 2 and x1 = 3 the text ends in 2, and x2_dim[3] is never read.
    text += Format("x1_dim\t= %d", x1_dim);
  } else if (x2 < 1 || x2 > x2_dim[x1] || x3_dim == nullptr || x3_dim[x1] == nullptr) {
    // A plane without cells ends here for x2 = 1, since 1 > 0, before its absent x3_dim row is
    // read.
    text += Format("x2_dim[x1] = %d", x2_dim[x1]);
  } else {
    text += Format("x3_dim[x1][x2]\t= %d", x3_dim[x1][x2]);
  }
  text += '\n';
  FatalStop(file, line, text.c_str());
}

}  // namespace kernel::vek_detail
