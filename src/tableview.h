// The default table: its header and its rows, the values scaled into 0..100
// by powers of ten.
#pragma once

#include <cstddef>
#include <cstdint>

#include "attr.h"

// The header line, newline included.
extern const char khdr[];

// The most bytes fmtrow writes, with room for the fixed-size moves that run
// past a field's end: a 19-digit number, a space, the name, a suffix moved
// in 8 bytes, " 0x0 ", VALUE, a space, WORST, " 0 - - - ", a 19-digit value
// and the newline.
constexpr std::size_t krowmax = 400;
static_assert(19 + 1 + knamemax + 8 + 5 + 6 + 1 + 3 + 9 + 19 + 1 <= krowmax);

// Writes at dst (krowmax bytes) the row numbered num >= 1 for the attribute
// whose name is the namelen <= knamemax bytes of the report at src, spaces
// and dots turned into underscores, and whose value is val >= 0; returns the
// row's length, newline included. Writes no NUL.
std::size_t fmtrow(char *dst, std::int64_t num, const char *src,
                   std::size_t namelen, std::int64_t val);
