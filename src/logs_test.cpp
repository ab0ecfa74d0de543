/*
 * Checks what a smartctl report's NVMe logs make of two findings, a failed self-test and an error
 * of the device's own. Reports are put together as text, from a log's heading and rows printed in
 * fixed formats, and go through scaninit, scanbytes and scanend in that order. The resulting flags
 * are then compared with the wanted ones. The two tables of cases run twice, in large pieces and a
 * byte at a time, since the split of the input must not change the answer. The last test walks the
 * whole range of status code types and codes.
 */
#include "logs.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The two flags that the log scan can set, copied out of findings so that a case compares them in
// one step.
struct found {
  bool failedtest, deverror;
  bool operator==(const found &) const = default;
};

// Lets GoogleTest name the flags when a comparison fails, instead of dumping the bytes of the
// struct.
std::ostream &operator<<(std::ostream &os, const found &f) {
  return os << "{failedtest " << f.failedtest << ", deverror " << f.deverror
            << "}";
}

// The report read in pieces of n bytes, the last line perhaps without its
// newline.
found scan(const std::string &report, std::size_t n = 4096) {
  logscan s;
  // Must start zeroed: scaninit only stores the pointer, and the scan sets flags to true but does
  // not clear them.
  findings f{};
  scaninit(&s, &f);
  // n must not be 0, or i would never advance. The last piece may be shorter, as substr stops at
  // the end, and an empty report makes no call at all.
  for (std::size_t i = 0; i < report.size(); i += n)
    scanbytes(&s, std::string_view(report).substr(i, n));
  // A last line without its newline is still held in s and is judged here; after a report that
  // ends in a newline this does nothing.
  scanend(&s);
  return {f.failedtest, f.deverror};
}

// A row of the self-test log as smartctl prints it.
std::string test(unsigned num, const char *desc, const char *status) {
  // The columns add up to 103 characters, then the newline, so the row fits. A description over 17
  // characters or a status over 33 would push the later columns out of the places that the scan
  // reads, 5 for the description and 23 for the status.
  char row[160];
  std::snprintf(row, sizeof row,
                "%2u   %-17s %-33s %14s %12s %5s %3s %3s %4s\n", num, desc,
                status, "1210", "-", "1", "-", "-", "-");
  return row;
}

// A row of the error log as smartctl 7.4 and later print it: the message
// is theirs, 7.3 prints none.
std::string error(const char *status, const char *msg = "") {
  // The columns before the message take 68 characters. The status is the fifth word, and the scan
  // reads no further, so a message cannot change the result.
  char row[160];
  std::snprintf(row, sizeof row, "%3u %10u %5s %7s %7s %6s %12s %5s %5s%s%s\n",
                0U, 1U, "1", "0x0045", status, "-", "123456789", "1", "-",
                *msg != '\0' ? "  " : "", msg);
  return row;
}

// The status line and the column titles reach the row reader too, which drops them because their
// second character is no digit. The closing newline lets a test append rows directly.
const std::string kselftest = "Self-test Log (NVMe Log 0x06)\n"
                              "Self-test status: No self-test in progress\n"
                              "Num  Test_Description  Status                 "
                              "      Power_on_Hours  Failing_LBA  NSID Seg "
                              "SCT Code\n";
// The comma after 0x01 is part of what opens the log, so the "not supported" heading, which has a
// parenthesis there, opens none.
const std::string kerrors =
    "Error Information (NVMe Log 0x01, 16 of 64 entries)\n"
    "Num   ErrCount  SQId   CmdId  Status  PELoc          LBA  NSID    VS\n";

const char kok[] = "Completed without error";
const char kfail7[] = "Completed: failed segments";

