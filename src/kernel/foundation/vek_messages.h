// Failure paths of the checked containers VEK_1D, VEK_2D and VEK_3D.
//
// The templates only compare and branch; every message is built here, out of
// line and marked cold, so the inline accessors stay small. Texts are printf
// formats whose %d fields give the kernel's decimal numbers.
#pragma once

#include <cstdint>

namespace kernel::vek_detail {

// Source tag the templates pass when one member performs a step through another.
inline constexpr const char* kCdaty = "cdaty";

// Located fatal stop with a formatted text.
[[noreturn, gnu::cold, gnu::noinline, gnu::format(printf, 3, 4)]]
void Stop(const char* file, int line, const char* fmt, ...);
// Unlocated fatal stop with a formatted text.
[[noreturn, gnu::cold, gnu::noinline, gnu::format(printf, 1, 2)]]
void StopUnlocated(const char* fmt, ...);
// Core dump stop (exit code 1) with a formatted text.
[[noreturn, gnu::cold, gnu::noinline, gnu::format(printf, 1, 2)]]
void CoreDump(const char* fmt, ...);
// Located report: text and location entry; the caller clears its ok flag and returns.
[[gnu::cold, gnu::noinline, gnu::format(printf, 3, 4)]]
void Report(const char* file, int line, const char* fmt, ...);

// The access stops, one per container: the hot accessors call only these.
[[noreturn, gnu::cold, gnu::noinline]]
void Vek1DAccessStop(const char* file, int line, int x1_dim, int i, int ab0);
// x2_dim may be null (no tables); it is read only at a valid row z.
[[noreturn, gnu::cold, gnu::noinline]]
void Vek2DAccessStop(const char* file, int line, int x1_dim, const int32_t* x2_dim, int z, int s);
// The tables may be null; each is read only at indices that its own level admits.
[[noreturn, gnu::cold, gnu::noinline]]
void Vek3DAccessStop(const char* file, int line, int x1_dim, const int32_t* x2_dim,
                     const int32_t* const* x3_dim, int x1, int x2, int x3);

}  // namespace kernel::vek_detail
