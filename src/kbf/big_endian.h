// Big-endian encoding of the numbers of KBF files, byte by byte, whatever the
// byte order of the machine.
#pragma once

#include <bit>
#include <cstdint>

namespace kbf_detail {

inline void PutUInt32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint32_t GetUInt32BE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void PutInt32BE(uint8_t* p, int32_t v) { PutUInt32BE(p, static_cast<uint32_t>(v)); }
inline int32_t GetInt32BE(const uint8_t* p) { return static_cast<int32_t>(GetUInt32BE(p)); }

// IEEE single precision: the bit pattern travels as an unsigned 32-bit number.
inline void PutFloatBE(uint8_t* p, float v) { PutUInt32BE(p, std::bit_cast<uint32_t>(v)); }
inline float GetFloatBE(const uint8_t* p) { return std::bit_cast<float>(GetUInt32BE(p)); }

}  // namespace kbf_detail