// The self-test log, newest first, as smartctl judges an ATA disk's: a
// failure counts unless an extended test that passed is newer; an aborted
// test is no failure.
TEST(logs, selftest) {
  const found none{false, false}, failed{true, false};
  // Row order carries the meaning: an extended pass in row 0 makes the scan skip a failure in row
  // 1, while the reverse order reports the failure. The line of 300 blanks and an x outruns the
  // 256 bytes held, so it shows that a byte past those still keeps a line from counting as empty.
  // The row cut to 70 bytes still has its whole status, which ends at byte 56, but no newline.
  const struct {
    const char *why;
    std::string report;
    found want;
  } cases[] = {
      {"no log", "", none},
      {"none logged", kselftest + "No Self-tests Logged\n", none},
      {"a passed short test", kselftest + test(0, "Short", kok), none},
      {"result 7", kselftest + test(0, "Short", kfail7), failed},
      {"result 6",
       kselftest + test(0, "Extended", "Completed: unknown failed segment"),
       failed},
      {"result 5", kselftest + test(0, "Short", "Fatal or unknown test error"),
       failed},
      {"aborted, results 1 to 4, 8 and 9",
       kselftest + test(0, "Short", "Aborted: Self-test command") +
           test(1, "Short", "Aborted: Controller Reset") +
           test(2, "Extended", "Aborted: Namespace removed") +
           test(3, "Short", "Aborted: Format NVM command") +
           test(4, "Short", "Aborted: unknown reason") +
           test(5, "Short", "Aborted: sanitize operation"),
       none},
      {"a failure outdated by a newer passed extended test",
       kselftest + test(0, "Extended", kok) + test(1, "Short", kfail7), none},
      {"a failure that a newer short test does not outdate",
       kselftest + test(0, "Short", kok) + test(1, "Short", kfail7), failed},
      {"a failure newer than a passed extended test",
       kselftest + test(0, "Short", kfail7) + test(1, "Extended", kok), failed},
      {"a failed extended test outdates nothing",
       kselftest + test(0, "Extended", kfail7) + test(1, "Short", kfail7),
       failed},
      {"an aborted extended test outdates nothing",
       kselftest + test(0, "Extended", "Aborted: Self-test command") +
           test(1, "Short", kfail7),
       failed},
      {"the tenth entry and on",
       kselftest + test(0, "Short", kok) + test(10, "Short", kfail7), failed},
      {"7.5's heading",
       "Self-test Log (NVMe Log 0x06, NSID 0xffffffff)\n" +
           test(0, "Short", kfail7),
       failed},
      {"another namespace's failure",
       kselftest +
           " 0   Short             Completed: failed segments             "
           "1210         5000     2   1 0x2 0x81\n",
       failed},
      {"a test in progress",
       "Self-test Log (NVMe Log 0x06)\n"
       "Self-test status: Extended self-test in progress (40% completed)\n" +
           test(0, "Short", kok),
       none},
      {"not supported", "Self-tests not supported\n", none},
      {"a row before the log", test(0, "Short", kfail7) + kselftest, none},
      {"a row after the log's empty line",
       kselftest + test(0, "Short", kok) + "\n" + test(1, "Short", kfail7),
       none},
      {"a row after a line of blanks",
       kselftest + test(0, "Short", kok) + "   \n" + test(1, "Short", kfail7),
       none},
      {"a long line that is not blank does not end the log",
       kselftest + std::string(300, ' ') + "x\n" + test(1, "Short", kfail7),
       failed},
      {"the last line without its newline",
       kselftest + test(0, "Short", kfail7).substr(0, 70), failed},
      {"a status cut short is none",
       kselftest + test(0, "Short", "Completed: failed segment"), none},
      {"a status read whole, not word by word",
       kselftest + test(0, "Short", "Completed: failed segments x"), none},
      {"a description read whole",
       kselftest + test(0, "Extended x", kok) + test(1, "Short", kfail7),
       failed},
      {"a row out of its columns",
       kselftest +
           " 0  Short             Completed: failed segments             "
           "1210\n",
       none},
      {"the health section's count is no log",
       "Error Information Log Entries:      3\n" + test(0, "Short", kfail7),
       none},
      {"a second log starts afresh",
       kselftest + test(0, "Extended", kok) + "\n" + kselftest +
           test(0, "Short", kfail7),
       failed},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(scan(c.report), c.want) << c.why;
    // One byte per call makes the scan gather every line across calls, with headings, columns and
    // line ends all split.
    EXPECT_EQ(scan(c.report, 1), c.want) << c.why << ", a byte at a time";
  }
}

