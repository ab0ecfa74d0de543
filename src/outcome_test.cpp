/*
 * Feeds hand-made conversion results and wait statuses to judge, and checks the exit status and
 * the exact text it leaves for standard error. No smartctl runs and no device is opened: found
 * builds a result from a few letters, while exited and died build the status that a wait would
 * have given. One test walks a table of endings through both views, and the other fills the
 * message to its bound. Both compare only the first len bytes of the note, so a wrong length fails
 * as surely as a wrong word.
 */
#include "outcome.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// A wait status: smartctl exited with code, or died of signal sig.
int exited(int code) {
  // Linux keeps the exit code in bits 8 to 15 and leaves the low seven bits 0 for a normal exit:
  // exited(4) is 0x400, which WEXITSTATUS turns back into 4.
  return code << 8;
}
int died(int sig) {
  // The signal's number stands in the low seven bits, so died(SIGKILL) is 9. WIFEXITED is then
  // false, and finish goes on with code 0 where the death does not count, as with SIGPIPE.
  return sig;
}

// What a conversion found, in a few words: s a section, t a part of
// smartctl's started, e an empty report, p the check passed, f it failed,
// F a failing Pre-fail row, M a failing row, L a failed self-test, E a
// device error in the error log; its end, and its message's lines.
cvresult found(const char *what, cvend end = cvend::eof, const char *msg = "") {
  // Starts from an empty result, so that nmsg counts up from zero below and a case holds only what
  // its letters name.
  cvresult r{};
  r.end = end;
  std::string_view w(what);
  // Case matters: f is the failed check and F a failing row, e an empty report and E a device
  // error.
  auto has = [w](char c) { return w.find(c) != std::string_view::npos; };
  r.section = has('s');
  r.started = has('t');
  r.empty = has('e');
  // With both letters given, p would win over f.
  r.found.check = has('p')   ? health::passed
                  : has('f') ? health::failed
                             : health::none;
  r.found.failing = has('F');
  r.found.marginal = has('M');
  r.found.failedtest = has('L');
  r.found.deverror = has('E');
  // The text is copied without its final null, as msglen bounds it. It must fit r.msg, and a
  // message that is not empty must end in a newline, which notemsg looks for to close each line.
  r.msglen = std::strlen(msg);
  std::memcpy(r.msg, msg, r.msglen);
  // notemsg returns whether nmsg is other than 0, and finish picks its fallback line by that, so
  // the count must agree with the text.
  for (const char *p = msg; *p != '\0'; p++)
    r.nmsg += *p == '\n' ? 1 : 0;
  return r;
}

