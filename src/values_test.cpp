/*
 * Runs tables of option values through checktype and checklog and compares each verdict with the
 * one written beside it. Both functions work on text alone, so no drive and no smartctl are
 * needed, and rows may stand in any order. Device types are split over two tests by the reason
 * checktype gives: null in the first, accepted or not, and set in the second. Log types need one
 * table, since checklog answers with a single three-way value. Checks are non-fatal and print the
 * value tested, so one run shows every row that fails.
 */
#include "values.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Each type that only reads, with its parameters at their bounds; beside
// each, forms smartctl refuses or that leave its manual's ranges.
TEST(devtype, reads) {
  // The refusals pin how the value is taken apart from the front. In "usbjmicron,x,p" the optional
  // ",p" is tried before ",x", so ",p" is left over and matches no port. "megaraid,01" fails on
  // its leading zero, and "nvme,0x100000000" does not fit in 32 bits. A tunnel is split at its
  // first plus, so "sat+megaraid,1+scsi" leaves "+scsi" behind the disk number and is refused.
  const struct {
    const char *t;
    bool ok;
  } cases[] = {
      {"ata", true},
      {"scsi", true},
      {"auto", true},
      {"marvell", true},
      {"nvme", true},
      {"nvme,0x1", true},
      {"nvme,0xffffffff", true},
      {"nvme,0xFF", true},
      {"nvme,0x100000000", false},
      {"nvme,1", false},
      {"nvme,", false},
      {"nvme,0x", false},
      {"nvme,0xg", false},
      {"sat", true},
      {"sat,auto", true},
      {"sat,12", true},
      {"sat,16", true},
      {"sat,0", true},
      {"sat,auto,16", true},
      {"sat,13", false},
      {"sat,", false},
      {"sat,16,auto", false},
      {"sat,+12", false},
      {"usbcypress", true},
      {"usbjmicron", true},
      {"usbjmicron,p", true},
      {"usbjmicron,x", true},
      {"usbjmicron,p,x,1", true},
      {"usbjmicron,0", true},
      {"usbjmicron,2", false},
      {"usbjmicron,x,p", false},
      {"usbprolific", true},
      {"usbsunplus", true},
      {"sntasmedia", true},
      {"sntjmicron", true},
      {"sntjmicron,0x1", true},
      {"sntjmicron,1", false},
      {"sntrealtek", true},
      {"megaraid,0", true},
      {"megaraid,127", true},
      {"megaraid,128", false},
      {"megaraid,01", false},
      {"megaraid,-1", false},
      {"megaraid,1x", false},
      {"megaraid", false},
      {"cciss,15", true},
      {"cciss,16", false},
      {"3ware,127", true},
      {"3ware,128", false},
      {"aacraid,0,0,66", true},
      {"aacraid,1,2,2147483647", true},
      {"aacraid,1,2,2147483648", false},
      {"aacraid,0,0", false},
      {"hpt,1/3", true},
      {"hpt,4/128/4", true},
      {"hpt,0/1", false},
      {"hpt,5/1", false},
      {"hpt,1/129", false},
      {"hpt,1/1/5", false},
      {"hpt,1/1/", false},
      {"sat+megaraid,1", true},
      {"sat,auto,12+cciss,0", true},
      {"scsi+aacraid,0,0,2", true},
      {"scsi+scsi", true},
      {"sat+scsi", true},
      {"sat+3ware,0", false},
      {"sat+sat", false},
      {"scsi+sat", false},
      {"sat+megaraid,1+scsi", false},
      {"nvme+megaraid,1", false},
      {"test", false},
      {"bogus", false},
      {"ATA", false},
      {"", false},
      {"sat ", false},
  };
  for (const auto &c : cases) {
    typecheck r = checktype(c.t);
    EXPECT_EQ(r.ok, c.ok) << c.t;
    // Holds for refused rows too: a malformed or unknown type gets no reason, which sets it apart
    // from a type that writes.
    EXPECT_EQ(r.writes, nullptr) << c.t;
  }
}

