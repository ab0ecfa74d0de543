#include "quote.h"

#include <cstring>

namespace {

// The length of the UTF-8 character at s, of the n bytes there, if it is a
// whole one that is safe to show; 0 if it is none, or one shown as '?'.
// Overlong forms and surrogates are no characters: a terminal may read them
// otherwise than a check would.
std::size_t safechar(const unsigned char *s, std::size_t n) {
  unsigned char b = s[0];
  if (b >= 0x20 && b < 0x7f)
    return 1;
  std::size_t len = 0;
  unsigned lo = 0x80, hi = 0xbf; // the range of the second byte
  if (b >= 0xc2 && b <= 0xdf) {
    len = 2;
  } else if (b >= 0xe0 && b <= 0xef) {
    len = 3;
    lo = b == 0xe0 ? 0xa0 : 0x80;
    hi = b == 0xed ? 0x9f : 0xbf;
  } else if (b >= 0xf0 && b <= 0xf4) {
    len = 4;
    lo = b == 0xf0 ? 0x90 : 0x80;
    hi = b == 0xf4 ? 0x8f : 0xbf;
  }
  if (len == 0 || n < len || s[1] < lo || s[1] > hi)
    return 0;
  for (std::size_t i = 2; i < len; i++)
    if ((s[i] & 0xc0) != 0x80)
      return 0;
  // C1 controls, U+0080 to U+009F; the line and paragraph separators.
  if (b == 0xc2 && s[1] <= 0x9f)
    return 0;
  if (b == 0xe2 && s[1] == 0x80 && (s[2] == 0xa8 || s[2] == 0xa9))
    return 0;
  return len;
}

// The length of the character at s, of the n bytes there, as fmtsafe takes
// it: a safe one whole, anything else a byte at a time, or a C1 control and
// the two separators whole, so that each shows as one '?'.
std::size_t charlen(const unsigned char *s, std::size_t n, bool *safe) {
  std::size_t len = safechar(s, n);
  *safe = len != 0;
  if (len != 0)
    return len;
  if (n >= 2 && s[0] == 0xc2 && s[1] >= 0x80 && s[1] <= 0x9f)
    return 2;
  if (n >= 3 && s[0] == 0xe2 && s[1] == 0x80 && (s[2] == 0xa8 || s[2] == 0xa9))
    return 3;
  return 1;
}

} // namespace

std::size_t fmtsafe(char *dst, std::string_view v) {
  const auto *s = reinterpret_cast<const unsigned char *>(v.data());
  std::size_t n = v.size(), out = 0;
  for (std::size_t i = 0; i < n;) {
    bool safe = false;
    std::size_t len = charlen(s + i, n - i, &safe);
    if (safe)
      std::memmove(dst + out, v.data() + i, len);
    else
      dst[out] = '?';
    out += safe ? len : 1;
    i += len;
  }
  return out;
}

std::size_t fmtquote(char *dst, std::string_view v) {
  // Cut where a character begins, as fmtsafe reads them, so that the cut
  // makes no '?' of its own.
  const auto *s = reinterpret_cast<const unsigned char *>(v.data());
  std::size_t cut = 0;
  while (cut < v.size()) {
    bool safe = false;
    std::size_t len = charlen(s + cut, v.size() - cut, &safe);
    if (cut + len > kquotemax && v.size() > kquotemax)
      break;
    cut += len;
  }
  std::size_t n = 0;
  dst[n++] = '\'';
  n += fmtsafe(dst + n, v.substr(0, cut));
  if (cut < v.size()) {
    std::memcpy(dst + n, "...", 3);
    n += 3;
  }
  dst[n++] = '\'';
  return n;
}
