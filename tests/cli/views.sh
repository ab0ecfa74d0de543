# The views' outputs: the ATA view and how it is chosen, its rows' names
# and readings, and the default table on random reports.

# The ATA view, chosen by --ata anywhere before the device or by
# TOLVANE_TABLE; the default table stays as it is.
case_ata() {
  for f in nvme0-after-io nvme0-health-warning-0x04 nvme1-missing; do
    ctx="data/$f.txt, ATA view, tolvane -d nvme --ata -A"
    STANDIN_REPORT=$data/$f.txt run -d nvme --ata -A /dev/nvme0
    expect_outfile "$data/$f.ata"
    expect_args -A -d nvme /dev/nvme0
    ctx="data/$f.txt, ATA view, TOLVANE_TABLE=ata"
    STANDIN_REPORT=$data/$f.txt TOLVANE_TABLE=ata run /dev/nvme0
    expect_outfile "$data/$f.ata"
    ctx="data/$f.txt, default view, TOLVANE_TABLE empty"
    STANDIN_REPORT=$data/$f.txt TOLVANE_TABLE= run /dev/nvme0
    expect_outfile "$data/$f.out"
  done
  # A wrong table is a usage error, shown safe and bounded whatever it
  # holds; the help still goes out.
  big=$(printf '%120000s' '' | tr ' ' x)
  x64=$(printf '%64s' '' | tr ' ' x)
  for t in "ATA|'ATA'" "$(printf 'ata\nX\033[31m')|'ata?X?[31m'" "$big|'$x64...'"; do
    ctx="TOLVANE_TABLE=${t#*|}"
    STANDIN_REPORT=$data/nvme0-after-io.txt TOLVANE_TABLE=${t%|*} run /dev/nvme0
    expect_out ''
    expect_err "tolvane: TOLVANE_TABLE: no table named ${t#*|} (only 'ata')\n$usage"
    expect_rc 2
  done
  ctx="TOLVANE_TABLE=ATA, tolvane --help"
  TOLVANE_TABLE=ATA run --help /dev/nvme0
  expect_rc 0
  # More lines than IDs: rows up to the last, and the count of the rest;
  # the known lines keep their own IDs, and a failing one still fails.
  { printf 'smartctl 7.3\n\n'"$mk"
    i=0
    while [ $i -lt 200 ]; do echo "Line $i: $i"; i=$((i + 1)); done
    printf 'Critical Warning: 0x04\nAvailable Spare: 3%%\nAvailable Spare Threshold: 10%%\n'
  } >"$tmp/report"
  ctx="200 lines and 3 known ones, ATA view"
  STANDIN_REPORT=$tmp/report run --ata /dev/nvme0
  [ "$(wc -l <"$tmp/out")" -eq $((6 + 170 + 3 + 1)) ] || fail "$(wc -l <"$tmp/out") lines, want 180"
  grep -q '^ 14 Critical_Warning .* FAILING_NOW 4$' "$tmp/out" || fail "no failing row 14"
  grep -q '^232 Available_Reservd_Space 0x0003   003   003   009    Pre-fail  Always   FAILING_NOW 3$' \
    "$tmp/out" || fail "no failing row 232"
  expect_err 'tolvane: the ATA table has no ID left for 30 more lines\n'
  # smartctl -A alone, as tolvane runs it, adds no bit for an ATA disk's
  # failing attribute; it does where it made its health check, with -H.
  expect_rc 0
  sed 's/^$/\nSMART overall-health self-assessment test result: FAILED!\n/' \
    "$tmp/report" >"$tmp/checked"
  ctx="the same, a health check that failed, ATA view"
  STANDIN_REPORT=$tmp/checked STANDIN_EXIT=8 run --ata /dev/nvme0
  expect_rc 24
  ctx="the same, a health check that failed, default view"
  STANDIN_REPORT=$tmp/checked STANDIN_EXIT=8 run /dev/nvme0
  expect_rc 0
  # One line left out is told too.
  { printf "$mk"
    i=0
    while [ $i -lt 171 ]; do echo "Line $i: $i"; i=$((i + 1)); done; } >"$tmp/report"
  ctx="171 lines, ATA view"
  STANDIN_REPORT=$tmp/report run --ata /dev/nvme0
  expect_err 'tolvane: the ATA table has no ID left for 1 more lines\n'
  expect_rc 0
  ctx=
}

