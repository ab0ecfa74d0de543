// Two decimals, as printf's "%.2f" rounds them, for the table's VALUE.
#pragma once

#include <cstddef>

// Writes at dst the value 0 <= v <= 100 rounded to two decimals exactly as
// printf's "%.2f" does (the exact binary value, a tie to even), and returns
// the number of bytes it makes; may write up to 8 bytes. Writes no NUL.
std::size_t fmt2(char *dst, double v);
