// The conversion of smartctl's report into a table, in either view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "findings.h"
#include "lines.h"
#include "view.h"

// How a conversion ended.
enum class cvend {
  section, // the section ended at its empty line
  eof,     // the report ended first
  read,    // reading the report failed
  write,   // writing the table failed
};

// The most of smartctl's message that a result keeps: its lines, and their
// bytes with their newlines.
constexpr std::size_t kmsglines = 10;
constexpr std::size_t kmsgmax = 4096;

// What a conversion found and did.
struct cvresult {
  cvend end;
  int err;        // errno of the read or write that failed, or 0
  bool empty;     // the report has not a byte
  bool section;   // the report has a health section
  bool started;   // it has a line that opens a part of smartctl's ("=== START
                  // OF"): before the section, or anywhere in a report without
  findings found; // what the report says of the drive
  // In the default view, for a report without a section: the report's
  // non-empty lines after its banner (the lines before its first empty
  // line, where it has one), each ending in a newline, cut to fit.
  std::size_t nmsg;
  std::size_t msglen;
  char msg[kmsgmax];
};

// Writes to out what view v prints before the report is read: the default
// table's header. Returns 0, or the errno of the write that failed.
int cvhead(view v, int out);

// Reads the report from in and writes on out what view v makes of it, after
// what cvhead wrote. The default table gets a row per attribute line of
// the health section. The ATA view is what smartctl prints for an ATA disk:
// a report without a section passes as it is; in one with a section, every
// line passes but the section, which becomes the ATA attribute table with
// smartctl's lines before it, and the two lines that read otherwise for an
// ATA disk: the start of the data section and the model's name. Everything
// made is out before in is read again. Memory stays bounded whatever the
// report.
cvresult convert(view v, lnrd *in, int out);
