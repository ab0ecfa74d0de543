/*
 * Checks the ATA view by converting whole reports held in memory and comparing what comes out, so
 * the row writer is reached only through the conversion that feeds it. Expected results come from
 * two places: rows written out by hand for the chosen edge cases, and a second reading of the same
 * rules, ref::ata::table, for output too large or too random to write down. That second reading is
 * itself held against hand-written output and against the manual page's table, which is what lets
 * the random test at the end rely on it.
 */
#include "ataview.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "convert.h"
#include "convmem.h"
#include "randrep.h"
#include "ref.h"

namespace {

// The line that opens the section the view converts. A report in which it is not found comes out
// byte for byte as it went in.
const std::string mk = "SMART/Health Information (NVMe Log 0x02)\n";
// The start line an ATA disk's report has. It is a string of its own because some cases need it
// apart from the two lines that follow it in lead.
const std::string read = "=== START OF READ SMART DATA SECTION ===\n";
// What stands before the header line when the report has no start line directly usable as an ATA
// disk's. It is built from read, so it must stay below it: globals of one source file are
// initialised in the order they are defined.
const std::string lead = read +
                         "SMART Attributes Data Structure revision number: 1\n"
                         "Vendor Specific SMART Attributes with Thresholds:\n";

// Converts a report in the ATA view. The expectation inside does not stop the test, so a caller
// still compares the output after an unexpected end. Within this namespace the name means this
// function, not the struct of the same name in ataview.h.
converted atatable(const std::string &report, std::size_t lim = klinemax) {
  converted c = convmem(view::ata, report, lim);
  // Both ends are normal here: reports with a section and reports without one go through this
  // helper alike.
  EXPECT_TRUE(c.res.end == cvend::section || c.res.end == cvend::eof)
      << static_cast<int>(c.res.end);
  return c;
}

// The rows alone of the view of a report with a section.
std::string atarows(const std::string &report) {
  // Cuts the table's rows out of the output, without the header before them or the empty line
  // after them. Output that has no header or does not end in a newline gives a text that equals no
  // expected rows and shows what came instead.
  std::string out = atatable(report).out;
  std::size_t h = out.find(katahdr);
  if (h == std::string::npos || out.empty() || out.back() != '\n')
    return "no table: " + out;
  std::size_t from = h + std::strlen(katahdr);
  // The search starts on the header's own newline, so that a table without rows is found too: the
  // empty line follows at once, end is from - 1, and the length below becomes 0. With rows, end is
  // the last row's newline, which the + 1 keeps.
  std::size_t end = out.find("\n\n", from - 1);
  return out.substr(from, end + 1 - from);
}

// Whole rows, byte for byte, so that widths and padding are checked along with the values. A row
// fails when VALUE is at or below THRESH, while a spare fails only below its threshold; THRESH is
// therefore one less than the threshold. With a threshold of 10, THRESH is 009: a spare of 10
// holds and 9 fails. A THRESH of 000 fails nothing, not even a VALUE of 000.
TEST(ata, rows) {
  // Data units are shown times 1000 and stop at the largest signed 64-bit number:
  // 9,223,372,036,854,775 gives 9223372036854775000, which still fits below 9223372036854775807,
  // and one unit more saturates. A second Data Units Written line finds 241 taken, so it becomes
  // an ordinary line, with the free ID 34 and its value unscaled.
  const struct {
    const char *why;
    std::string report, want;
  } cases[] = {
      {"mapped; VALUE of a temperature is 100 less the degrees",
       mk + "Temperature: 41 Celsius\nPower On Hours: 9,806\n"
            "Temperature Sensor 1: 120 Celsius\n",
       "194 Temperature_Celsius     0x0002   059   059   000    Old_age   "
       "Always       -       41\n"
       "  9 Power_On_Hours          0x0002   100   100   000    Old_age   "
       "Always       -       9806\n"
       " 22 Temperature_Sensor_1    0x0002   000   000   000    Old_age   "
       "Always       -       120\n"},
      {"a temperature of 100 or more has VALUE 0",
       mk + "Temperature: 100\nTemperature Sensor 2: 0\n",
       "194 Temperature_Celsius     0x0002   000   000   000    Old_age   "
       "Always       -       100\n"
       " 23 Temperature_Sensor_2    0x0002   100   100   000    Old_age   "
       "Always       -       0\n"},
      {"spare at its threshold holds, and waits for it",
       mk + "Available Spare: 10%\nPercentage Used: 120%\n"
            "Available Spare Threshold: 10%\n",
       "233 Media_Wearout_Indicator 0x0002   000   000   001    Old_age   "
       "Always   FAILING_NOW 120\n"
       "232 Available_Reservd_Space 0x0003   010   010   009    Pre-fail  "
       "Always       -       10\n"
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       10\n"},
      {"threshold first, spare above it",
       mk + "Available Spare Threshold: 5%\nAvailable Spare: 100%\n",
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       5\n"
       "232 Available_Reservd_Space 0x0003   100   100   004    Pre-fail  "
       "Always       -       100\n"},
      {"a threshold of 0 first: the spare's row comes with the spare",
       mk + "Available Spare Threshold: 0%\nAvailable Spare: 50%\n"
            "Percentage Used: 99%\n",
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       0\n"
       "232 Available_Reservd_Space 0x0003   050   050   000    Pre-fail  "
       "Always       -       50\n"
       "233 Media_Wearout_Indicator 0x0002   001   001   001    Old_age   "
       "Always   FAILING_NOW 99\n"},
      {"a threshold of 2 fails the spare at 1",
       mk + "Available Spare Threshold: 2%\nAvailable Spare: 1%\n",
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       2\n"
       "232 Available_Reservd_Space 0x0003   001   001   001    Pre-fail  "
       "Always   FAILING_NOW 1\n"},
      {"a threshold of 1 is THRESH 000: no spare is below it but 0, which "
       "the drive's warning tells",
       mk + "Available Spare Threshold: 1%\nAvailable Spare: 1%\n",
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       1\n"
       "232 Available_Reservd_Space 0x0003   001   001   000    Pre-fail  "
       "Always       -       1\n"},
      {"data units at the edge of saturation",
       mk + "Data Units Read: 9,223,372,036,854,775\n"
            "Data Units Written: 9,223,372,036,854,776\n",
       "242 Total_LBAs_Read         0x0002   100   100   000    Old_age   "
       "Always       -       9223372036854775000\n"
       "241 Total_LBAs_Written      0x0002   100   100   000    Old_age   "
       "Always       -       9223372036854775807\n"},
      {"a threshold of 0 never fails; the spare row comes at the end",
       mk + "Available Spare: 0%\n\nAvailable Spare Threshold: 0%\n",
       "232 Available_Reservd_Space 0x0003   000   000   000    Pre-fail  "
       "Always       -       0\n"},
      {"a threshold above 100 is reserved, and none",
       mk + "Available Spare: 150%\nAvailable Spare Threshold: 120%\n",
       "232 Available_Reservd_Space 0x0003   100   100   000    Pre-fail  "
       "Always       -       150\n"
       " 15 Available_Spare_Thresh  0x0002   100   100   000    Old_age   "
       "Always       -       120\n"},
      {"critical warning set fails against its threshold",
       mk + "Critical Warning: 0x04\n",
       " 14 Critical_Warning        0x0003   000   000   010    Pre-fail  "
       "Always   FAILING_NOW 4\n"},
      {"critical warning clear", mk + "Critical Warning: 0x00\n",
       " 14 Critical_Warning        0x0003   100   100   010    Pre-fail  "
       "Always       -       0\n"},
      {"data units in blocks, saturated",
       mk + "Data Units Read: 1,229\nData Units Written: 9223372036854776\n"
            "Data Units Written: 1\n",
       "242 Total_LBAs_Read         0x0002   100   100   000    Old_age   "
       "Always       -       1229000\n"
       "241 Total_LBAs_Written      0x0002   100   100   000    Old_age   "
       "Always       -       9223372036854775807\n"
       " 34 Data_Units_Written      0x0002   100   100   000    Old_age   "
       "Always       -       1\n"},
      {"short forms that are not the word's start",
       mk + "Some Controller Commands Written Count: 5\n",
       " 34 Some_Ctrl_Cmds_Wrtn_Cnt 0x0002   100   100   000    Old_age   "
       "Always       -       5\n"},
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
  for (const auto &c : cases)
    EXPECT_EQ(atarows(c.report), c.want) << c.why;
}

// The readings that ATA consumers judge: the spare against a threshold
// that is one, temperatures that are numbers of degrees, the life left,
// and uncorrected errors; each row as the line alone makes it.
TEST(ata, readings) {
  // Each line stands without its last newline, which the loop adds. want is the ID, THRESH,
  // WHEN_FAILED and VALUE of the row, and empty where no row may appear. Percentage Used and the
  // error count give 100 less the value, not below 0: 3 errors give 97 and 1,000,000 give 0. With
  // THRESH 001, a use of 98 leaves VALUE 2 and holds, while 99 leaves 1 and fails.
  const struct {
    std::string line, want;
  } cases[] = {
      {"Available Spare: 100%\nAvailable Spare Threshold: 255%",
       "232 000 - 100"},
      {"Available Spare: 100%\nAvailable Spare Threshold: 101%",
       "232 000 - 100"},
      {"Available Spare: 100%\nAvailable Spare Threshold: 100%",
       "232 099 - 100"},
      {"Available Spare: 99%\nAvailable Spare Threshold: 100%",
       "232 099 FAILING_NOW 99"},
      {"Available Spare: 200%\nAvailable Spare Threshold: 150%",
       "232 000 - 100"},
      {"Available Spare: 9%\nAvailable Spare Threshold: 10%",
       "232 009 FAILING_NOW 9"},
      {"Available Spare: 10%\nAvailable Spare Threshold: 10%", "232 009 - 10"},
      {"Available Spare: 11%\nAvailable Spare Threshold: 10%", "232 009 - 11"},
      {"Available Spare: 0%\nAvailable Spare Threshold: 1%", "232 000 - 0"},
      {"Temperature: 41 Celsius", "194 000 - 59"},
      {"Temperature: 0 Celsius", "194 000 - 100"},
      {"Temperature: 65262 Celsius", "194 000 - 0"},
      {"Temperature: -", ""},
      {"Temperature: -5 Celsius", ""},
      {"Temperature:", ""},
      {"Temperature: 41.5 Celsius", ""},
      {"Temperature: 0x29", ""},
      {"Temperature: 1,000 Celsius", "194 000 - 0"},
      {"Temperature: ,5 Celsius", ""},
      {"Temperature: 1.000 Celsius", ""},
      {"Temperature:\t41\tCelsius", "194 000 - 59"},
      {"Temperature:41 Celsius", "194 000 - 59"},
      {"Temperature:-5 Celsius", ""},
      {"Temperature Sensor 3: 38 Celsius", " 24 000 - 62"},
      {"Temperature Sensor 8: 120 Celsius", " 29 000 - 0"},
      {"Temperature Sensor 1: -", ""},
      {"Percentage Used: 0%", "233 001 - 100"},
      {"Percentage Used: 98%", "233 001 - 2"},
      {"Percentage Used: 99%", "233 001 FAILING_NOW 1"},
      {"Percentage Used: 100%", "233 001 FAILING_NOW 0"},
      {"Percentage Used: 180%", "233 001 FAILING_NOW 0"},
      {"Media and Data Integrity Errors: 0", "187 000 - 100"},
      {"Media and Data Integrity Errors: 3", "187 000 - 97"},
      {"Media and Data Integrity Errors: 100", "187 000 - 0"},
      {"Media and Data Integrity Errors: 1,000,000", "187 000 - 0"},
  };
  for (const auto &c : cases) {
    std::string rows = atarows(mk + c.line + "\n");
    // ID, THRESH, WHEN_FAILED and VALUE of the row that is not the
    // threshold's.
    std::string got;
    // Each row ends in a newline, so the step lands on the next row's first byte and, after the
    // last row, on rows.size(). With no rows the loop does not run and got stays empty.
    for (std::size_t p = 0; p < rows.size(); p = rows.find('\n', p) + 1) {
      std::string row = rows.substr(p, rows.find('\n', p) - p);
      // The ID is right-aligned in three columns, hence the blank before 15.
      if (row.starts_with(" 15 "))
        continue;
      // The row's columns are fixed, counted here from 0: VALUE at 37, WORST at 43, THRESH at 49,
      // and WHEN_FAILED in the 12 bytes from 75 up to the raw value at 87. That field holds either
      // FAILING_NOW or a dash among blanks, so the trimming below always leaves something.
      std::string failed = row.substr(75, 12);
      failed.erase(0, failed.find_first_not_of(' '));
      failed.erase(failed.find_last_not_of(' ') + 1);
      // VALUE passes through a number to lose its leading zeros, so 059 is compared as 59. THRESH
      // stays as printed, in three digits.
      got += row.substr(0, 3) + " " + row.substr(49, 3) + " " + failed + " " +
             std::to_string(std::stoi(row.substr(37, 3)));
      // WORST has to repeat VALUE in the rows looked at here.
      EXPECT_EQ(row.substr(37, 3), row.substr(43, 3)) << "WORST: " << c.line;
    }
    EXPECT_EQ(got, c.want) << c.line;
    // The second reading must give the same whole output, the lines around the table included, for
    // the same input.
    EXPECT_EQ(ref::ata::table(mk + c.line + "\n").table,
              atatable(mk + c.line + "\n").out)
        << c.line;
  }
  // A temperature without a row keeps its ID from any other line.
  std::string report = mk + "Temperature: -\n";
  // 200 lines are more than the 170 IDs there are for lines not known, so the free IDs run out. If
  // 194 were among them, one of these lines would get it.
  for (int i = 0; i < 200; i++)
    report += "Line " + std::to_string(i) + ": 1\n";
  // The newline in front ties the match to the start of a row. The header line comes before the
  // first row, so that row would be found as well.
  EXPECT_EQ(atatable(report).out.find("\n194 "), std::string::npos);
  // A reserved threshold judges nothing: the drive is not failing.
  converted c = atatable(mk + "Available Spare: 100%\n"
                              "Available Spare Threshold: 255%\n");
  // Taken at its word, a threshold of 255 would make a spare of 100 a failure.
  EXPECT_FALSE(c.res.found.failing);
}

// Every row's name is one field, and no other row's: made unique by the
// row's ID, the same from one report of a drive to the next.
TEST(ata, names) {
  // A suffix is the row's ID, and free IDs start at 34. In the case where a count follows, the
  // first line takes its own ID 9, the second takes 34 and the third 35; Power_On_Hours_35 is then
  // already in use, so _2 is added. A name that is too long gives up bytes for its suffix: 20
  // bytes and _35 fill the 23.
  const struct {
    const char *why;
    // Names are cut at 23 bytes or before the character that would be split there. Twelve
    // characters of two bytes make 24, so eleven are kept, 22 bytes. One x and eight characters of
    // three bytes make 25, and seven are kept, again 22. Bytes that form no valid character are
    // cut at 23 exactly. Where a literal is split before a letter such as b, the split keeps the
    // hex escape from taking that letter as another digit.
    std::string lines;
    std::vector<std::string> want; // the rows' names, in order
  } cases[] = {
      {"an empty name",
       ": 2\n:3\n",
       {"Unknown_Attribute", "Unknown_Attribute_35"}},
      {"blanks and control bytes",
       "Foo\tBar: 1\nA\x01\x7f\vB: 2\n",
       {"Foo_Bar", "A___B"}},
      {"the edges of the control bytes", "a\x1f!~b: 1\n", {"a_!~b"}},
      {"a distinct name taken too: a count follows",
       "Power On Hours: 1\nPower_On_Hours_35: 2\nPower On Hours: 3\n",
       {"Power_On_Hours", "Power_On_Hours_35", "Power_On_Hours_35_2"}},
      {"a line that comes again",
       "Power On Hours: 1\nPower On Hours: 2\n",
       {"Power_On_Hours", "Power_On_Hours_34"}},
      {"a mapped name belongs to its line alone",
       "Temperature Celsius: 99\nTemperature: 41\nCritical_Warning: 1\n",
       {"Temperature_Celsius_34", "Temperature_Celsius",
        "Critical_Warning_35"}},
      {"long names fitted alike",
       "Some New Vendor Specific Counter A: 1\n"
       "Some New Vendor Specific Counter B: 2\n",
       {"Some_New_Vendor_Specifi", "Some_New_Vendor_Spec_35"}},
      {"a name that is already another's distinct one",
       "Power On Hours: 1\nPower On Hours: 2\nPower_On_Hours_34: 3\n",
       {"Power_On_Hours", "Power_On_Hours_34", "Power_On_Hours_34_35"}},
      {"bytes that are not UTF-8 are cut where they fall",
       "P" + std::string(30, '\x99') + ": 1\n",
       {"P" + std::string(22, '\x99')}},
      {"a first byte with four bytes to follow is no character",
       std::string(19, 'a') + "\xf0\x80\x80\x80\x80"
                              "b: 1\n",
       {std::string(19, 'a') + "\xf0\x80\x80\x80"}},
      {"a character of four bytes, its last at the cut",
       "ab" + std::string(6, 'x') +
           "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
           "\xf0\x9f\x98\x80: 1\n",
       {"ab" + std::string(6, 'x') +
        "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"}},
      {"cut where a character begins",
       "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
       "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4: 1\n"
       "x\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
       "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac: 2\n",
       {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"
        "\xc3\xa4\xc3\xa4\xc3\xa4",
        "x\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
        "\xe2\x82\xac\xe2\x82\xac"}},
  };
  for (const auto &c : cases) {
    std::string rows = atarows(mk + c.lines);
    std::vector<std::string> got;
    for (std::size_t pos = 0; pos < rows.size();
         pos = rows.find('\n', pos) + 1) {
      // The name starts after the three columns of the ID and a blank, and is padded with blanks
      // to 23 bytes. Blanks within a name have become underscores, so those cut off at its end are
      // padding only.
      std::string name = rows.substr(pos + 4, 23);
      got.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(got, c.want) << c.why;
  }
}

// Whether a table fails is what its Pre-fail rows say.
TEST(ata, failing) {
  // A spare without its threshold is not judged, however low. Percentage Used at 255 fails its own
  // row, but that row is of type Old_age and leaves failing false.
  const struct {
    std::string report;
    bool failing;
  } cases[] = {
      {mk + "Critical Warning: 0x00\nAvailable Spare: 100%\n"
            "Available Spare Threshold: 10%\n",
       false},
      {mk + "Critical Warning: 0x01\n", true},
      {mk + "Available Spare: 9%\nAvailable Spare Threshold: 10%\n", true},
      {mk + "Available Spare: 9%\n", false},
      {mk + "Percentage Used: 255%\nTemperature: 200\n", false},
      {"no section\n", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(atatable(c.report).res.found.failing, c.failing) << c.report;
}

// What smartctl's health check said, which alone lets a failing row count
// in its exit status, is in the report.
TEST(ata, checked) {
  // Kept without a verdict, so that the cases can add one that is right, nearly right or missing.
  const std::string result =
      "SMART overall-health self-assessment test result:";
  // The exclamation mark is part of the verdict: FAILED without it counts as none, just as UNKNOWN
  // does.
  const std::string failed = result + " FAILED!\n";
  // Blanks around the verdict are accepted, but a blank before the line is not, and the line
  // counts only ahead of the section. In the case that adds no newline after the colon, the
  // section's marker ends up on the result line, so the report has neither a verdict nor a
  // section.
  const struct {
    std::string report;
    health check;
  } cases[] = {
      {"smartctl\n\n" + failed + "\n" + mk + "Critical Warning: 0x04\n",
       health::failed},
      {failed + mk, health::failed},
      {result + " PASSED\n" + mk, health::passed},
      {result + "   PASSED  \n" + mk, health::passed},
      {result + " FAILED\n" + mk, health::none},
      {result + " UNKNOWN\n" + mk, health::none},
      {result + mk, health::none},
      {"smartctl\n\n" + mk + "Critical Warning: 0x04\n", health::none},
      {mk + failed, health::none},
      {" " + failed + mk, health::none},
  };
  for (const auto &c : cases)
    EXPECT_EQ(atatable(c.report).res.found.check, c.check) << c.report;
}

// Any row that fails makes a table marginal, of either type.
TEST(ata, marginal) {
  // A use of 99 percent tells the two apart: its row fails with VALUE 001 at THRESH 001, which
  // makes the table marginal, but its type is Old_age, so failing stays false. A Pre-fail row that
  // fails sets both.
  const struct {
    std::string lines;
    bool failing, marginal;
  } cases[] = {
      {"Critical Warning: 0x00\nPercentage Used: 98%\n", false, false},
      {"Percentage Used: 99%\n", false, true},
      {"Available Spare: 10%\nAvailable Spare Threshold: 10%\n", false, false},
      {"Available Spare: 9%\nAvailable Spare Threshold: 10%\n", true, true},
      {"Critical Warning: 0x01\n", true, true},
  };
  for (const auto &c : cases) {
    cvresult r = atatable(mk + c.lines).res;
    EXPECT_EQ(r.found.failing, c.failing) << c.lines;
    EXPECT_EQ(r.found.marginal, c.marginal) << c.lines;
  }
}

// What stands around the table: smartctl's banner, its lines before the
// table, and an empty line after it; a report without a section as it is.
// Every line of smartctl's passes but the section, and the two that an
// ATA disk's report has otherwise.
TEST(ata, around) {
  const std::string h = katahdr;
  // lead without its start line, for the case where the health check's lines stand between the
  // start line and the table.
  const std::string table = lead.substr(read.size()) + h;
  const std::string cw = "Critical Warning: 0x00\n";
  const std::string row = " 14 Critical_Warning        0x0003   100   100   "
                          "010    Pre-fail  Always       -       0\n";
  const std::string fails = " 14 Critical_Warning        0x0003   000   000   "
                            "010    Pre-fail  Always   FAILING_NOW 4\n";
  // The start line of an NVMe report. The view writes read in its place, and then does not add
  // read a second time before the table.
  const std::string nvmestart = "=== START OF SMART DATA SECTION ===\n";
  const std::string info = "=== START OF INFORMATION SECTION ===\n";
  // Ends in an empty line, as these lines do ahead of the section. They have to come through
  // unchanged between the replaced start line and the table.
  const std::string check =
      "SMART overall-health self-assessment test result: FAILED!\n"
      "- NVM subsystem reliability has been degraded\n\n";
  // Strings holding a zero byte are given with their length, since a plain literal would end at
  // that byte. In the case of bytes after the section, 37 bytes go in and 33 come out behind the
  // table: the line of three blanks, 4 bytes with its newline, ends the section and is replaced by
  // an empty line.
  const struct {
    const char *why;
    std::string report, want;
  } cases[] = {
      {"banner, and the line after the section",
       "smartctl 7.3\nCopyright\n\n=== START ===\n" + mk + cw + "\nAfter: 1\n",
       "smartctl 7.3\nCopyright\n\n=== START ===\n" + lead + h + row +
           "\nAfter: 1\n"},
      {"no banner", mk + cw, lead + h + row + "\n"},
      {"empty line first", "\nsmartctl\n" + mk,
       "\nsmartctl\n" + lead + h + "\n"},
      {"lines of spaces", "b  \n   \nx\n" + mk,
       "b  \n   \nx\n" + lead + h + "\n"},
      {"no empty line before the marker", "smartctl\n" + mk,
       "smartctl\n" + lead + h + "\n"},
      {"the data section's start reads as an ATA disk's",
       "s\n\n" + nvmestart + mk + cw, "s\n\n" + lead + h + row + "\n"},
      {"an ATA disk's start stays", "s\n\n" + read + mk + cw,
       "s\n\n" + lead + h + row + "\n"},
      {"a start not quite the data section's",
       "s\n\n=== START OF SMART DATA SECTION ===\r\n" + mk + cw,
       "s\n\n=== START OF SMART DATA SECTION ===\r\n" + lead + h + row + "\n"},
      {"the health check's lines stay",
       "s\n\n" + nvmestart + check + mk + "Critical Warning: 0x04\n\n",
       "s\n\n" + read + check + table + fails + "\n"},
      {"the model in the information section",
       "s\n\n" + info +
           "Model Number:    QEMU NVMe Ctrl\nSerial Number: d\n\n" + nvmestart +
           mk + cw,
       "s\n\n" + info +
           "Device Model:    QEMU NVMe Ctrl\nSerial Number: d\n\n" + lead + h +
           row + "\n"},
      {"a model outside it",
       "Model Number: x\n" + info + "\nModel Number: y\n" + mk,
       "Model Number: x\n" + info + "\nModel Number: y\n" + lead + h + "\n"},
      {"what follows the section, bytes as they are",
       mk + cw + std::string("   \nError Information\r\n\0x\n\nno newline", 37),
       lead + h + row + "\n" +
           std::string("Error Information\r\n\0x\n\nno newline", 33)},
      {"a second section after the first", mk + cw + "\n" + mk + cw,
       lead + h + row + "\n" + mk + cw},
      {"no section", "smartctl 7.3\n\nSmartctl open device: x failed\n",
       "smartctl 7.3\n\nSmartctl open device: x failed\n"},
      {"no section, bytes as they are",
       std::string("a  \r\n\0b\n\n  \nno newline", 22),
       std::string("a  \r\n\0b\n\n  \nno newline", 22)},
      {"no section, an information section", info + "Model Number: x\n",
       info + "Model Number: x\n"},
      {"empty report", "", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(atatable(c.report).out, c.want) << c.why;
    // Holds the second reading to the same hand-written output, so that an error shared by both
    // readings does not go unnoticed in these cases.
    EXPECT_EQ(ref::ata::table(c.report).table, c.want) << c.why;
  }
}

// A banner of nearly the output's whole buffer, and the lines after it, go
// out whole.
TEST(ata, bigbanner) {
  // The lengths lie on both sides of 32768. With 32767 the banner and its newline fill that many
  // bytes exactly; with 32768 the newline is the first byte beyond, and 40000 is well past it.
  for (std::size_t len : {32700u, 32760u, 32767u, 32768u, 40000u}) {
    std::string report(len, 'b');
    report += "\n\n";
    report += mk;
    report += "Critical Warning: 0x00\nTemperature: 41\n";
    converted c = atatable(report);
    EXPECT_EQ(c.out, ref::ata::table(report).table) << len;
  }
}

// A section counts only where its marker is within the bytes read ahead
// to find it; a report whose section starts later is passed on as it is.
TEST(ata, late) {
  const std::size_t ahead = std::size_t{128} * 1024;
  // start is the offset of the marker's first byte, and it moves byte by byte over the limit of
  // 131072. At ahead - 1 only that first byte lies within the limit and the section still counts;
  // at ahead it no longer does.
  for (std::size_t start = ahead - 24; start <= ahead; start++) {
    // One byte less of filler, then a newline, puts the marker at start and at the beginning of a
    // line.
    std::string report =
        std::string(start - 1, 'x') + "\n" + mk + "Critical Warning: 0x04\n";
    converted c = atatable(report);
    bool in = start < ahead;
    EXPECT_EQ(c.res.section, in) << start;
    EXPECT_EQ(c.res.found.failing, in) << start;
    if (!in)
      EXPECT_EQ(c.out, report) << start;
    else
      EXPECT_EQ(c.out.substr(start, lead.size()), lead) << start;
    // Covers what the checks above leave out: the rows behind the lead, and the filler before it.
    EXPECT_EQ(c.out, ref::ata::table(report).table) << start;
  }
}

// The known lines keep their IDs; other lines take the rest, until none
// are left. A Critical Warning after all the others still has its row.
TEST(ata, ids) {
  std::string report = mk;
  // More lines than there are free IDs: the first 170 get one, and the other 80 are counted as
  // dropped.
  for (int i = 0; i < 250; i++)
    report += "Line " + std::to_string(i) + ": " + std::to_string(i) + "\n";
  report += "Temperature: 41\nCritical Warning: 0x04\n";
  converted c = atatable(report);
  EXPECT_EQ(c.res.found.dropped, 250 - 170);
  EXPECT_TRUE(c.res.found.failing);
  std::vector<int> ids;
  std::string rows = atarows(report);
  // Reading the three ID columns as a number skips the blank in front of a short ID such as 14.
  for (std::size_t pos = 0; pos < rows.size(); pos = rows.find('\n', pos) + 1)
    ids.push_back(std::stoi(rows.substr(pos, 3)));
  // Made up of 170 other lines and the two known ones. It must hold before the last two entries
  // are looked at, so it ends the test if it does not.
  ASSERT_EQ(ids.size(), 172u);
  // Rows come in the order of the report, so the two known lines, which stand last, have the last
  // two rows. This has to be checked before the sort below loses that order.
  EXPECT_EQ(ids[ids.size() - 2], 194);
  EXPECT_EQ(ids.back(), 14);
  std::sort(ids.begin(), ids.end());
  // Finds equal neighbours only, so it proves the IDs distinct only because they are sorted.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  // From 34 to 253 there are 220 numbers, of which other lines get 170. The rest are withheld from
  // them, even after the free ones have run out.
  for (int id : ids)
    EXPECT_TRUE(id == 14 || id == 194 || (id >= 34 && id <= 253)) << id;
}

// The table of known lines in the manual page, as lines, IDs and names:
// the tests' second reading must agree with it, as the program must.
std::vector<std::tuple<std::string, int, std::string>> mantable() {
  // If the page cannot be opened, no line is read and the result is empty, which the comparison of
  // sizes in the test below reports.
  std::ifstream in(TOLVANE_MANPAGE);
  std::vector<std::tuple<std::string, int, std::string>> rows;
  bool on = false;
  for (std::string l; std::getline(in, l);) {
    // Matched whole, so any change to the table's heading in the page must be made here too;
    // otherwise no row is collected.
    if (l == ".It Sy ATA attribute Ta Sy NVMe line") {
      on = true;
      continue;
    }
    if (!on)
      continue;
    // Looked at only once the heading has been seen, so the end of an earlier list does not stop
    // the reading.
    if (l == ".El")
      break;
    // .It ID NAME Ta TEXT, with "\ " for a space roff must not break or
    // fold.
    std::size_t sp = l.find(' ', 4), ta = l.find(" Ta ");
    std::string ids = l.substr(4, sp - 4), name = l.substr(sp + 1, ta - sp - 1);
    std::string text = l.substr(ta + 4);
    for (std::size_t e; (e = text.find("\\ ")) != std::string::npos;)
      text.replace(e, 2, " ");
    // One line of the page can stand for eight known lines with consecutive IDs. The number at the
    // start of the ID field is the first one, so with 22 there, sensor 1 gets 22 and sensor 8 gets
    // 29. The last three characters of the name give way to the digit.
    if (std::size_t to = text.find(" 1 to 8"); to != std::string::npos) {
      for (int i = 1; i <= 8; i++)
        rows.emplace_back(text.substr(0, to) + " " + std::to_string(i),
                          std::stoi(ids) + i - 1,
                          name.substr(0, name.size() - 3) + std::to_string(i));
    } else {
      rows.emplace_back(text, std::stoi(ids), name);
    }
  }
  return rows;
}

TEST(ata, manpage) {
  auto rows = mantable();
  // With equal sizes, finding each of the page's rows among the known lines also rules out a known
  // line that the page leaves out, as long as the page names no line twice.
  ASSERT_EQ(rows.size(), ref::ata::known().size());
  for (const auto &row : rows) {
    const std::string &text = std::get<0>(row), &name = std::get<2>(row);
    int id = std::get<1>(row);
    const auto &k = ref::ata::known();
    auto it = std::find_if(k.begin(), k.end(),
                           [&text](const auto &e) { return e.first == text; });
    // Ends the test before it is used, since the checks below read through it.
    ASSERT_NE(it, k.end()) << text;
    EXPECT_EQ(it->second.id, id) << text;
    // A known line without a name of its own gets one made from its text, with underscores and
    // fitted to the width. The page must then show that made name.
    EXPECT_EQ(it->second.name.empty() ? ref::ata::fit(ref::unders(text))
                                      : it->second.name,
              name)
        << text;
  }
}

TEST(ata, random) {
  // A fixed seed, so that a failing report comes up again on the next run.
  std::mt19937 rng(9);
  for (int i = 0; i < 20000; i++) {
    std::string report = i % 2 != 0 ? randreport(rng, 30) : longreport(rng);
    // Every third report runs with a limit from 1 to 300. The generators alternate by twos, so
    // both meet small limits and the default one. The second reading is given no limit, which
    // means the limit must not change the result.
    std::size_t lim = i % 3 != 0 ? klinemax : 1 + rng() % 300;
    ref::ata::result want = ref::ata::table(report);
    converted got = atatable(report, lim);
    // Stops at the first difference and prints the report behind it, instead of going through the
    // remaining thousands.
    ASSERT_EQ(got.out, want.table) << "report:\n" << report;
    ASSERT_EQ(got.res.section, want.section);
    ASSERT_EQ(got.res.found.failing, want.failing);
    ASSERT_EQ(got.res.found.marginal, want.marginal);
    // The second reading keeps the verdict as text, so it is turned into the program's values
    // here; any other text counts as none.
    health h = want.health == "PASSED"    ? health::passed
               : want.health == "FAILED!" ? health::failed
                                          : health::none;
    // A verdict counts only in a report with a section, whatever the second reading found in its
    // lines.
    ASSERT_EQ(got.res.found.check, want.section ? h : health::none);
    ASSERT_EQ(got.res.found.dropped, want.dropped);
    ASSERT_EQ(got.res.found.failedtest, want.failedtest) << "report:\n"
                                                         << report;
    ASSERT_EQ(got.res.found.deverror, want.deverror) << "report:\n" << report;
  }
}

} // namespace