# Every row of the ATA view is one field per column, as awk splits it, with
# a name of its own.
case_atanames() {
  # the section's lines | the second field of each row, then the count of
  # fields of each row
  while IFS='|' read -r lines want; do
    report "$mk$lines"
    ctx="the lines '$lines', ATA view"
    run --ata /dev/nvme0
    awk '/^ID# / { on = 1; next } on && NF { printf "%s %d ", $2, NF }' \
      "$tmp/out" >"$tmp/got"
    printf '%s' "$want" >"$tmp/want"
    same "$tmp/want" "$tmp/got" "$ctx: the names and fields of the rows"
    expect_rc 0
  done <<EOF
: 2\n|Unknown_Attribute 10 
Foo\tBar: 1\n|Foo_Bar 10 
Power On Hours: 1\nPower On Hours: 2\n|Power_On_Hours 10 Power_On_Hours_34 10 
Temperature Celsius: 99\nTemperature: 41\n|Temperature_Celsius_34 10 Temperature_Celsius 10 
Some New Vendor Specific Counter A: 1\nSome New Vendor Specific Counter B: 2\n|Some_New_Vendor_Specifi 10 Some_New_Vendor_Spec_35 10 
EOF
  # A name is cut where a UTF-8 character begins.
  report "$mk$(printf '%012d' 0 | sed 's/0/\xc3\xa4/g'): 1\n"
  run --ata /dev/nvme0
  # Not name, which names the case in every failure.
  cut=$(awk '/^ID# / { getline; print $2 }' "$tmp/out")
  [ "$cut" = "$(printf '%011d' 0 | sed 's/0/\xc3\xa4/g')" ] || fail "cut name: $cut"
  # The default table keeps its rules.
  ctx="the lines 'Foo\tBar: 1\n: 2\n', default view"
  report "${mk}Foo\tBar: 1\n: 2\n"
  run /dev/nvme0
  expect_out "$hdr\n1 Foo\tBar 0x0 1.00 1 0 - - - 1\n2  0x0 2.00 2 0 - - - 2\n"
  ctx=
}

