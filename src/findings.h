// What a report says of the drive, for its verdict: each fact is found by
// the part of the conversion that reads it, and kept here, in the result.
#pragma once

#include <cstdint>

// What smartctl's health check, which it makes when asked with -H, said.
enum class health {
  none,   // the report holds no health check
  passed, // PASSED
  failed, // FAILED!
};

struct findings {
  health check;         // before the section, what the check said
  bool failing;         // in the ATA table, a Pre-fail row is FAILING_NOW
  bool marginal;        // in the ATA table, any row is FAILING_NOW
  std::int64_t dropped; // lines the ATA table had no ID left for
  // Where the report holds smartctl's NVMe logs: a failed self-test that no
  // newer extended one outdates, and an error of the device's own in the
  // error log.
  bool failedtest;
  bool deverror;
};
