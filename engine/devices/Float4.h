#pragma once
// Four floats worked on at once. Each lane does the very IEEE operation the scalar code does, so
// a loop written with them, in the scalar loop's order of operations, gives the scalar loop's
// bits. The compiler's vector types carry them on aarch64 (NEON) and x86-64 (SSE). On ARMv7 the
// compiler keeps float code off NEON (NEON always flushes denormals), so they are NEON
// intrinsics there: the plug-in runs with flush-to-zero on, so its VFP code flushes them too, and
// the results agree. ARMv7 NEON has no division: that stays one VFP division per lane.

#include <cstdint>
#include <cstring>

#if defined(__ARM_NEON) && !defined(__aarch64__)
#include <arm_neon.h>
#define FZ_FLOAT4_NEON32 1
#else
#define FZ_FLOAT4_NEON32 0
#endif

namespace fz {

#if FZ_FLOAT4_NEON32

struct Float4 {
  float32x4_t v;
};
struct Mask4 {
  uint32x4_t v;
};

inline Float4 load4(const float* p) { return {vld1q_f32(p)}; }
inline void store4(float* p, Float4 x) { vst1q_f32(p, x.v); }
inline Float4 splat4(float x) { return {vdupq_n_f32(x)}; }
// Two values in the first two lanes, zeros in the others; and one lane's value.
inline Float4 pair4(float a, float b) { return {vsetq_lane_f32(b, vsetq_lane_f32(a, vdupq_n_f32(0.0f), 0), 1)}; }
template <int k>
float lane(Float4 x) {
  return vgetq_lane_f32(x.v, k);
}
inline Float4 operator+(Float4 a, Float4 b) { return {vaddq_f32(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {vsubq_f32(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {vmulq_f32(a.v, b.v)}; }
inline Float4 operator/(Float4 a, Float4 b) {
  float32x4_t q = a.v;
  q = vsetq_lane_f32(vgetq_lane_f32(a.v, 0) / vgetq_lane_f32(b.v, 0), q, 0);
  q = vsetq_lane_f32(vgetq_lane_f32(a.v, 1) / vgetq_lane_f32(b.v, 1), q, 1);
  q = vsetq_lane_f32(vgetq_lane_f32(a.v, 2) / vgetq_lane_f32(b.v, 2), q, 2);
  q = vsetq_lane_f32(vgetq_lane_f32(a.v, 3) / vgetq_lane_f32(b.v, 3), q, 3);
  return {q};
}
// (The compiler turns vcgtq_f32 and vcltq_f32 into scalar compares without -ffast-math; these two
// stay NEON instructions.)
inline Mask4 operator==(Float4 a, Float4 b) { return {vceqq_f32(a.v, b.v)}; }
// |a| > |b|, lane by lane.
inline Mask4 magnitudeGreater(Float4 a, Float4 b) { return {vcagtq_f32(a.v, b.v)}; }
// Lane by lane, m ? a : b.
inline Float4 select4(Mask4 m, Float4 a, Float4 b) { return {vbslq_f32(m.v, a.v, b.v)}; }
// The sign bit cleared (std::fabs), or taken from another lane (std::copysign).
inline Float4 abs4(Float4 a) {
  return {vreinterpretq_f32_u32(vandq_u32(vreinterpretq_u32_f32(a.v), vdupq_n_u32(0x7FFFFFFFu)))};
}
inline Float4 copySign4(Float4 magnitude, Float4 sign) {
  return {vbslq_f32(vdupq_n_u32(0x80000000u), sign.v, magnitude.v)};
}
// std::max for numbers (not NaN); of two zeros, either may come out.
inline Float4 max4(Float4 a, Float4 b) { return {vmaxq_f32(a.v, b.v)}; }

#else

using Float4Raw = float __attribute__((vector_size(16)));
using Mask4Raw = int32_t __attribute__((vector_size(16)));
struct Float4 {
  Float4Raw v;
};
struct Mask4 {
  Mask4Raw v;
};

inline Float4 load4(const float* p) {
  Float4 x;
  std::memcpy(&x.v, p, sizeof x.v);
  return x;
}
inline void store4(float* p, Float4 x) { std::memcpy(p, &x.v, sizeof x.v); }
inline Float4 splat4(float x) { return {Float4Raw{x, x, x, x}}; }
inline Float4 pair4(float a, float b) { return {Float4Raw{a, b, 0.0f, 0.0f}}; }
template <int k>
float lane(Float4 x) {
  return x.v[k];
}
inline Float4 operator+(Float4 a, Float4 b) { return {a.v + b.v}; }
inline Float4 operator-(Float4 a, Float4 b) { return {a.v - b.v}; }
inline Float4 operator*(Float4 a, Float4 b) { return {a.v * b.v}; }
inline Float4 operator/(Float4 a, Float4 b) { return {a.v / b.v}; }
inline Mask4 operator==(Float4 a, Float4 b) { return {a.v == b.v}; }
inline Float4 select4(Mask4 m, Float4 a, Float4 b) { return {m.v ? a.v : b.v}; }
inline Float4 abs4(Float4 a) {
  Mask4Raw bits;
  std::memcpy(&bits, &a.v, sizeof bits);
  bits &= 0x7FFFFFFF;
  Float4 x;
  std::memcpy(&x.v, &bits, sizeof bits);
  return x;
}
inline Mask4 magnitudeGreater(Float4 a, Float4 b) { return {abs4(a).v > abs4(b).v}; }
inline Float4 copySign4(Float4 magnitude, Float4 sign) {
  Mask4Raw m;
  Mask4Raw s;
  std::memcpy(&m, &magnitude.v, sizeof m);
  std::memcpy(&s, &sign.v, sizeof s);
  m = (m & 0x7FFFFFFF) | (s & int32_t(0x80000000u));
  Float4 x;
  std::memcpy(&x.v, &m, sizeof m);
  return x;
}
inline Float4 max4(Float4 a, Float4 b) { return {a.v < b.v ? b.v : a.v}; }

#endif

// The largest lane. The same as a std::max over the lanes in any order while no lane is NaN and
// no two lanes are zeros of opposite signs.
inline float largestLane(Float4 a) {
  float x[4];
  store4(x, a);
  float m = x[0];
  for (int32_t k = 1; k < 4; ++k) m = m < x[k] ? x[k] : m;
  return m;
}

}  // namespace fz
