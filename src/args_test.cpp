/*
 * Checks how a command line is turned into the arguments smartctl is run with, without running
 * smartctl. Each test hands words to parse, which puts a program name in front, runs parseargs on
 * them and feeds the result to mkargv, then flattens what mkargv wrote into one string to compare.
 * The tests are tables of cases: one for what passes through, one for the exact text of each
 * refusal, one for help and version, followed by short checks of the view, the device and the
 * limit on options. No state is shared between cases, since each call of parse builds its words
 * and its result anew.
 */
#include "args.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the command line of words, after tolvane's name, asks for, and the
// arguments after smartctl's name that it gives smartctl, space-separated.
struct parsed {
  // Outlives the words it was read from, so a test may read what, v, why and nopts here, and of
  // dev only whether it is null. The options are to be read from smart instead.
  cmdline c;
  // For a command line that does not run, "not run: " and the reason, so that a case expected to
  // pass shows in its failure message why it was refused.
  std::string smart;
  std::size_t argc; // how many arguments smartctl gets, its name among them
};

// Takes the words without the program name. The order inside matters: smart is put together while
// the local words still exist, because the cmdline may point into them.
parsed parse(const std::vector<std::string> &words) {
  std::vector<std::string> w = {"tolvane"};
  w.insert(w.end(), words.begin(), words.end());
  // parseargs wants pointers to writable characters, as main gets them, so they are taken from the
  // local copy w and not from the const words. w must not grow or change after this, or the
  // pointers would no longer hold.
  std::vector<char *> argv;
  argv.reserve(w.size() + 1);
  for (std::string &s : w)
    argv.push_back(s.data());
  // The null that ends main's argv. It is not counted in the argc passed below, which is w.size().
  argv.push_back(nullptr);
  // The braces zero the whole cmdline, so why reads as an empty string and nopts as 0 wherever
  // parseargs leaves them alone.
  parsed p{};
  // The null stands for an unset TOLVANE_TABLE, so that the outcome never depends on the
  // environment the tests run in.
  parseargs(static_cast<int>(w.size()), argv.data(), nullptr, &p.c);
  if (p.c.what != ask::run)
    p.smart = "not run: " + std::string(p.c.why);
  // smartctl's arguments, the device as given where there is one.
  const char *sargv[kargmax];
  std::size_t argc = mkargv(p.c, p.c.dev, sargv);
  // With a report on standard input the path given to mkargv is null, yet it is still counted as
  // an entry. For "-- -" the count of 3 (name, -A, null path) becomes 2. Without this the loop
  // below would append a null pointer to a std::string.
  if (p.c.dev == nullptr)
    argc--;
  // Starts at 1 to leave out smartctl's name, and does nothing unless the command line runs, so
  // the "not run" text stays as it is.
  for (std::size_t i = 1; p.c.what == ask::run && i < argc; i++) {
    if (i > 1)
      p.smart += ' ';
    p.smart += sargv[i];
  }
  // Counts smartctl's name and, where there is one, the device, but not the final null.
  p.argc = argc;
  // The pointers into w go with it.
  p.c.dev = p.c.dev != nullptr ? "(device)" : nullptr;
  return p;
}

// The words of line, split at its spaces.
std::vector<std::string> split(const std::string &line) {
  // There is no quoting: a value that holds a space cannot be written in such a line, and two
  // spaces in a row would give an empty word. An empty line gives no words.
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < line.size()) {
    std::size_t sp = line.find(' ', p);
    // At the last word sp is npos, and substr cuts the huge length down to the end of the line.
    // For "-H -i", the first pass takes "-H" and sets p to 3; the second finds no space, takes
    // "-i" and sets p to 5, which ends the loop.
    out.push_back(line.substr(p, sp - p));
    p = sp == std::string::npos ? line.size() : sp + 1;
  }
  return out;
}

