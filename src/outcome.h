// What a run comes to: its exit status, and what standard error says of it,
// for each way it can end.
#pragma once

#include <cstddef>

#include "convert.h"

// The most bytes of what standard error says of a run: smartctl's message,
// a prefix before each of its lines, and tolvane's own few lines.
constexpr std::size_t knotemax = kmsgmax + kmsglines * 32 + 1024;

struct outcome {
  int status;
  std::size_t len;
  char note[knotemax]; // lines for standard error, each ending in a newline
};

// Judges the conversion r in view v of the report of a smartctl run for
// dev, the device as the caller gave it, that ended with the wait status
// st; dev null is a report on standard input, which no smartctl printed
// (st 0). The ATA view's status is smartctl's, with the bits that smartctl
// adds for an ATA disk in the same state: from its health check where it
// made one, and from the self-test and error logs where it printed them.
// The default table's tells only whether the drive could be read. Never
// prints.
void judge(outcome *o, view v, const char *dev, const cvresult &r, int st);

// Judges a command line that parseargs found wrong, for the reason why: the
// reason, then the usage.
void judgeargs(outcome *o, const char *why);

// Judges a device that checkdev refused, dev as the caller gave it.
// smartctl runs as root under sudo, so the caller's path is no more than a
// wish: the same words for every refusal keep it from telling what exists
// where the caller cannot look.
void judgedev(outcome *o, const char *dev);

// Judges a smartctl that could not be started, as spawn told it: err, and
// the call that failed, or null where smartctl itself could not be run.
void judgestart(outcome *o, int err, const char *call);

// Judges a write to standard output that failed with err.
void judgewrite(outcome *o, int err);
