// Reading the report's lines from a byte source, in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "attr.h"

// A byte source for lnrd: stores at most n bytes at buf and returns how many,
// 0 at the end of input, or -1 with errno set when reading failed.
using rdfn = long (*)(void *ctx, char *buf, std::size_t n);

// What a reader calls before it reads more input, with its hookctx: the
// moment when whatever waits on the lines read so far must go out, as more
// input may be long in coming. Returns false to end the input there.
using hookfn = bool (*)(void *ctx);

// The nul of an lnrd whose unread bytes hold no NUL.
constexpr std::size_t knonul = static_cast<std::size_t>(-1);

// The bytes a line reader holds: a line that fits in them, newline and all,
// is handed out as it is.
constexpr std::size_t klinemax = std::size_t{128} * 1024;

// The bytes that lnmore reads past klinemax, so that a line that starts
// within the first klinemax bytes shows its first kpeekmax.
constexpr std::size_t kpeekmax = 32;

// The bytes of a line too long for its reader that can change what the line
// reads as: its first klinehead bytes (the section marker and the name), then
// one byte that shows a blank start is not blank, its first colon, and the
// value's 19 digits at most.
constexpr std::size_t klinehead = knamemax + 1;
constexpr std::size_t klongmax = klinehead + 24;

// The bytes of a long line's start that are kept as they came, for a
// message that shows the line.
constexpr std::size_t klongstart = 4096;

// What has been kept of a line too long for its reader.
struct lnlong {
  char buf[klongmax + 1];
  char start[klongstart]; // the line's first bytes, up to a NUL
  std::size_t nstart;
  bool last;          // the last line handed out was this one
  std::size_t n;      // bytes kept at buf
  std::uint64_t seen; // bytes of the line looked at
  unsigned char at;   // in the name, in the value, or past what matters
  bool blank;         // the line holds only spaces so far
  bool spilled;       // a byte of the value came after the first klinehead
  std::size_t numat;  // where in buf the value begins
  numscan num;        // the value read so far
};

// A line reader over a byte source.
struct lnrd {
  rdfn rd;
  void *ctx;
  hookfn refill; // called before each read of more input, or null
  void *refillctx;
  std::size_t pos; // first byte not yet returned
  std::size_t end; // one past the last byte read
  std::size_t nul; // the first NUL byte at or after pos, or knonul
  int err;         // errno of the failure that ended the input, or 0
  bool eof;
  bool got;        // a byte has been read: the input is not empty
  std::size_t lim; // the bytes of buf in use, <= klinemax
  lnlong lng;
  char buf[klinemax + kpeekmax + 1]; // a spare byte for a terminator
};

// Sets up r to read lines from rd with ctx, lim klinemax, without a hook.
void lninit(lnrd *r, rdfn rd, void *ctx);

// Reads the next line of r and trims it: one newline, then trailing spaces;
// a NUL byte ends the line's text. Sets *line to the text, NUL-terminated,
// valid until the next call, and returns its length. A line that fits in
// r->lim bytes with its newline, or in the bytes read ahead by lnmore,
// comes back as it is; a longer one comes back shortened to the bytes that
// klinehead names, so that it opens the section, ends it, holds a colon, and
// gives the name and the value just as the whole line would.
// Returns -1 at the end of input, and also on failure with r->err set.
long lnread(lnrd *r, char **line);

// The start of the line that lnread last handed out, as it came, up to its
// first NUL and at most klongstart bytes, where it was a line too long to
// hold, which lnread hands out shortened; empty otherwise.
inline std::string_view lnlongstart(const lnrd *r) {
  return r->lng.last ? std::string_view(r->lng.start, r->lng.nstart)
                     : std::string_view();
}

// The bytes r has read but not yet handed out as lines, as they came.
inline std::string_view lnheld(const lnrd *r) {
  return {r->buf + r->pos, r->end - r->pos};
}

// Reads more input after the bytes r holds, into the whole of its buffer,
// klinemax + kpeekmax bytes, whatever r->lim. Returns false, reading
// nothing, at the end of input, on failure (r->err set), or when the buffer
// is full.
bool lnmore(lnrd *r);

// Hands out the next bytes of the report as they came: the rest of the
// line that r is in, with its newline, where r holds it whole, or else all
// that r holds of it, the line going on after them. Valid until the next
// call. Empty at the end of input, and on failure with r->err set. A line
// longer than r's buffer comes in pieces, so memory stays bounded.
std::string_view lnpiece(lnrd *r);