// What reaches smartctl, in the caller's order, in every form that
// smartctl's getopt reads; what does not, whatever its form.
TEST(args, passed) {
  const struct {
    // want begins after smartctl's name and holds -A exactly once, however often the caller gave
    // it. To work out a case, follow which option takes which word: in "-s -H -t -n -B -i
    // /dev/sda", -s takes -H, -t takes -n and -B takes -i, so all six words vanish and "-A
    // /dev/sda" is left.
    std::string args, want;
  } cases[] = {
      {"/dev/nvme0", "-A /dev/nvme0"},
      {"-A /dev/nvme0", "-A /dev/nvme0"},
      {"--attributes -A /dev/nvme0", "-A /dev/nvme0"},
      {"--ata -n standby -A -i /dev/sda", "-A -n standby -i /dev/sda"},
      {"-A --nocheck=standby -v 190,temp10x -d sat /dev/sda",
       "-A -n standby -v 190,temp10x -d sat /dev/sda"},
      {"--nocheck standby,0 /dev/sda", "-A -n standby,0 /dev/sda"},
      {"-nstandby,3,5 /dev/sda", "-A -n standby,3,5 /dev/sda"},
      {"-n idle,255 -n sleep -n never /dev/sda",
       "-A -n idle,255 -n sleep -n never /dev/sda"},
      {"-Hi /dev/nvme0", "-A -H -i /dev/nvme0"},
      {"-iA /dev/nvme0", "-A -i /dev/nvme0"},
      {"-Hd sat /dev/sda", "-A -H -d sat /dev/sda"},
      {"-Hdsat /dev/sda", "-A -H -d sat /dev/sda"},
      {"-iHn standby /dev/sda", "-A -i -H -n standby /dev/sda"},
      {"--health --info /dev/sda", "-A -H -i /dev/sda"},
      {"-v 9,minutes -v 194,10xCelsius -v N,raw48:543210,Name_1 /dev/sda",
       "-A -v 9,minutes -v 194,10xCelsius -v N,raw48:543210,Name_1 /dev/sda"},
      {"--vendorattribute=5,raw16(raw16) -v193,raw24/raw24 /dev/sda",
       "-A -v 5,raw16(raw16) -v 193,raw24/raw24 /dev/sda"},
      {"-F samsung --firmwarebug=swapid -Fnologdir /dev/sda",
       "-A -F samsung -F swapid -F nologdir /dev/sda"},
      {"-T permissive --tolerance=verypermissive -Tnormal /dev/sda",
       "-A -T permissive -T verypermissive -T normal /dev/sda"},
      {"--tolerance conservative /dev/sda", "-A -T conservative /dev/sda"},
      // getopt_long takes a prefix that no other option begins.
      {"--noch=standby --dev sat --vend=9,minutes --heal /dev/sda",
       "-A -n standby -d sat -v 9,minutes -H /dev/sda"},
      // A second device type replaces the first, where it stood.
      {"-d sat -H -d megaraid,1 /dev/sg0", "-A -d megaraid,1 -H /dev/sg0"},
      {"-d sat+megaraid,1 -dnvme,0x1 /dev/sdc", "-A -d nvme,0x1 /dev/sdc"},
      // Nothing that writes, reads a file or changes the report's form,
      // nor the values such options take, whatever they look like.
      {"-s on -o off -S on -t short -C -X --set=standby,now -B /etc/x "
       "-r ioctl -g all -q silent -x -j --json -f brief /dev/sda",
       "-A /dev/sda"},
      {"-s -H -t -n -B -i /dev/sda", "-A /dev/sda"},
      {"-sdon -qHi -B+/etc/x -fbrief -x /dev/sda", "-A /dev/sda"},
      {"--smart on --get all --drivedb -H --format=brief "
       "--json=H --identify=n --scan --scan-open --badsum -i /dev/sda",
       "-A /dev/sda"},
      // What only reads a drive's logs and capabilities.
      {"-a -c /dev/sda", "-A -a -c /dev/sda"},
      {"--all --capabilities --capa /dev/sda", "-A -a -c -c /dev/sda"},
      {"-xac -Hcl error /dev/sda", "-A -a -c -H -c -l error /dev/sda"},
      {"-H -c -l error -l selftest -l selective -d ata /dev/sda",
       "-A -H -c -l error -l selftest -l selective -d ata /dev/sda"},
      {"--log=xerror,5,error --log xselftest,selftest -ldevstat,0x7 "
       "-l directory,g /dev/sda",
       "-A -l xerror,5,error -l xselftest,selftest -l devstat,0x7 "
       "-l directory,g /dev/sda"},
      // Logs that write to the drive or print raw pages are left out.
      {"-l scttempint,5 -l scterc,70,70 -l sataphy,reset -l gplog,0x30 "
       "-l smartlog,0x30 -l nvmelog,0x1,0x200 -l scterc /dev/sda",
       "-A -l scterc /dev/sda"},
      // The device after "--", which ends the options.
      {"-H -- /dev/sda", "-A -H /dev/sda"},
      {"-- -", "-A"},
      {"--ata /dev/sda", "-A /dev/sda"},
  };
  // EXPECT rather than ASSERT, so one failing case does not hide those after it; the printed args
  // tell which it was.
  for (const auto &c : cases)
    EXPECT_EQ(parse(split(c.args)).smart, c.want) << c.args;
}

