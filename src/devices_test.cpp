/*
 * Feeds isdrivechr fixed texts laid out as /proc/devices, so no result depends on the drivers of
 * the machine that runs the tests. One test holds the listing still and varies the major and the
 * device type; the other holds major 21 with no type and varies the text. Both walk a table with
 * EXPECT_EQ, so a case that fails is reported and the rest still run.
 */
#include "devices.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A listing as the kernel prints it, with names that begin as a drive's
// do, a major that two drivers share, and a drive's name among the block
// devices alone.
constexpr char klisting[] = "Character devices:\n"
                            "  1 mem\n"
                            "  4 /dev/vc/0\n"
                            "  4 tty\n"
                            "  4 ttyS\n"
                            " 21 sg\n"
                            " 90 twa\n"
                            " 91 twe\n"
                            " 92 twl\n"
                            " 93 sgx\n"
                            " 94 nvme\n"
                            " 94 watchdog\n"
                            " 95 nvm\n"
                            "241 nvme-generic\n"
                            "242 nvme\n"
                            "248 bsg\n"
                            "249 watchdog\n"
                            "\n"
                            "Block devices:\n"
                            "  7 loop\n"
                            "  8 sd\n"
                            "243 nvme\n"
                            "259 blkext\n";

// A character device's kind by its major's names, and for a RAID
// controller's own node, by the device type.
TEST(devices, drivechr) {
  // Major 94 is refused since every name of a major must pass: nvme does, then watchdog ends the
  // search with false. Majors 93 and 95 show that names are compared whole, sgx not passing as sg.
  // The type counts only for the 3ware majors and must start with "3ware,", comma included, so
  // "3ware" and "sat+3ware,0" fail.
  const struct {
    unsigned maj;
    const char *type;
    bool want;
  } cases[] = {
      {21, nullptr, true},        {21, "sat", true},
      {21, "3ware,0", true},      {241, nullptr, true},
      {242, nullptr, true},       {242, "nvme,0x1", true},
      {248, nullptr, true},       {1, nullptr, false},
      {4, nullptr, false},        {249, nullptr, false},
      {93, nullptr, false},       {94, nullptr, false},
      {95, nullptr, false},       {243, nullptr, false},
      {7, nullptr, false},        {8, nullptr, false},
      {0, nullptr, false},        {300, nullptr, false},
      {90, "3ware,0", true},      {91, "3ware,1", true},
      {92, "3ware,127", true},    {90, nullptr, false},
      {90, "sat", false},         {90, "3ware", false},
      {90, "sat+3ware,0", false}, {90, "3wareX,0", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isdrivechr(klisting, c.maj, c.type), c.want)
        << "major " << c.maj << ", type "
        << (c.type != nullptr ? c.type : "none");
}

// Only the listing's character devices count, in the kernel's lines.
TEST(devices, listing) {
  // 4294967317 is 2^32 + 21, which would wrap to 21 in 32 bits; from_chars reports it out of range
  // and the line is skipped. A trailing space stays part of the name, so "sg " matches no driver,
  // and an empty line closes the section.
  const struct {
    const char *text;
    bool want;
  } cases[] = {
      {"Character devices:\n 21 sg\n", true},
      {"Character devices:\n 21 sg", true},
      {"Character devices:\n21 sg\n", true},
      {"", false},
      {" 21 sg\n", false},
      {"Block devices:\n 21 sg\n", false},
      {"Character devices:\n\n 21 sg\n", false},
      {"Character devices:\nBlock devices:\n 21 sg\n", false},
      {"xCharacter devices:\n 21 sg\n", false},
      {"Character devices:\n 21sg\n", false},
      {"Character devices:\n 21 sg \n", false},
      {"Character devices:\n 21 \n", false},
      {"Character devices:\n 2 sg\n", false},
      {"Character devices:\n 211 sg\n", false},
      {"Character devices:\n 4294967317 sg\n", false},
      {"Character devices:\n  1 mem\n 21 sg\n", true},
      {"Block devices:\n  8 sd\n\nCharacter devices:\n 21 sg\n", true},
  };
  // PrintToString shows the newlines as escapes, which keeps a failing listing on one line.
  for (const auto &c : cases)
    EXPECT_EQ(isdrivechr(c.text, 21, nullptr), c.want)
        << testing::PrintToString(std::string(c.text));
}

} // namespace
