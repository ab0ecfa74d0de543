#include "quote.h"

#include <cstring>

namespace {

// The length of the UTF-8 character that the byte b opens, with the range
// [*lo, *hi] that its second byte must lie in, or 0 where b opens none.
// Overlong forms and surrogates are no characters: a terminal may read them
// otherwise than a check would.
std::size_t seqlen(unsigned char b, unsigned *lo, unsigned *hi) {
  *lo = 0x80;
  *hi = 0xbf;
  if (b >= 0xc2 && b <= 0xdf)
    return 2;
  if (b >= 0xe0 && b <= 0xef) {
    *lo = b == 0xe0 ? 0xa0 : 0x80;
    *hi = b == 0xed ? 0x9f : 0xbf;
    return 3;
  }
  if (b >= 0xf0 && b <= 0xf4) {
    *lo = b == 0xf0 ? 0x90 : 0x80;
    *hi = b == 0xf4 ? 0x8f : 0xbf;
    return 4;
  }
  return 0;
}

// Whether the whole character of len bytes at s is one that a terminal
// takes for a control: C1, U+0080 to U+009F; the line and paragraph
// separators, U+2028 and U+2029; and the bidirectional formatting
// characters, which turn the rest of a line around: U+061C, U+200E,
// U+200F, U+202A to U+202E and U+2066 to U+2069.
bool iscontrol(const unsigned char *s, std::size_t len) {
  if (len == 2)
    return (s[0] == 0xc2 && s[1] <= 0x9f) || (s[0] == 0xd8 && s[1] == 0x9c);
  if (len != 3 || s[0] != 0xe2)
    return false;
  if (s[1] == 0x80)
    return s[2] == 0x8e || s[2] == 0x8f || (s[2] >= 0xa8 && s[2] <= 0xae);
  return s[1] == 0x81 && s[2] >= 0xa6 && s[2] <= 0xa9;
}

// Returns the length of the UTF-8 character at s, of the n bytes there,
// where it is whole and safe to show; 0 otherwise.
std::size_t safechar(const unsigned char *s, std::size_t n) {
  if (s[0] >= 0x20 && s[0] < 0x7f)
    return 1;
  unsigned lo = 0, hi = 0;
  std::size_t len = seqlen(s[0], &lo, &hi);
  if (len == 0 || n < len || s[1] < lo || s[1] > hi)
    return 0;
  for (std::size_t i = 2; i < len; i++)
    if ((s[i] & 0xc0) != 0x80)
      return 0;
  return iscontrol(s, len) ? 0 : len;
}

// Returns how many bytes fmtsafe takes at s, of the n bytes there: a safe
// character whole; a control character whole, so that it shows as one '?';
// anything else a byte at a time.
std::size_t charlen(const unsigned char *s, std::size_t n, bool *safe) {
  std::size_t len = safechar(s, n);
  *safe = len != 0;
  if (len != 0)
    return len;
  unsigned lo = 0, hi = 0;
  len = seqlen(s[0], &lo, &hi);
  return len != 0 && n >= len && s[1] >= 0x80 && iscontrol(s, len) ? len : 1;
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

bool issafe(std::string_view v) {
  const auto *s = reinterpret_cast<const unsigned char *>(v.data());
  for (std::size_t i = 0; i < v.size();) {
    bool safe = false;
    i += charlen(s + i, v.size() - i, &safe);
    if (!safe)
      return false;
  }
  return true;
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
  if (cut < v.size())
    for (char ch : std::string_view("..."))
      dst[n++] = ch;
  dst[n++] = '\'';
  return n;
}
