// The ATA view: the attribute table laid out as smartctl prints it for an
// ATA disk, each NVMe line numbered and named as the ATA attribute that
// means the same, so that monitoring written for ATA disks reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "findings.h"

// The header line, newline included.
extern const char katahdr[];

// The most bytes one row takes: RAW_VALUE starts at column 88 and holds at
// most 19 digits, then the newline.
constexpr std::size_t katarowmax = 87 + 19 + 1;

// The longest name the layout has room for.
constexpr std::size_t kwidthname = 23;

// The state of one table: the IDs taken, and the Available Spare row, which
// waits for the Available Spare Threshold that its THRESH shows.
struct atatable {
  bool used[256];
  char names[256][kwidthname]; // the name of each ID's row, for other lines
  unsigned char namelen[256];
  unsigned char named[256]; // the IDs whose rows have a name in names
  std::size_t nnamed;
  std::size_t nextfree;     // the first place in the free IDs not yet looked at
  bool sparewaits;          // the Available Spare row waits for its threshold
  std::int64_t spare;       // the Available Spare read
  std::int64_t sparethresh; // the Available Spare Threshold read, or -1
  findings *found;          // where the rows tell what they show: a row
                            // failing, a line left out for want of an ID
};

// Sets up t for a new table, whose rows tell what they show in found.
void atainit(atatable *t, findings *found);

// Writes at dst (2 * katarowmax bytes) the rows that the attribute line
// whose name is the namelen bytes at src, as the report has it, and whose
// value is val >= 0, read from the text text, makes in the ATA view, and
// returns their length: none while the Available Spare row waits, or for a
// temperature that is no number of degrees; two when the threshold frees
// the spare's. Counts the line in dropped when no ID is left for it.
std::size_t fmtata(atatable *t, char *dst, const char *src, std::size_t namelen,
                   std::string_view text, std::int64_t val);

// Writes at dst (katarowmax bytes) the row still waiting at the end of the
// section, if any, and returns its length.
std::size_t fmtataend(atatable *t, char *dst);
