// The names that the kernel gives the majors of character devices, as
// /proc/devices lists them, and which of them are drives' nodes.
#pragma once

#include <string_view>

// /proc/devices, read whole, or nothing where it cannot be: a listing cut
// short could name a major by a part of its name. Valid until the next
// call.
std::string_view readdevices();

// Whether a character device of major number maj is a drive's node, or a
// RAID controller's that type talks to its drives through, by the names
// that devices, the text of /proc/devices, gives maj among its character
// devices: true only where it names maj and every name it gives is such.
bool isdrivechr(std::string_view devices, unsigned maj, const char *type);
