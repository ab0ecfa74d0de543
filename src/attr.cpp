#include "attr.h"

#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// The top bit of every byte of w that equals a or b. Exact: no carry crosses
// from one byte into the next.
std::uint64_t matchbytes(std::uint64_t w, unsigned char a, unsigned char b) {
  constexpr std::uint64_t lo7 = 0x7f7f7f7f7f7f7f7f;
  std::uint64_t x = w ^ (0x0101010101010101 * a);
  std::uint64_t y = w ^ (0x0101010101010101 * b);
  // A byte's top bit is set here when the byte is not zero.
  std::uint64_t nx = ((x & lo7) + lo7) | x;
  std::uint64_t ny = ((y & lo7) + lo7) | y;
  return ~(nx & ny) & ~lo7;
}

} // namespace

// Performance-critical: every name passes here, eight bytes at a time.
// Guarded by the fmtname and convert tests and by bench/run.
std::size_t fmtname(char *dst, const char *src, std::size_t n) {
  constexpr std::uint64_t unders = 0x0101010101010101 * '_';
  auto word = [&](std::size_t i) {
    std::uint64_t w = 0;
    std::memcpy(&w, src + i, 8);
    std::uint64_t m = (matchbytes(w, ' ', '.') >> 7) * 0xff;
    w = (w & ~m) | (unders & m);
    std::memcpy(dst + i, &w, 8);
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; i++) {
      char c = src[i];
      dst[i] = (c == ' ' || c == '.') ? '_' : c;
    }
    return n;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8)
    word(i);
  // The last word overlaps the one before it instead of ending byte by byte;
  // rewriting a byte twice gives the same byte.
  word(n - 8);
  return n;
}

// Performance-critical: smartctl pads every value to a column, a score of
// blanks. Guarded by the skipws and convert tests and by bench/run.
const char *skipws(const char *p, const char *end) {
  // Four words are looked at together, each folded to a bit a byte, and the
  // first other byte is picked out with no jump: the padding's length varies
  // from line to line, so a jump on it would be mispredicted.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t lo7 = 0x7f7f7f7f7f7f7f7f;
    // Gathers the top bits of a word's bytes into its top byte, byte k's as
    // bit k: every product lands on a bit of its own, so none carries.
    constexpr std::uint64_t kgather = 0x0102040810204080;
    while (end - p >= 32) {
      std::uint32_t other = 0;
      for (unsigned j = 0; j < 4; j++) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + std::size_t{8} * j, 8);
        std::uint64_t top = ~matchbytes(w, ' ', '\t') & ~lo7;
        other |= static_cast<std::uint32_t>(((top >> 7) * kgather) >> 56)
                 << (8 * j);
      }
      // The first byte in memory is the lowest on a little-endian machine.
      if (other != 0)
        return p + std::countr_zero(other);
      p += 32;
    }
  }
  while (p < end && (*p == ' ' || *p == '\t'))
    p++;
  return p;
}

