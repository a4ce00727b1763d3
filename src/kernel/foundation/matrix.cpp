/*
 * Builds the error texts for the MATRIX template outside the template, so the code is not repeated
 * for each element type; the stops end in FatalStop, while the out-of-memory report returns to
 * ReAlloc.
 */
#include "kernel/foundation/matrix.h"

#include <string>

namespace kernel::matrix_detail {

namespace {

std::string NumText(int32_t v) { return std::to_string(v); }

}  // namespace

void NegativeRowsStop(const char* file, int line) { FatalStop(file, line, "MATRIX-ReAlloc mit z < 0\n"); }

// Row 4 asked to hold 2 elements in a 3-row matrix reads "MATRIX-ReAlloc(4,2) mit x1_dim=3".
void RowReAllocStop(const char* file, int line, int32_t z, int32_t s, int32_t x1_dim) {
  const std::string text = "MATRIX-ReAlloc(" + NumText(z) + "," + NumText(s) + ") mit x1_dim=" + NumText(x1_dim) + "\n";
  FatalStop(file, line, text.c_str());
}

// The row's capacity is not printed: when z lies within 1..x1_dim, s was the index out of range.
void AccessStop(const char* file, int line, int32_t x1_dim, int32_t z, int32_t s) {
  const std::string text =
      "Fehler bei MATRIX-Zugriff\tmit x1_dim=" + NumText(x1_dim) + " z=" + NumText(z) + " s=" + NumText(s) + "\n";
  FatalStop(file, line, text.c_str());
}

void X2UsedStop(const char* file, int line, int32_t z, int32_t x1_dim) {
  const std::string text =
      "MATRIX<T>::X2Used mit\tfalschem Argument\nz=" + NumText(z) + " x1_dim=" + NumText(x1_dim) + "\n";
  FatalStop(file, line, text.c_str());
}

void DimStop(const char* file, int line) { FatalStop(file, line, "MATRIX<T>::Dim mit falschem\tArgument\n"); }

// Must return, since ReAlloc clears ok afterwards and keeps the old elements.
void OutOfMemoryReport(const char* file, int line, bool existing_row) {
  AppendErrorFile(existing_row ? "Kein Speicher\tbei MATRIX-ReAlloc !!\n" : "Kein Speicher bei MATRIX-ReAlloc !!\n");
  AppendLocation(file, line);
}

}  // namespace kernel::matrix_detail
