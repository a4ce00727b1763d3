/*
 * Builds the German error texts for the array templates and hands them to the message functions,
 * out of line so that the inlined access checks stay small. Misuse such as a bad index or a
 * negative size ends in a stop that does not return. The two allocation reports only append to the
 * error file and come back, because ReAlloc must still clear ok afterwards.
 */
#include "kernel/foundation/array.h"

#include <string>

namespace kernel::array_detail {

namespace {

std::string Num(int32_t v) { return std::to_string(v); }

}  // namespace

void AccessStop(bool base, const char* file, int line, int32_t dim, int32_t i) {
  const std::string text = std::string(base ? "Fehler bei ARRAY_BASE-Zugriff mit x1_dim="
                                            : "Fehler bei ARRAY-Zugriff\tmit x1_dim=") +
                           Num(dim) + "\ti=" + Num(i) + "\n";
  FatalStop(file, line, text.c_str());
}

void NegativeSizeStop(bool base, const char* file, int line, int32_t i) {
  const std::string text =
      std::string(base ? "ARRAY_BASE::ReAlloc mit i=" : "ARRAY::ReAlloc\tmit i=") + Num(i) + " !!\n";
  FatalStop(file, line, text.c_str());
}

// ReAlloc passes the requested size as dim, since x1_dim is still 0 at that point: a failed first
// ReAlloc(50) reports x1_dim=50.
void FirstStorageReport(bool base, const char* file, int line, int32_t dim) {
  const std::string text =
      std::string(base ? "Kein Speicher\tbei ARRAY_BASE-ReAlloc mit x1_dim=" : "Kein Speicher\tbei ARRAY-ReAlloc mit x1_dim=") +
      Num(dim) + " !!\n";
  AppendErrorFile(text.c_str());
  AppendLocation(file, line);
}

void GrowthReport(bool base, const char* file, int line) {
  AppendErrorFile(base ? "Kein Speicher bei ARRAY_BASE::ReAlloc !!\n" : "Kein Speicher bei ARRAY::ReAlloc !!\n");
  AppendLocation(file, line);
}

void SwapStop(const char* file, int line, int32_t i, int32_t j) {
  const std::string text = "ARRAY<T>::swap(" + Num(i) + "," + Num(j) + ")\n";
  FatalStop(file, line, text.c_str());
}

// Takes no file and line, as a destructor has no caller's location to pass on.
void DestructorStop(bool base) {
  FatalStop(base ? "Fehler bei ARRAY_BASE-Destruktor !!\n" : "Fehler bei ARRAY-Destruktor !!\n");
}

void EqualityUsedStop(bool other_operand) {
  CoreDumpStop(other_operand ? "ARRAY::operator== mit V.x1_used > V.x1_dim !\ncore dumped\t=> View\tstack !!\n"
                             : "ARRAY::operator== mit x1_used > x1_dim !\ncore dumped\t=> View\tstack !!\n");
}

}  // namespace kernel::array_detail
