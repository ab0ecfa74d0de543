// Which device paths root's smartctl is given to open: drives' nodes under
// /dev, in folders where none but root can change or make an entry.
#pragma once

// What a device path was found to be.
enum class devkind {
  drive,   // a drive's node: smartctl is given the path it resolves to
  missing, // nothing under /dev yet: smartctl is given it, to say so
  refused, // anything else, told alike whether it exists or not
};

// Decides on dev, as given, with type the device type given with -d or
// null, and writes into path, of PATH_MAX bytes, the path, with its NUL,
// to give smartctl where dev is a drive or missing; never prints or exits.
// A dev that a message could not show as it is (see issafe) is refused.
devkind checkdev(const char *dev, const char *type, char *path);
