// Reading the report's lines, and the names and numbers in them.
#pragma once

#include <cstddef>
#include <cstdint>

// A byte source for lnrd: stores at most n bytes at buf and returns how many,
// 0 at the end of input, or -1 with errno set when reading failed.
using rdfn = long (*)(void *ctx, char *buf, std::size_t n);

// The nul of an lnrd whose unread bytes hold no NUL.
constexpr std::size_t knonul = static_cast<std::size_t>(-1);

// A line reader: a growing buffer over a byte source. Memory grows only with
// the longest line; release it with lnfree.
struct lnrd {
  rdfn rd;
  void *ctx;
  char *buf;
  std::size_t cap; // bytes allocated at buf
  std::size_t pos; // first byte not yet returned
  std::size_t end; // one past the last byte read
  std::size_t nul; // the first NUL byte at or after pos, or knonul
  int err;         // errno of the failure that ended the input, or 0
  bool eof;
};

// Sets up r to read lines from rd with ctx. Allocates nothing yet.
void lninit(lnrd *r, rdfn rd, void *ctx);

// Releases the buffer of r.
void lnfree(lnrd *r);

// Reads the next line of r, whatever its length, and trims it: one newline,
// then trailing spaces; a NUL byte ends the line's text. Sets *line to the
// text, NUL-terminated, valid until the next call, and returns its length.
// Returns -1 at the end of input, and also on failure with r->err set.
long getline2(lnrd *r, char **line);

// A byte source over the file descriptor *(int *)ctx; retries on EINTR.
long fdread(void *ctx, char *buf, std::size_t n);

// A byte source over memory; ctx is a memsrc, consumed as it is read.
struct memsrc {
  const char *p;
  std::size_t n;
};
long memread(void *ctx, char *buf, std::size_t n);

// The name buffer of replacews, overwritten by each call.
extern char descbuf[256];

// The longest attribute name: what descbuf holds besides its terminator.
constexpr std::size_t knamemax = sizeof descbuf - 1;

// Returns descbuf holding the attribute name of src: its text before the first
// colon, at most 255 bytes, every space and dot turned into an underscore.
// Never changes src.
char *replacews(const char *src);

// Writes at dst the n bytes at src with every space and dot turned into an
// underscore, as replacews makes a name. Writes n bytes and no terminator.
void mkname(char *dst, const char *src, std::size_t n);

// Returns descbuf holding the n <= 255 bytes at src, every space and dot
// turned into an underscore: replacews for a caller that knows where the name
// ends. Never changes src.
char *replacewsn(const char *src, std::size_t n);

// Returns the first byte of [p, end) that is neither a space nor a tab, or end.
// Reads nothing outside the range.
const char *skipws(const char *p, const char *end);

// Returns the number at the start of data after spaces and tabs: decimal
// digits with any commas among them, or hexadecimal after "0x". 0 when there
// is none; saturates at INT64_MAX. Never reads past data's terminator.
std::int64_t strtolx(const char *data);