# The readings that ATA consumers judge, each through the binary from a
# report of a line or two: the row's VALUE, THRESH and WHEN_FAILED, or no
# row; the default table keeps its own rules for the same lines.
case_readings() {
  # the section's lines | the row of the ATA view as ID VALUE THRESH
  # WHEN_FAILED RAW_VALUE, or nothing | the default table's rows
  while IFS='|' read -r lines ata table; do
    report "$mk$lines"
    ctx="the lines '$lines', ATA view"
    run --ata /dev/nvme0
    awk '/^ID# / { on = 1; next }
      on && NF && $1 != 15 { print $1, $4, $6, $9, $10 }' "$tmp/out" >"$tmp/got"
    expect "$tmp/got" "$ata" "$ctx: the row"
    expect_rc 0
    ctx="the lines '$lines', default view"
    run /dev/nvme0
    expect_out "$hdr\n$table"
  done <<EOF
Available Spare: 100%%\nAvailable Spare Threshold: 255%%\n|232 100 000 - 100\n|1 Available_Spare 0x0 100.00 100 0 - - - 100\n2 Available_Spare_Threshold_(/10) 0x0 25.50 25 0 - - - 255\n
Available Spare: 200%%\nAvailable Spare Threshold: 150%%\n|232 100 000 - 200\n|1 Available_Spare_(/10) 0x0 20.00 20 0 - - - 200\n2 Available_Spare_Threshold_(/10) 0x0 15.00 15 0 - - - 150\n
Available Spare: 9%%\nAvailable Spare Threshold: 10%%\n|232 009 009 FAILING_NOW 9\n|1 Available_Spare 0x0 9.00 9 0 - - - 9\n2 Available_Spare_Threshold 0x0 10.00 10 0 - - - 10\n
Available Spare: 10%%\nAvailable Spare Threshold: 10%%\n|232 010 009 - 10\n|1 Available_Spare 0x0 10.00 10 0 - - - 10\n2 Available_Spare_Threshold 0x0 10.00 10 0 - - - 10\n
Available Spare: 11%%\nAvailable Spare Threshold: 10%%\n|232 011 009 - 11\n|1 Available_Spare 0x0 11.00 11 0 - - - 11\n2 Available_Spare_Threshold 0x0 10.00 10 0 - - - 10\n
Temperature: -\n||1 Temperature 0x0 0.00 0 0 - - - 0\n
Temperature: -5 Celsius\n||1 Temperature 0x0 0.00 0 0 - - - 0\n
Temperature: 41 Celsius\n|194 059 000 - 41\n|1 Temperature 0x0 41.00 41 0 - - - 41\n
Temperature Sensor 2: 44 Celsius\n|23 056 000 - 44\n|1 Temperature_Sensor_2 0x0 44.00 44 0 - - - 44\n
Temperature Sensor 2: -\n||1 Temperature_Sensor_2 0x0 0.00 0 0 - - - 0\n
Percentage Used: 98%%\n|233 002 001 - 98\n|1 Percentage_Used 0x0 98.00 98 0 - - - 98\n
Percentage Used: 99%%\n|233 001 001 FAILING_NOW 99\n|1 Percentage_Used 0x0 99.00 99 0 - - - 99\n
Percentage Used: 180%%\n|233 000 001 FAILING_NOW 180\n|1 Percentage_Used_(/10) 0x0 18.00 18 0 - - - 180\n
Media and Data Integrity Errors: 3\n|187 097 000 - 3\n|1 Media_and_Data_Integrity_Errors 0x0 3.00 3 0 - - - 3\n
Media and Data Integrity Errors: 1,000\n|187 000 000 - 1000\n|1 Media_and_Data_Integrity_Errors_(/10) 0x0 100.00 100 0 - - - 1000\n
EOF
  # smartctl's verdict on an ATA disk: where its health check passed, any
  # failing row is marginal (32); where it failed, a failing Pre-fail row
  # adds 16 to smartctl's 8; without the check, no bit.
  check='SMART overall-health self-assessment test result:'
  prefail='Critical Warning: 0x01\n'
  oldage='Percentage Used: 99%%\n'
  fine='Critical Warning: 0x00\nPercentage Used: 98%%\nAvailable Spare: 10%%\nAvailable Spare Threshold: 10%%\n'
  # health check | the section's lines | smartctl's status | the status
  while IFS='|' read -r result lines st want; do
    head=
    [ -z "$result" ] || head="$check $result\n\n"
    report "smartctl\n\n$head$mk$lines"
    STANDIN_EXIT=$st run --ata /dev/nvme0
    expect_status "$want" "${result:-no check}: $lines, ATA view"
    STANDIN_EXIT=$st run /dev/nvme0
    expect_status 0 "${result:-no check}: $lines, default view"
  done <<EOF
|$fine|0|0
|$prefail|0|0
|$oldage|0|0
|$prefail$oldage|4|4
PASSED|$fine|0|0
PASSED|$prefail|0|32
PASSED|$oldage|0|32
PASSED|$oldage|64|96
FAILED!|$fine|8|8
FAILED!|$prefail|8|24
FAILED!|$oldage|8|8
FAILED!|$prefail$oldage|8|24
PASSED|Available Spare: 100%%\nAvailable Spare Threshold: 255%%\n|0|0
EOF
}

# Random reports, every tenth a large one, each with the table that a
# reading written apart from the program gives; far fewer under memcheck,
# where each run takes a second.
case_random() {
  n=300
  [ -z "$memlog" ] || n=20
  mkdir "$tmp/rand"
  "$randrep" 1 "$n" "$tmp/rand" || fail "randrep failed"
  i=0
  while [ "$i" -lt "$n" ]; do
    # randrep 1 N makes the same reports again.
    ctx="report $i.txt of randrep 1 $n, default view"
    STANDIN_REPORT=$tmp/rand/$i.txt run /dev/nvme0
    same "$tmp/rand/$i.out" "$tmp/out" "$ctx: standard output"
    expect_rc 0
    [ "$failed" -eq 0 ] || break
    i=$((i + 1))
  done
  ctx=
}
