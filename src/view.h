// The ways a report can be printed: the command line chooses one, and the
// conversion prints the report in it.
#pragma once

enum class view {
  table, // the default table: numbered rows, values scaled into 0..100
  ata,   // smartctl's own output for an ATA disk, the NVMe lines as its table
};
