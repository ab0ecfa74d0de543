/*
 * Runs whole reports through convert with the ATA view attached and compares the table that comes
 * out. The test rows checks it against rows written out by hand, ids checks how IDs are given out
 * until they run out, and random checks it against the separate model in ref::ata. All of them go
 * through atatable, which keeps its reader and view in static storage and so has to reset both
 * before each report.
 */
#include "ata.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "convert.h"
#include "memsrc.h"
#include "randrep.h"
#include "ref.h"
#include "sink.h"

namespace {

const std::string mk = "SMART/Health Information (NVMe Log 0x02)\n";

// The ATA view of report, header first, and the lines it had no ID for.
ref::ata::result atatable(const std::string &report,
                          std::size_t lim = klinemax) {
  memsrc m{report.data(), report.size()};
  // Static, like a below, so what one report leaves behind is still there at the next call until
  // lninit and atainit clear it.
  static lnrd in;
  lninit(&in, memread, &m);
  // Set after lninit, so that its set-up cannot overwrite the limit asked for.
  in.lim = lim;
  static ata a;
  // Without this, a second report would find 194 in use and give its Temperature line a free ID
  // such as 34.
  atainit(&a);
  int fd = sinkopen();
  cvres res = convert(&in, fd, &a);
  EXPECT_TRUE(res == cvend || res == cveof) << res;
  ref::ata::result r{katahdr + sinktake(fd), a.dropped};
  close(fd);
  return r;
}

TEST(ata, rows) {
  // Two cases worth tracing: 9223372036854776 is above INT64_MAX / 1000, so its row shows
  // INT64_MAX. The second Data Units Written finds 241 in use, so it takes 34, keeps its own name
  // and is not multiplied.
  const std::string h = katahdr;
  const struct {
    const char *why;
    std::string report, want;
  } cases[] = {
      {"mapped", mk + "Temperature: 41 Celsius\nPower On Hours: 9,806\n",
       "194 Temperature_Celsius     0x0002   100   100   000    Old_age   "
       "Always       -       41\n"
       "  9 Power_On_Hours          0x0002   100   100   000    Old_age   "
       "Always       -       9806\n"},
      {"spare at its threshold fails, and waits for it",
       mk + "Available Spare: 10%\nPercentage Used: 120%\n"
            "Available Spare Threshold: 10%\n",
       "233 Media_Wearout_Indicator 0x0002   000   000   000    Old_age   "
       "Always       -       120\n"
       "232 Available_Reservd_Space 0x0003   010   010   010    Pre-fail  "
       "Always   FAILING_NOW 10\n"
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       10\n"},
      {"threshold first, spare above it",
       mk + "Available Spare Threshold: 5%\nAvailable Spare: 100%\n",
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       5\n"
       "232 Available_Reservd_Space 0x0003   100   100   005    Pre-fail  "
       "Always       -       100\n"},
      {"a threshold of 0 never fails; the spare row comes at the end",
       mk + "Available Spare: 0%\n\nAvailable Spare Threshold: 0%\n",
       "232 Available_Reservd_Space 0x0003   000   000   000    Pre-fail  "
       "Always       -       0\n"},
      {"critical warning", mk + "Critical Warning: 0x04\n",
       " 14 Critical_Warning        0x0002   100   100   000    Old_age   "
       "Always   FAILING_NOW 4\n"},
      {"data units in blocks, saturated",
       mk + "Data Units Read: 1,229\nData Units Written: 9223372036854776\n"
            "Data Units Written: 1\n",
       "242 Total_LBAs_Read         0x0002   100   100   000    Old_age   "
       "Always       -       1229000\n"
       "241 Total_LBAs_Written      0x0002   100   100   000    Old_age   "
       "Always       -       9223372036854775807\n"
       " 34 Data_Units_Written      0x0002   100   100   000    Old_age   "
       "Always       -       1\n"},
      {"names fitted",
       mk + "Error Information Log Entries: 7\n"
            "Warning  Comp. Temperature Time: 1\n"
            "Some New Vendor Specific Counter Name: 2\n",
       " 19 Error_Info_Log_Entries  0x0002   100   100   000    Old_age   "
       "Always       -       7\n"
       " 20 Warn__Comp__Temp_Time   0x0002   100   100   000    Old_age   "
       "Always       -       1\n"
       " 34 Some_New_Vendor_Specifi 0x0002   100   100   000    Old_age   "
       "Always       -       2\n"},
  };
  for (const auto &c : cases) {
    ref::ata::result r = atatable(c.report);
    EXPECT_EQ(r.table, h + c.want) << c.why;
    EXPECT_EQ(r.dropped, 0) << c.why;
  }
}

// Every line takes an ID of its own, among those no ATA attribute has,
// until there are none left.
TEST(ata, ids) {
  std::string report = mk;
  for (int i = 0; i < 250; i++)
    report += "Line " + std::to_string(i) + ": " + std::to_string(i) + "\n";
  report += "Temperature: 41\n";
  ref::ata::result r = atatable(report);
  // The free ranges hold 170 IDs, and the 20 from 14 to 33 are lent out last, which makes 190.
  EXPECT_EQ(r.dropped, 250 - 190);
  std::vector<int> ids;
  std::size_t pos = r.table.find('\n') + 1;
  // Relies on each row ending in a newline: npos + 1 is 0, which would lead back to the header,
  // where stoi throws.
  for (; pos < r.table.size(); pos = r.table.find('\n', pos) + 1)
    ids.push_back(std::stoi(r.table.substr(pos, 3)));
  EXPECT_EQ(ids.size(), 191u);
  // Has to come before the sort. Temperature is the last line, and still gets 194 because that ID
  // is not among those lent out.
  EXPECT_EQ(ids.back(), 194);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  for (int id : ids)
    EXPECT_TRUE(id >= 1 && id <= 255) << id;
}

TEST(ata, random) {
  // A fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937 rng(9);
  for (int i = 0; i < 20000; i++) {
    std::string report = i % 2 != 0 ? randreport(rng, 30) : longreport(rng);
    // Every third report is read with a limit of 1 to 300. The model is not told the limit, so the
    // table must not depend on it.
    std::size_t lim = i % 3 != 0 ? klinemax : 1 + rng() % 300;
    ref::ata::result want = ref::ata::table(report);
    ref::ata::result got = atatable(report, lim);
    ASSERT_EQ(got.table, want.table) << "report:\n" << report;
    ASSERT_EQ(got.dropped, want.dropped);
  }
}

} // namespace
