// The command line: what it asks of tolvane, and the reading options that
// reach smartctl, read as smartctl's own getopt would read them.
#pragma once

#include <cstddef>

#include "view.h"

// What the command line asks for.
enum class ask {
  run,     // convert a report
  help,    // print the help
  version, // print the version
  wrong,   // nothing: the command line is wrong, for the reason in why
};

// The most arguments smartctl is run with, its name and the final null
// included.
constexpr std::size_t kargmax = 256;

// The most reading options passed on, each value counted apart: room is
// left for smartctl's name, its -A, the device and the null.
constexpr std::size_t koptmax = kargmax - 4;

struct cmdline {
  ask what;
  view v;
  const char *dev;  // the device as the caller gave it, or null for a report
                    // on standard input
  const char *type; // the device type smartctl is given, or null for none
  // The reading options passed on, in the caller's order, each as its short
  // option and its value as an argument of its own, so that smartctl never
  // reads a value as another option.
  const char *opts[koptmax];
  std::size_t nopts;
  char why[320]; // for ask::wrong, the fault, as one line without newline
};

// Reads tolvane's arguments, argv[0] being its name and the last the device,
// and table, the value of TOLVANE_TABLE or null: --ata, -h and --help
// anywhere, --version, and smartctl's reading options before the device
// (-a, -c, -d, -H, -i, -l, -A, -n, -v, -F, -T, in their short, long and
// clustered forms), each value checked. smartctl's other options are
// ignored, each with the value it takes, so that nothing that writes to a
// drive, opens a file or changes the report's form ever reaches smartctl;
// an argument that smartctl would refuse, or a second device, is wrong.
void parseargs(int argc, char *const argv[], const char *table, cmdline *c);

// Writes into argv, of kargmax entries, smartctl's arguments for c: its
// name, -A, c's options and then path, the device as smartctl is to open
// it, and a null. Returns how many it wrote before the null.
std::size_t mkargv(const cmdline &c, const char *path, const char *argv[]);

// Writes the usage, its lines each ending in a newline, into dst of n bytes,
// NUL-terminated; the options come from the same table that parseargs
// reads. Returns the length.
std::size_t fmtusage(char *dst, std::size_t n);

// Writes the help's paragraph on the options that pass on, as fmtusage
// writes the usage.
std::size_t fmthelp(char *dst, std::size_t n);