// The error log: an entry counts where its status is an error of the
// device's own.
TEST(logs, errors) {
  const found none{false, false}, failed{false, true};
  // For 0x0502, bits 1 to 8 give code 0x81 and bits 9 to 11 give type 2, which is not among the
  // invalid commands, so it counts. 0x0004 gives type 0, code 2, which is among them. 0x4004,
  // 0x8004 and 0x3004 differ from it only above bit 11, which is masked off. A "-" reads as
  // 0xffff, type 7 and code 0xff, and counts.
  const struct {
    const char *why;
    std::string report;
    found want;
  } cases[] = {
      {"none logged",
       "Error Information (NVMe Log 0x01, 16 of 64 entries)\n"
       "No Errors Logged\n",
       none},
      {"not supported",
       "Error Information (NVMe Log 0x01) not supported (guessed, override "
       "with '-l error,1')\n",
       none},
      {"Unrecovered Read Error", kerrors + error("0x0502"), failed},
      {"with its message, as 7.4 prints it",
       kerrors + error("0x0502", "Unrecovered Read Error"), failed},
      {"Invalid Field in Command", kerrors + error("0x0004"), none},
      {"three of them, as 7.4 prints them",
       kerrors + error("0x0004", "Invalid Field in Command") +
           error("0x0004", "Invalid Field in Command") +
           error("0x0004", "Invalid Field in Command"),
       none},
      {"an invalid field with More, Do Not Retry and CRD set",
       kerrors + error("0x4004") + error("0x8004") + error("0x3004"), none},
      {"the phase tag alone is no error", kerrors + error("0x0001"), none},
      {"no status", kerrors + error("0x0000"), none},
      {"a status of 0xffff, shown as -", kerrors + error("-"), failed},
      {"a device error after invalid ones",
       kerrors + error("0x0004") + "  - [2 unused entries]\n" + error("0x0502"),
       failed},
      {"the lines that are no entry",
       kerrors + "  - [1 unused entry]\n... (48 entries not read)\n", none},
      {"a count wider than its column",
       kerrors + "  0 12345678901     1  0x0045  0x0502      -    123456789"
                 "     1     -\n",
       failed},
      {"a status that smartctl does not print",
       kerrors + error("0x502") + error("0x00502") + error("502") +
           error("0xzz02"),
       none},
      {"a row after the log's empty line", kerrors + "\n" + error("0x0502"),
       none},
      {"a row before the log", error("0x0502") + kerrors, none},
      {"the header is no entry", kerrors, none},
      {"both logs",
       kerrors + error("0x0502") + "\n" + kselftest + test(0, "Short", kfail7),
       {true, true}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(scan(c.report), c.want) << c.why;
    // The status word is split here as well; a row is judged once its newline comes, not before.
    EXPECT_EQ(scan(c.report, 1), c.want) << c.why << ", a byte at a time";
  }
}

// Every status code type and status code: smartmontools' table of the
// statuses that it maps to EINVAL, as of its development head, by type.
TEST(logs, statuses) {
  // Written out apart from the table in logs.cpp, so a change to one alone fails here. Both hold
  // 36 pairs, 14 of type 0 and 22 of type 1.
  const std::pair<unsigned, std::vector<unsigned>> invalid[] = {
      {0,
       {0x01, 0x02, 0x0b, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x16, 0x1a,
        0x85, 0x86}},
      {1, {0x00, 0x01, 0x02, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0c, 0x0d, 0x0e,
           0x0f, 0x16, 0x1c, 0x20, 0x21, 0x22, 0x24, 0x2c, 0x2d, 0x80, 0x81}},
  };
  // Type takes 3 bits and code 8, so the loops cover all 2048 pairs.
  for (unsigned sct = 0; sct < 8; sct++)
    for (unsigned sc = 0; sc < 256; sc++) {
      bool isinvalid = false;
      // Type and code must both match: code 0x01 is invalid under types 0 and 1, but an error of
      // the device under type 2.
      for (const auto &[t, codes] : invalid)
        for (unsigned c : codes)
          isinvalid = isinvalid || (t == sct && c == sc);
      // Six characters and the terminator: the largest field, type 7 with code 0xff, prints as
      // 0x0ffe.
      char field[8];
      // The inverse of how the scan splits the field, with the phase tag in bit 0 left clear: type
      // 2 and code 0x81 give 0x400 | 0x102, or 0x0502.
      std::snprintf(field, sizeof field, "0x%04x", (sct << 9) | (sc << 1));
      // Type 0 with code 0 means success, so it is no error although the invalid list lacks it.
      bool want = (sct != 0 || sc != 0) && !isinvalid;
      EXPECT_EQ(scan(kerrors + error(field)).deverror, want)
          << "SCT " << sct << ", SC " << sc << ", field " << field;
    }
}

} // namespace
