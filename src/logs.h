// The NVMe logs that smartctl prints, the self-test log and the error log,
// judged as smartctl judges an ATA disk's: a failed self-test that no newer
// extended one outdates, and an error that the drive itself made.
#pragma once

#include <cstddef>
#include <string_view>

#include "findings.h"

// The most bytes of a line that can change what it says of a log.
constexpr std::size_t kloglinemax = 256;

// Where the reading stands, and the line being read.
struct logscan {
  unsigned char in; // the log whose lines come now, or none
  bool outdated;    // an extended self-test passed, newer than the rest
  findings *found;  // where the logs tell a failed self-test that no newer
                    // extended one outdates, as bit 7 of smartctl's status
                    // says of an ATA disk, and an error of the device's own
                    // in the error log, as bit 6 does
  std::size_t n;    // bytes of the current line held, at most kloglinemax
  bool past;        // the line has a byte other than a space past those
  char line[kloglinemax];
};

// Sets up s to read a report from its start and tell what its logs hold in
// found.
void scaninit(logscan *s, findings *found);

// Reads the bytes b, the next of the report, as they came: whole lines
// however they are split, each kept to its first kloglinemax bytes.
void scanbytes(logscan *s, std::string_view b);

// Reads a line that scanbytes holds without its newline, at the end of the
// report.
void scanend(logscan *s);
