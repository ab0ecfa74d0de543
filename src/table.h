// The attribute table: its header and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The header line, newline included.
extern const char khdr[];

// The most bytes fmtrow writes: a 255-byte name and the widest numbers.
constexpr std::size_t krowmax = 400;

// Writes at dst the value v, 0 <= v < 2^53, rounded to two decimals exactly
// as printf's "%.2f" does, and returns the number of bytes written (no NUL).
std::size_t fmt2(char *dst, double v);

// Writes at dst (krowmax bytes) the row numbered num for the attribute name
// (namelen bytes) with value val >= 0, newline included, and returns its
// length. Writes no NUL.
std::size_t fmtrow(char *dst, std::int64_t num, const char *name,
                   std::size_t namelen, std::int64_t val);

// fmtrow for a name as the report has it: the namelen <= 255 bytes at src go
// into the row as replacews would make them, with no copy through descbuf.
std::size_t fmtrowws(char *dst, std::int64_t num, const char *src,
                     std::size_t namelen, std::int64_t val);

// Writes the header line to out. Errors are left in out's error flag.
void puthdr(std::FILE *out);

// Writes one row to out. Errors are left in out's error flag.
void putrow(std::FILE *out, std::int64_t num, const char *name,
            std::int64_t val);