// The types with which smartctl writes, wherever they stand, are named.
TEST(devtype, writes) {
  // The search tries the start of the value and then the text after each plus: "sat+areca,1"
  // matches nothing at first, drops "sat+" and then matches "areca". Names match as prefixes, so
  // parameters are not checked here. The entry for usbcypress includes the comma, which is why the
  // bare type passes in the test above.
  for (const char *t : {"jmb39x,0", "jmb39x-q,2,s62,force", "jms56x,1",
                        "intelliprop,1", "intelliprop,1+sat", "areca,1",
                        "areca,1/2", "usbcypress,0x24", "usbcypress,0x2a",
                        "sat+areca,1", "sat+jmb39x,0", "scsi+intelliprop,0"}) {
    typecheck r = checktype(t);
    EXPECT_FALSE(r.ok) << t;
    // Only the presence of a reason is checked, so its wording can change without touching this
    // test.
    EXPECT_NE(r.writes, nullptr) << t;
  }
}

// Each log type as smartctl takes it, passed, left out or refused; beside
// each, the forms that smartctl refuses.
TEST(logtype, check) {
  // A count that cannot be taken leaves the text as it was, so "xerror,error" still ends in
  // ",error" and reads. The least count differs by type: "defects,0" reads while "error,0" does
  // not. "scterc" reads only as a whole word; with anything after its comma it falls to the never
  // list, whereas "gplog" needs that comma and more to be known at all.
  const struct {
    const char *t;
    logcheck want;
  } cases[] = {
      {"error", logcheck::reads},
      {"error,5", logcheck::reads},
      {"error,0", logcheck::none},
      {"error,", logcheck::none},
      {"error,x", logcheck::none},
      {"selftest", logcheck::reads},
      {"selftest,1", logcheck::none},
      {"selective", logcheck::reads},
      {"directory", logcheck::reads},
      {"directory,g", logcheck::reads},
      {"directory,s", logcheck::reads},
      {"directory,gs", logcheck::none},
      {"background", logcheck::reads},
      {"scttemp", logcheck::reads},
      {"scttempsts", logcheck::reads},
      {"scttemphist", logcheck::reads},
      {"scterc", logcheck::reads},
      {"scterc,70,70", logcheck::never},
      {"scterc,p", logcheck::never},
      {"scterc,reset", logcheck::never},
      {"xerror", logcheck::reads},
      {"xerror,5", logcheck::reads},
      {"xerror,5,error", logcheck::reads},
      {"xerror,error", logcheck::reads},
      {"xerror,0", logcheck::none},
      {"xerror,5,selftest", logcheck::none},
      {"xselftest", logcheck::reads},
      {"xselftest,3,selftest", logcheck::reads},
      {"xselftest,selftest", logcheck::reads},
      {"xselftest,5,error", logcheck::none},
      {"devstat", logcheck::reads},
      {"devstat,7", logcheck::reads},
      {"devstat,0x7", logcheck::reads},
      {"devstat,255", logcheck::reads},
      {"devstat,256", logcheck::none},
      {"devstat,x", logcheck::none},
      {"defects", logcheck::reads},
      {"defects,0", logcheck::reads},
      {"sataphy", logcheck::reads},
      {"sataphy,reset", logcheck::never},
      {"sasphy", logcheck::reads},
      {"sasphy,reset", logcheck::never},
      {"ssd", logcheck::reads},
      {"ssd,1", logcheck::none},
      {"scttempint,5", logcheck::never},
      {"gplog,0x30", logcheck::never},
      {"smartlog,0x30", logcheck::never},
      {"nvmelog,0x1,0x200", logcheck::never},
      {"gplog", logcheck::none},
      {"tapealert", logcheck::never},
      {"bogus", logcheck::none},
      {"", logcheck::none},
      {"-H", logcheck::none},
  };
  for (const auto &c : cases)
    EXPECT_EQ(checklog(c.t), c.want) << c.t;
}

} // namespace
