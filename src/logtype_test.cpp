/*
 * Holds checklog to a table of -l values, each beside the one of the three answers it must give.
 * checklog tries the reading forms first and the never forms only on what those turn down, so a
 * row that wants none has to fail both. The rows share no state, so their order is free.
 */
#include "logtype.h"

#include <gtest/gtest.h>

namespace {

// Each log type as smartctl takes it, passed, left out or refused; beside
// each, the forms that smartctl refuses.
TEST(logtype, check) {
  // Near pairs pin the limits: error,0 fails as its count starts at 1, while defects,0 passes as
  // its count starts at 0; devstat,256 parses but exceeds 255. For scterc,70,70 the whole-word
  // match fails, then the prefix with its comma gives never; a bare gplog lacks that comma and
  // gives none.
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
  // A mismatch doesn't end the loop, so one run reports every wrong row, each named by its text.
  for (const auto &c : cases)
    EXPECT_EQ(checklog(c.t), c.want) << c.t;
}

} // namespace
