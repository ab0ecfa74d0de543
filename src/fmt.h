// Writing numbers and text into a buffer, for the rows of both views: each
// routine writes at dst, returns the bytes it wrote, and writes no NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The decimal digits of u.
std::size_t ndigits(std::uint64_t u);

// u in decimal: at most 20 bytes.
std::size_t fmtu(char *dst, std::uint64_t u);

// u in decimal, with leading zeros to width digits; u < 10^width.
std::size_t fmt0(char *dst, std::uint64_t u, std::size_t width);

// 0 <= v <= 100 with two decimals, rounded exactly as printf's "%.2f"
// rounds it (the exact binary value, a tie to even).
std::size_t fmt2(char *dst, double v);

// s as it is.
inline std::size_t fmtlit(char *dst, std::string_view s) {
  std::memcpy(dst, s.data(), s.size());
  return s.size();
}

// s, then spaces up to width bytes in all; s is at most width bytes.
std::size_t fmtpad(char *dst, std::string_view s, std::size_t width);