// Every way a run can end, in both views, from smartctl or from standard
// input (dev null), with its exit status and what standard error says.
TEST(outcome, judge) {
  const char *dev = "/dev/nvme0";
  const char nodev[] = "Smartctl open device: /dev/nvme1 failed: No such "
                       "device\n";
  // At 105 characters it is longer than a quoted name may be: the case below expects the first 64,
  // which are /dev/ and 59 of the d's, then three dots.
  const std::string longdev = "/dev/" + std::string(100, 'd');
  // finish notes the dropped lines before it looks at anything else, and they leave the status
  // alone.
  cvresult dropped = found("s");
  dropped.found.dropped = 30;
  // An end other than eof or section keeps judge out of finish, so the status 8 given with this
  // result in the ATA view still comes to 1.
  cvresult writefail = found("s", cvend::write);
  writefail.err = ENOSPC;
  cvresult readfail = found("", cvend::read);
  readfail.err = EIO;
  // st is a raw wait status and want an exit status. In the ATA view the two differ by the bits
  // atabits adds: "every bit" gives 8 | 16 | 64 | 128 = 216, and its M adds no 32, since that bit
  // needs a check that passed.
  const struct {
    const char *why;
    view v;
    const char *dev;
    cvresult r;
    int st;
    int want;
    std::string note;
  } cases[] = {
      {"a table", view::table, dev, found("st"), exited(0), 0, ""},
      {"a table whatever smartctl's status", view::table, dev, found("st"),
       exited(64), 0, ""},
      {"the default table takes no bit", view::table, dev, found("stpMFLE"),
       exited(0), 0, ""},
      {"the ATA view: smartctl's status", view::ata, dev, found("st"),
       exited(4), 4, ""},
      {"a failing row where the check passed", view::ata, dev, found("stpM"),
       exited(0), 32, ""},
      {"a failing Pre-fail row where it failed", view::ata, dev, found("stfFM"),
       exited(8), 24, ""},
      {"a failing row, the check failed: no Pre-fail row", view::ata, dev,
       found("stfM"), exited(8), 8, ""},
      {"a failing row without the check", view::ata, dev, found("stFM"),
       exited(0), 0, ""},
      {"a failed self-test", view::ata, dev, found("stL"), exited(0), 128, ""},
      {"a device error", view::ata, dev, found("stE"), exited(0), 64, ""},
      {"every bit", view::ata, dev, found("stfFMLE"), exited(8), 216, ""},
      {"the logs without a section", view::ata, dev, found("tLE"), exited(0),
       192, ""},
      {"the logs on standard input", view::ata, nullptr, found("tL"), 0, 128,
       ""},
      {"killed before the section ended", view::table, dev, found("st"),
       died(SIGKILL), 1, "tolvane: smartctl: killed by signal 9\n"},
      {"killed, in the ATA view", view::ata, dev, found("stLE"), died(SIGSEGV),
       1, "tolvane: smartctl: killed by signal 11\n"},
      {"killed after the section ended", view::table, dev,
       found("st", cvend::section), died(SIGKILL), 0, ""},
      {"dead of the pipe", view::table, dev, found("st"), died(SIGPIPE), 0, ""},
      {"dead of the pipe, in the ATA view", view::ata, dev, found("stp"),
       died(SIGPIPE), 0, ""},
      {"empty standard input", view::table, nullptr, found("e"), 0, 1,
       "tolvane: standard input: empty report\n"},
      {"empty standard input, in the ATA view", view::ata, nullptr, found("e"),
       0, 1, "tolvane: standard input: empty report\n"},
      {"standard input with only a message", view::table, nullptr,
       found("", cvend::eof, nodev), 0, 1,
       std::string("tolvane: standard input: ") + nodev},
      {"standard input with only a message, in the ATA view", view::ata,
       nullptr, found("", cvend::eof, nodev), 0, 1, ""},
      {"standard input with nothing of smartctl's", view::table, nullptr,
       found(""), 0, 1,
       "tolvane: standard input: no health section, and no message of "
       "smartctl's\n"},
      {"standard input without a section", view::table, nullptr, found("t"), 0,
       0,
       "tolvane: standard input: no NVMe health section in smartctl's "
       "report\n"},
      {"a drive that could not be read", view::table, dev,
       found("", cvend::eof, nodev), exited(2), 1,
       std::string("tolvane: smartctl: ") + nodev},
      {"a drive that could not be read, in the ATA view", view::ata, dev,
       found("", cvend::eof, nodev), exited(2), 2, ""},
      {"a drive that could not be read, and no message", view::table, dev,
       found("t"), exited(4), 1, "tolvane: smartctl: exit status 4\n"},
      {"a message, and nothing read", view::table, dev,
       found("", cvend::eof, "Device is in STANDBY mode, exit(0)\n"), exited(0),
       0, "tolvane: smartctl: Device is in STANDBY mode, exit(0)\n"},
      {"a message shown safe", view::table, dev,
       found("", cvend::eof,
             "a\033[2Jb\xe2\x80\xae"
             "c\nd\n"),
       exited(2), 1, "tolvane: smartctl: a?[2Jb?c\ntolvane: smartctl: d\n"},
      {"no health section", view::table, dev, found("t"), exited(0), 0,
       "tolvane: '/dev/nvme0': no NVMe health section in smartctl's "
       "report\n"},
      {"no health section, the device cut", view::table, longdev.c_str(),
       found("t"), exited(0), 0,
       "tolvane: '/dev/" + std::string(59, 'd') +
           "...': no NVMe health section in smartctl's report\n"},
      {"lines without an ID", view::ata, dev, dropped, exited(0), 0,
       "tolvane: the ATA table has no ID left for 30 more lines\n"},
      {"a write that failed", view::table, dev, writefail, exited(0), 1,
       "tolvane: write error: No space left on device\n"},
      {"a write that failed, in the ATA view", view::ata, dev, writefail,
       exited(8), 1, "tolvane: write error: No space left on device\n"},
      {"a read that failed", view::table, dev, readfail, exited(0), 1,
       "tolvane: read error: Input/output error\n"},
      {"standard input that could not be read", view::ata, nullptr, readfail, 0,
       1, "tolvane: standard input: Input/output error\n"},
  };
  for (const auto &c : cases) {
    // One object serves every case, so text left by an earlier case would show if judge did not
    // start its note afresh.
    static outcome o;
    judge(&o, c.v, c.dev, c.r, c.st);
    EXPECT_EQ(o.status, c.want) << c.why;
    EXPECT_EQ(std::string(o.note, o.len), c.note) << c.why;
  }
}

// What smartctl said is kept whole, its ten lines each after the prefix.
TEST(outcome, bound) {
  std::string msg;
  // Each line takes kmsgmax / 10 bytes with its newline, so the ten together never exceed kmsgmax.
  for (int i = 0; i < 10; i++)
    msg += std::string(kmsgmax / 10 - 1, 'x') + "\n";
  cvresult r = found("", cvend::eof, msg.c_str());
  static outcome o;
  // A null dev, with neither s nor t set, leads to the message under "standard input", the longer
  // of the two names. The prefix is 25 bytes, within the 32 that knotemax allows for each line.
  judge(&o, view::table, nullptr, r, 0);
  std::string want;
  for (int i = 0; i < 10; i++)
    want +=
        "tolvane: standard input: " + std::string(kmsgmax / 10 - 1, 'x') + "\n";
  EXPECT_EQ(std::string(o.note, o.len), want);
  EXPECT_EQ(o.status, 1);
}

} // namespace