// A value smartctl could take otherwise, or would refuse, is refused with
// the fault named, and nothing runs.
TEST(args, refused) {
  // Far longer than the 320 bytes of why. Its case expects the same shortened text, ending in
  // "...", as the case of 65 letters, so the message's length must not follow the value's.
  std::string big(5000, 'a');
  const struct {
    // Separate words rather than one line for split, because these cases need empty words and
    // values with spaces or a newline in them.
    std::vector<std::string> args;
    // The whole message, so any change to its wording must be made here too. A newline or an
    // escape byte in the caller's word is expected as '?', which keeps the message on one line,
    // while the UTF-8 letter is expected unchanged.
    const char *why;
  } cases[] = {
      {{}, "no device given"},
      {{""}, "the device is empty"},
      {{"-H"}, "no device: the last argument, '-H', begins with '-'"},
      {{"/dev/sda", "-d"},
       "no device: the last argument, '-d', begins with "
       "'-'"},
      {{"-B/etc/shadow"},
       "no device: the last argument, '-B/etc/shadow', "
       "begins with '-'"},
      {{"-d", "/dev/sda"}, "-d needs a value"},
      {{"--nocheck", "/dev/sda"}, "--nocheck needs a value"},
      {{"-H", "-v", "/dev/sda"}, "-v needs a value"},
      {{"-d", "sat;rm", "/dev/sda"},
       "-d: 'sat;rm' is not a device type that tolvane takes"},
      {{"--device=a b", "/dev/sda"},
       "--device: 'a b' is not a device type that tolvane takes"},
      {{"--dev=", "/dev/sda"},
       "--device: '' is not a device type that tolvane takes"},
      {{"-d", "-x", "/dev/sda"},
       "-d: '-x' is not a device type that tolvane takes"},
      {{"-d", "test", "/dev/sda"},
       "-d: 'test' is not a device type that tolvane takes"},
      {{"-d", "sat\nx", "/dev/sda"},
       "-d: 'sat?x' is not a device type that tolvane takes"},
      {{"-d", "\xc3\xb6", "/dev/sda"},
       "-d: '\xc3\xb6' is not a device type that tolvane takes"},
      {{"-d", std::string(65, 'a'), "/dev/sda"},
       "-d: 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "...' is not a device type that tolvane takes"},
      {{"-d", big, "/dev/sda"},
       "-d: 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "...' is not a device type that tolvane takes"},
      {{"-d", "jmb39x,0,force", "/dev/sda"},
       "-d: with 'jmb39x,0,force' smartctl writes sectors of the disk to "
       "reach the disks behind it; smartctl run by your own rights can still "
       "give tolvane a report: smartctl -A -d TYPE DEVICE | tolvane -"},
      {{"--device=sat+areca,1", "/dev/sda"},
       "--device: with 'sat+areca,1' smartctl sends the controller a WRITE "
       "BUFFER; smartctl run by your own rights can still give tolvane a "
       "report: smartctl -A -d TYPE DEVICE | tolvane -"},
      // What smartctl would refuse: an option of neither, a value where
      // none is taken, an option that a prefix leaves open, a second
      // device, whatever comes after "--".
      {{"-Z", "/dev/sda"}, "'-Z' is not an option"},
      {{"-HZi", "/dev/sda"}, "'-Z' is not an option"},
      {{"-\x1b", "/dev/sda"}, "'-?' is not an option"},
      {{"--ATA", "/dev/sda"}, "'--ATA' is not an option"},
      {{"--bogus=1", "/dev/sda"}, "'--bogus' is not an option"},
      {{"--ata=yes", "/dev/sda"}, "--ata takes no value"},
      {{"--heal=", "/dev/sda"}, "--health takes no value"},
      {{"--at", "/dev/sda"}, "'--at' could be --ata or --attributes"},
      {{"--=x", "/dev/sda"},
       "'--' could be --abort, --all, --ata, --attributes, --badsum, "
       "--capabilities, --captive, --copyright, --device, --drivedb, "
       "--firmwarebug, --format, --get, --health, --help, --identify, "
       "--info, --json, ..."},
      {{"--s=1", "/dev/sda"},
       "'--s' could be --saveauto, --scan, --scan-open, --set or --smart"},
      {{"/dev/nvme0", "/dev/nvme1"},
       "'/dev/nvme0' is a second device: tolvane reads one, the last "
       "argument"},
      {{"-H", "x y", "-i", "/dev/sda"},
       "'x y' is a second device: tolvane reads one, the last argument"},
      {{"-", "/dev/sda"},
       "'-' is a second device: tolvane reads one, the last argument"},
      {{"--", "-H", "/dev/sda"},
       "'-H' is a second device: tolvane reads one, the last argument"},
      {{"-H", "--", "--", "/dev/sda"},
       "'--' is a second device: tolvane reads one, the last argument"},
      // The device's fault is told before those of the options.
      {{"/dev/sda", "-H"},
       "no device: the last argument, '-H', begins with '-'"},
      {{"-d", "sat", "-"}, "-d does not go with -"},
      {{"-n", "bogus", "/dev/sda"}, "-n: 'bogus' is not a power mode"},
      {{"-n", "bogus,1", "/dev/sda"}, "-n: 'bogus' is not a power mode"},
      {{"-n", "Standby", "/dev/sda"}, "-n: 'Standby' is not a power mode"},
      {{"-n", "", "/dev/sda"}, "-n: '' is not a power mode"},
      {{"--nocheck=standby,256", "/dev/sda"},
       "--nocheck: '256' is not an exit status of 0 to 255"},
      {{"-n", "standby,", "/dev/sda"},
       "-n: '' is not an exit status of 0 to "
       "255"},
      {{"-n", "standby,1,2,3", "/dev/sda"},
       "-n: 'standby,1,2,3' has more than two statuses"},
      {{"-n", "standby,-1", "/dev/sda"},
       "-n: '-1' is not an exit status of "
       "0 to 255"},
      {{"-n", "standby,1;x", "/dev/sda"},
       "-n: '1;x' is not an exit status of "
       "0 to 255"},
      {{"-n", "never,0", "/dev/sda"},
       "-n: 'never,0' has a status, which never does not take"},
      {{"-n", "-H", "/dev/sda"}, "-n: '-H' is not a power mode"},
      {{"-v", "0,raw48", "/dev/sda"},
       "-v: '0,raw48' is not ID,FORMAT[:BYTEORDER][,NAME]"},
      {{"-v", "256,raw48", "/dev/sda"},
       "-v: '256,raw48' is not ID,FORMAT[:BYTEORDER][,NAME]"},
      {{"-v", "9", "/dev/sda"}, "-v: '9' is not ID,FORMAT[:BYTEORDER][,NAME]"},
      {{"-v", "9,", "/dev/sda"},
       "-v: '9,' is not ID,FORMAT[:BYTEORDER][,NAME]"},
      {{"-v", "help", "/dev/sda"},
       "-v: 'help' is not ID,FORMAT[:BYTEORDER][,NAME]"},
      {{"-v", "9,raw48 x", "/dev/sda"},
       "-v: '9,raw48 x' is not ID,FORMAT[:BYTEORDER][,NAME]"},
      {{"-v", "9,$x", "/dev/sda"},
       "-v: '9,$x' is not ID,FORMAT[:BYTEORDER][,"
       "NAME]"},
      {{"-F", "a;b", "/dev/sda"}, "-F: 'a;b' is not a firmware bug type"},
      {{"-F", "-x", "/dev/sda"}, "-F: '-x' is not a firmware bug type"},
      {{"-T", "lax", "/dev/sda"}, "-T: 'lax' is not a tolerance"},
      {{"-l", "-H", "/dev/sda"}, "-l: '-H' is not a log type"},
      {{"--log=directory,gs", "/dev/sda"},
       "--log: 'directory,gs' is not a log type"},
      {{"-l", "/dev/sda"}, "-l needs a value"},
      {{"--all=1", "/dev/sda"}, "--all takes no value"},
      // The first fault is the one told.
      {{"-T", "lax", "-n", "x", "/dev/sda"}, "-T: 'lax' is not a tolerance"},
      {{"-T", "lax", "-n", "x", ""}, "the device is empty"},
  };
  for (const auto &c : cases) {
    // Copies the cmdline out of the temporary that parse returns. why is an array inside it, so
    // the text is copied along and stays readable below.
    cmdline p = parse(c.args).c;
    EXPECT_EQ(p.what, ask::wrong) << c.why;
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(p.why, c.why);
  }
}

// -h and --help anywhere, even beside a fault, and --version.
TEST(args, asks) {
  const struct {
    std::vector<std::string> args;
    // Help wins over version and over a faulty option, but only where -h is read as an option:
    // after "--" it is a second device, and after -d or -n it is a value, both of which are wrong.
    ask want;
  } cases[] = {
      {{"--help"}, ask::help},
      {{"-h"}, ask::help},
      {{"/dev/sda", "--help"}, ask::help},
      {{"-h", "/dev/sda"}, ask::help},
      {{"-Hh", "/dev/sda"}, ask::help},
      {{"--usage", "/dev/sda"}, ask::help},
      {{"-d", "sat;rm", "-h", "/dev/sda"}, ask::help},
      {{"--version", "-h"}, ask::help},
      {{"--version"}, ask::version},
      {{"-V"}, ask::version},
      {{"--vers", "/dev/sda"}, ask::version},
      // A value is no option, whatever it reads.
      {{"-d", "--help", "/dev/sda"}, ask::wrong},
      {{"-n", "-h", "/dev/sda"}, ask::wrong},
      {{"--", "-h", "/dev/sda"}, ask::wrong},
      {{"-?", "/dev/sda"}, ask::help},
      {{"-"}, ask::run},
  };
  // The message gives only the number of words in the case, which narrows down the failing entry
  // but may fit several.
  for (const auto &c : cases)
    EXPECT_EQ(parse(c.args).c.what, c.want) << c.args.size();
}

TEST(args, views) {
  EXPECT_EQ(parse({"--ata", "/dev/sda"}).c.v, view::ata);
  EXPECT_EQ(parse({"-A", "--ata", "-i", "-"}).c.v, view::ata);
  EXPECT_EQ(parse({"/dev/sda"}).c.v, view::table);
  // A null dev is how the rest of the program is told to expect a report on standard input.
  EXPECT_EQ(parse({"-"}).c.dev, nullptr);
  EXPECT_NE(parse({"/dev/sda"}).c.dev, nullptr);
}

// However many options, smartctl's arguments stay within their bound.
TEST(args, bounded) {
  std::vector<std::string> many;
  // 256 options, 4 more than koptmax allows, so the limit is passed before the device is counted.
  for (std::size_t i = 0; i < kargmax; i++)
    many.emplace_back("-H");
  many.emplace_back("/dev/sda");
  cmdline c = parse(many).c;
  EXPECT_EQ(c.what, ask::wrong);
  EXPECT_STREQ(c.why, "more options than smartctl is given: 252 at most");
  // Keeps the first 252 options and the last word, the device, and so lands exactly on the limit,
  // which must still be accepted.
  many.erase(many.begin() + 252, many.end() - 1);
  parsed p = parse(many);
  EXPECT_EQ(p.c.what, ask::run);
  // The name, -A, 252 options and the device make 255, and the null fills the last of the 256
  // entries. If mkargv came to add another fixed argument, koptmax would have to shrink by one.
  EXPECT_EQ(p.argc, kargmax - 1);
}

} // namespace