namespace {

// Where a reading stands: in the blanks before the value, on a first '0'
// that may open "0x", among decimal or hexadecimal digits, in a separator
// or among the digits of a group after one, or past the value's end, with
// or without having read a byte of it.
enum : unsigned char { kblank, kzero, kdec, khex, kgsep, kgdig, kend, kempty };

constexpr std::uint64_t kmax = INT64_MAX;

// For each byte: 2 for a digit, 1 for a comma, 0 for what ends a number.
struct numclass {
  unsigned char c[256];
};
constexpr numclass mknumclass() {
  numclass t{};
  for (int c = '0'; c <= '9'; c++)
    t.c[c] = 2;
  t.c[static_cast<unsigned char>(',')] = 1;
  return t;
}
constexpr numclass knumclass = mknumclass();

// Performance-critical: every decimal value passes here. Guarded by the
// parsenum and convert tests, the text fuzzer and bench/run.
const char *decdigits(std::uint64_t *pv, const char *p, const char *end) {
  // Every digit counts, however many leading zeros come first: a cut after
  // some count of digits would print a padded number as a wrong one.
  // A comma is skipped by arithmetic (it adds nothing) rather than by a
  // jump, because the digit groups fall at varying places and a jump on
  // them would be mispredicted. The sum is unsigned, so that a product that
  // is made and then dropped cannot overflow.
  constexpr std::uint64_t kcut = kmax / 10;
  std::uint64_t v = *pv;
  for (; p < end; p++) {
    auto c = static_cast<unsigned char>(*p);
    std::uint64_t d = c - std::uint64_t{'0'};
    // One jump for the end of the number, taken from a table: a compiler
    // would turn "digit or comma" back into two.
    std::uint64_t cls = knumclass.c[c];
    if (cls == 0)
      break;
    std::uint64_t isdig = cls >> 1;
    if (v < kcut) [[likely]]
      v += (v * 9 + d) & (0 - isdig);
    else if (isdig != 0)
      v = v > kcut || d > kmax % 10 ? kmax : v * 10 + d;
  }
  *pv = v;
  return p;
}

int hexval(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

const char *hexdigits(std::uint64_t *pv, const char *p, const char *end) {
  std::uint64_t v = *pv;
  for (int d; p < end && (d = hexval(*p)) >= 0; p++) {
    auto ud = static_cast<std::uint64_t>(d);
    v = v > (kmax - ud) / 16 ? kmax : v * 16 + ud;
  }
  *pv = v;
  return p;
}

// The separators between digit groups that locales other than C print:
// those of Debian's locale sources, U+202F, U+2019 and U+066C, and '.',
// a blank, '\'' and U+00A0, which others have printed. Where two begin
// alike, the bytes that differ tell them apart.
constexpr std::string_view kseps[] = {
    ".", " ", "'", "\xc2\xa0", "\xe2\x80\xaf", "\xe2\x80\x99", "\xd9\xac"};

// Returns which separator, counted from 1, the byte c begins, or 0 for none.
unsigned char sepof(char c) {
  for (std::size_t i = 0; i < std::size(kseps); i++)
    if (kseps[i][0] == c)
      return static_cast<unsigned char>(i + 1);
  return 0;
}

// Counts the leading digits: lead of them came before, and [p, q) holds
// more digits and commas. Returns 4 for more than 3, or once a comma comes:
// a value with commas is read as it always is.
unsigned char leadof(unsigned char lead, const char *p, const char *q) {
  auto n = static_cast<std::size_t>(q - p);
  if (lead + n > 3 || std::memchr(p, ',', n) != nullptr)
    return 4;
  return static_cast<unsigned char>(lead + n);
}

// Ends the reading of groups. Where every group had 3 digits, the value is
// all the complete groups; otherwise it is the digits before the first
// separator, as though no separator had followed.
void groupend(numscan *s, bool valid) {
  s->v = valid ? s->whole : s->v;
  s->at = kend;
}

// Two separators may share their first bytes (U+202F and U+2019 do).
// Returns the separator, counted from 1, whose first at bytes are those of
// separator k and whose next byte is c, or 0 for none.
unsigned char sepnext(unsigned char k, std::size_t at, char c) {
  std::string_view head = kseps[k - 1].substr(0, at);
  for (std::size_t i = 0; i < std::size(kseps); i++)
    if (kseps[i].size() > at && kseps[i].starts_with(head) && kseps[i][at] == c)
      return static_cast<unsigned char>(i + 1);
  return 0;
}

// Reads c, a byte where a separator is due. Returns false where c is no
// part of one, so that the value ended before it. Until the first group has
// been read, the separator is not settled: another that begins with the
// same bytes may still be the one.
bool sepbyte(numscan *s, char c) {
  unsigned char k = s->sep != 0 ? s->sep : sepof(c);
  bool first = s->grp == s->v;
  if (k != 0 && first && c != kseps[k - 1][s->sepat])
    k = sepnext(k, s->sepat, c);
  if (k == 0 || c != kseps[k - 1][s->sepat]) {
    groupend(s, true);
    return false;
  }
  s->sep = k;
  if (++s->sepat == kseps[k - 1].size()) {
    s->at = kgdig;
    s->ngrp = 0;
  }
  return true;
}

// What a byte in a group turns out to be: one of its digits, the start of
// the next separator, or a byte after the value's end.
enum grpstep : unsigned char { kdigit, knextsep, kover };

grpstep grpbyte(numscan *s, char c) {
  if (c >= '0' && c <= '9') {
    if (++s->ngrp > 3) {
      groupend(s, false);
      return kover;
    }
    auto d = static_cast<std::uint64_t>(c - '0');
    s->grp = s->grp > (kmax - d) / 10 ? kmax : s->grp * 10 + d;
    if (s->ngrp == 3)
      s->whole = s->grp;
    return kdigit;
  }
  // A group short of 3 digits spoils them all; a separator that no digit
  // follows is no part of the value.
  if (s->ngrp != 0 && s->ngrp != 3) {
    groupend(s, false);
    return kover;
  }
  if (s->ngrp == 0 || c != kseps[s->sep - 1][0]) {
    groupend(s, true);
    return kover;
  }
  s->at = kgsep;
  s->sepat = 0;
  return knextsep;
}

// Reads the separators and digit groups of [p, end) into s, a byte at a
// time: only a value of another locale comes here. Returns the first byte
// that is no part of the value, or end.
const char *groups(numscan *s, const char *p, const char *end) {
  while (p < end) {
    if (s->at == kgsep) {
      if (!sepbyte(s, *p))
        return p;
      p++;
      continue;
    }
    grpstep step = grpbyte(s, *p);
    if (step == kover)
      return p;
    // The byte that opens a separator is read again, as the separator's.
    if (step == kdigit)
      p++;
  }
  return p;
}

// Reads decimal digits and commas into s, then the groups of another
// locale where a separator follows a first group.
const char *decimal(numscan *s, const char *p, const char *end) {
  const char *q = p;
  p = decdigits(&s->v, p, end);
  if (s->lead < 4)
    s->lead = leadof(s->lead, q, p);
  if (p == end)
    return p;
  if (s->lead == 0 || s->lead > 3 || sepof(*p) == 0) {
    s->at = kend;
    return p;
  }
  s->at = kgsep;
  s->grp = s->whole = s->v;
  return groups(s, p, end);
}

} // namespace

void numinit(numscan *s) {
  s->at = kblank;
  s->lead = 0;
  s->sep = 0;
  s->sepat = 0;
  s->ngrp = 0;
  s->v = 0;
  s->grp = 0;
  s->whole = 0;
}

std::int64_t numvalue(const numscan &s) {
  std::uint64_t v = s.v;
  // A value that stopped among its groups: those that are whole count, but
  // one cut short spoils them all.
  if (s.at == kgsep || s.at == kgdig)
    v = s.at == kgdig && s.ngrp != 0 && s.ngrp != 3 ? s.v : s.whole;
  return static_cast<std::int64_t>(v);
}

bool numended(const numscan &s) {
  return s.at == kend || s.at == kempty;
}

bool numbegun(const numscan &s) {
  return s.at != kblank && s.at != kempty;
}

// Performance-critical: every value passes here, mostly read whole at
// once; written without a loop over its states, which a value passes in
// order. Guarded by the parsenum and numscan tests, the text fuzzer and
// bench/run.
const char *numread(numscan *s, const char *p, const char *end) {
  if (s->at == kblank) {
    p = skipws(p, end);
    if (p == end)
      return p;
    if (*p == '0') {
      // No locale groups a number that begins with 0: "0.123" is a fraction.
      s->at = kzero;
      s->lead = 4;
      p++;
    } else {
      s->at = knumclass.c[static_cast<unsigned char>(*p)] != 0 ? kdec : kempty;
    }
  }
  if (s->at == kzero) {
    // "0x" opens a hexadecimal value; any other '0' is a decimal digit.
    if (p == end)
      return p;
    if (*p == 'x') {
      s->at = khex;
      p++;
    } else {
      s->at = kdec;
    }
  }
  if (s->at == khex) {
    p = hexdigits(&s->v, p, end);
    if (p < end)
      s->at = kend;
    return p;
  }
  if (s->at == kdec)
    return decimal(s, p, end);
  if (s->at == kgsep || s->at == kgdig)
    p = groups(s, p, end);
  return p;
}

std::int64_t parsenum(const char *p, const char *end) {
  numscan s;
  numinit(&s);
  numread(&s, p, end);
  return numvalue(s);
}
