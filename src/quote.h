// How a message shows text that came from outside: a caller's argument, the
// environment, a line of smartctl's.
#pragma once

#include <cstddef>
#include <string_view>

// The most bytes of a caller's text that a message shows.
constexpr std::size_t kquotemax = 64;

// The most bytes fmtquote writes: the two quotes, what it shows, "...".
constexpr std::size_t kquotelen = kquotemax + 5;

// Writes v into dst as fmtsafe does, at most its first kquotemax bytes and
// "..." where it was longer, between single quotes; returns the length
// written, at most kquotelen, with no NUL.
std::size_t fmtquote(char *dst, std::string_view v);

// Writes v into dst with each character that could move a terminal's cursor,
// forge a line or turn its text around shown as '?': C0 controls, DEL, C1
// controls whether as a byte or in UTF-8, U+2028 and U+2029, the
// bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069), and every byte that is no part of a whole
// UTF-8 character. Returns the length written, at most v.size(), with no
// NUL; dst may be v's own bytes.
std::size_t fmtsafe(char *dst, std::string_view v);

// Whether fmtsafe would leave every byte of v as it is.
bool issafe(std::string_view v);
