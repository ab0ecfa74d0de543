// The command line: what it asks of tolvane, and the arguments that reach
// smartctl, read as smartctl's own getopt would read them.
#pragma once

#include <cstddef>

#include "view.h"

// What the command line asks for.
enum class ask {
  run,     // convert a report
  help,    // print the help
  version, // print the version
  usage,   // nothing: it is wrong, for the reason in why
};

// The most arguments smartctl is run with, its name and the final null
// included.
constexpr std::size_t kargmax = 256;

// The longest value of an option passed on to smartctl.
constexpr std::size_t kvalmax = 64;

struct cmdline {
  ask what;
  view v;
  const char *dev;  // the device, or null for a report on standard input
  const char *type; // the device type smartctl is given, or null for none
  // smartctl's argv for the device: "smartctl", "-A", the reading options
  // passed on, in the caller's order, then the device and a null. Every
  // value stands alone, so smartctl never reads it as another option.
  const char *argv[kargmax];
  std::size_t argc;
  char why[320]; // for ask::usage, the fault, as one line without newline
};

// Reads tolvane's arguments, argv[0] being its name and the last the device,
// and table, the value of TOLVANE_TABLE or null: --ata, -h and --help
// anywhere, --version, and smartctl's reading options before the device
// (-d, -n, -H, -i, -A, -v, -F, -T, in their short, long and clustered
// forms), each value checked. smartctl's other options are ignored, each
// with the value it takes, so that nothing that writes to a drive, opens a
// file or changes the report's form ever reaches smartctl; an argument
// that smartctl would refuse, or a second device, is a usage error.
void parseargs(int argc, char *const argv[], const char *table, cmdline *c);
