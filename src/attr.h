// The name and the value of an attribute line: "Data Units Read:    1,229".
#pragma once

#include <cstddef>
#include <cstdint>

// The longest attribute name.
constexpr std::size_t knamemax = 255;

// Writes at dst the n bytes at src with every space and dot turned into an
// underscore, as a name is made of the report's text, and returns n. Writes
// no terminator.
std::size_t fmtname(char *dst, const char *src, std::size_t n);

// Returns the first byte of [p, end) that is neither a space nor a tab, or end.
// Reads nothing outside the range.
const char *skipws(const char *p, const char *end);

// The reading of a value, which can stop at the end of the bytes it was
// given and go on with the next ones, so that a value is read the same from
// a line held whole and from one that streams past: blanks, then decimal
// digits with any commas among them, or hexadecimal digits after "0x";
// saturated at INT64_MAX. Digits grouped as another locale groups them,
// 1 to 3 then groups of exactly 3 after one separator ('.', a space, '\'',
// U+00A0 or U+202F in UTF-8), the same throughout, read as one number, as
// those joined by commas do; digits that do not fall in such groups read
// up to the first separator.
struct numscan {
  unsigned char at;    // where the reading stands
  unsigned char lead;  // the digits before a first separator, 4 for too many
  unsigned char sep;   // the separator of the groups, 0 until it is known
  unsigned char sepat; // the bytes of the separator read
  unsigned char ngrp;  // the digits of the group being read
  std::uint64_t v;     // the value so far, before any separator
  std::uint64_t grp;   // the value with the groups read, and their digits
  std::uint64_t whole; // the value with the groups that are complete
};
// Sets s up to read a value from its first byte.
void numinit(numscan *s);

// Reads the bytes of [p, end) that belong to the value into s, and returns
// the first that does not, or end when all do.
const char *numread(numscan *s, const char *p, const char *end);

// Whether s has met the value's end, so that no byte can change it.
bool numended(const numscan &s);

// Whether s has read a byte of the value beyond the blanks before it.
bool numbegun(const numscan &s);

// The value that s has read: as it stands, where the value has not ended.
std::int64_t numvalue(const numscan &s);

// Returns the value at the start of [p, end) after spaces and tabs, as
// numscan reads it: 0 when there is none.
std::int64_t parsenum(const char *p, const char *end);
