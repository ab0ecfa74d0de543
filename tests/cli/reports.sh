# Reading smartctl's reports: the real ones of each release, in both views,
# through the stand-in and on standard input; smartctl's failures; the
# section's bounds; reports made under other locales or with CR LF.

# The reports of the real smartctl, with the exit status it gave, in both
# views. A report with a health section is converted whatever the status;
# one without tells why on standard error. The ATA view is smartctl's own
# output and status, with bit 4 for a Pre-fail attribute that fails.
case_fixtures() {
  nosec="tolvane: '/dev/nvme0': no NVMe health section in smartctl's report\n"
  nodev='tolvane: smartctl: Smartctl open device: /dev/nvme1 failed: No such device\n'
  # report | smartctl's status | view | output | standard error | status
  while IFS='|' read -r f st v out err want; do
    case $v in
    ata) set -- --ata /dev/nvme0 ;;
    *) set -- /dev/nvme0 ;;
    esac
    ctx="$f.txt, smartctl's status $st, tolvane $*"
    STANDIN_REPORT=$data/$f.txt STANDIN_EXIT=$st run "$@"
    expect_outfile "$data/$out"
    expect_err "$err"
    expect_rc "$want"
  done <<EOF
nvme0-after-io|0|table|nvme0-after-io.out||0
nvme0-after-io|64|table|nvme0-after-io.out||0
nvme0-health-warning-0x04|8|table|nvme0-health-warning-0x04.out||0
nvme1-missing|2|table|nvme1-missing.out|$nodev|1
nvme1-missing|0|table|nvme1-missing.out|$nodev|0
ata-sda-smartctl-7.3|0|table|nvme1-missing.out|$nosec|0
nvme0-after-io|0|ata|nvme0-after-io.ata||0
nvme-all-lines|0|table|nvme-all-lines.out||0
nvme-all-lines|0|ata|nvme-all-lines.ata||0
nvme0-after-io|64|ata|nvme0-after-io.ata||64
nvme0-health-warning-0x04|0|ata|nvme0-health-warning-0x04.ata||16
nvme0-health-warning-0x04|8|ata|nvme0-health-warning-0x04.ata||24
nvme1-missing|2|ata|nvme1-missing.ata||2
ata-sda-smartctl-7.3|0|ata|ata-sda-smartctl-7.3.txt||0
ata-sda-smartctl-7.3|16|ata|ata-sda-smartctl-7.3.txt||16
nvme0-info|0|table|nvme0-info.out||0
nvme0-info|0|ata|nvme0-info.ata||0
nvme0-info|2|ata|nvme0-info.ata||2
ata-sda-info|0|table|nvme1-missing.out|$nosec|0
ata-sda-info|0|ata|ata-sda-info.txt||0
ata-sda-health|0|ata|ata-sda-health.txt||0
ata-sda-standby|2|table|nvme1-missing.out|tolvane: smartctl: Device is in STANDBY mode, exit(2)\n|1
ata-sda-standby|2|ata|ata-sda-standby.txt||2
ata-sda-standby|0|table|nvme1-missing.out|tolvane: smartctl: Device is in STANDBY mode, exit(2)\n|0
ata-sda-standby|0|ata|ata-sda-standby.txt||0
EOF
  ctx=
}

# fixtureruns: every run that $rel/runs lists, a line each (the report,
# smartctl's status, the options it was run with and the device), in both
# views, through the stand-in, run with those options, and on standard
# input: the output is the checked-in one, which the second reading gives
# too, and standard error and the exit status are the second reading's.
fixtureruns() {
  while read -r f st opts; do
    dev=${opts##* }
    # tolvane gives smartctl -A first, then the others in their order.
    printf '%s\n' -A >"$tmp/wantargs"
    for o in $opts; do
      [ "$o" = -A ] || printf '%s\n' "$o"
    done >>"$tmp/wantargs"
    for v in out ata; do
      set -- --ata
      view=ata
      [ "$v" = out ] && set -- && view=table
      for how in "$dev" -; do
        at="${rel##*/}/$f.txt, $view view, $how"
        "$reftable" "$@" "$rel/$f.txt" "$st" "$how" >"$tmp/refout" \
          2>"$tmp/referr"
        want=$?
        same "$rel/$f.$v" "$tmp/refout" "$at: reftable's output"
        rm -f "$log/args"
        if [ "$how" = - ]; then
          "$timeout" -k 5 20 "$tolvane" "$@" - <"$rel/$f.txt" >"$tmp/out" \
            2>"$tmp/err"
          rc=$?
          [ ! -e "$log/args" ] || fail "$at: smartctl ran"
        else
          # shellcheck disable=SC2086
          STANDIN_REPORT=$rel/$f.txt STANDIN_EXIT=$st run "$@" $opts
          same "$tmp/wantargs" "$log/args" "$at: smartctl's arguments"
        fi
        same "$rel/$f.$v" "$tmp/out" "$at: standard output"
        same "$tmp/referr" "$tmp/err" "$at: standard error"
        expect_status "$want" "$at"
      done
    done
  done <"$rel/runs"
}

# The reports of every smartctl release that users run, each listed in
# data/releases/runs with the exit status smartctl gave and the options it
# was run with.
case_releases() {
  rel=$data/releases
  fixtureruns
}

# The runs of each release on drives whose self-test and error logs hold
# chosen entries, as runs lists them. The ATA view's status is smartctl's,
# 0 in every one of them, with the bits that smartctl gives an ATA disk in
# the same state: 128 where the newest failed self-test is not outdated by
# a newer extended one that passed, 64 where the error log holds an error of
# the drive's own; 7.3 prints no NVMe self-test log, so only its error log
# counts.
case_logs() {
  rel=$data/logs
  fixtureruns
  # the state | the ATA view's status with -a, 7.4 and later | 7.3's
  while IFS='|' read -r state want want73; do
    for r in 7.3 7.4 7.5 head; do
      w=$want
      [ "$r" = 7.3 ] && w=$want73
      f=$r-$state-a
      dev=/dev/nvme0
      case $state in *-n1) dev=/dev/nvme0n1 ;; esac
      ctx="logs/$f.txt, ATA view"
      STANDIN_REPORT=$rel/$f.txt run --ata -a "$dev"
      expect_rc "$w"
      "$timeout" -k 5 20 "$tolvane" --ata - <"$rel/$f.txt" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      ctx="$ctx, on standard input"
      expect_rc "$w"
      ctx="logs/$f.txt, default view"
      STANDIN_REPORT=$rel/$f.txt run -a "$dev"
      expect_rc 0
    done
  done <<EOF
st-none|0|0
st-short-ok|0|0
st-fail7|128|0
st-fail6|128|0
st-fail-then-ext-ok|0|0
st-running|0|0
st-otherns|128|0
st-otherns-n1|128|0
st-unsupported|0|0
el-none|0|0
el-invalid-field|0|0
el-device|64|64
el-elpe0|0|0
el-unread|0|0
EOF
  ctx=
  # the other runs | the ATA view's status through the stand-in
  while IFS='|' read -r f want; do
    opts=$(sed -n "s|^$f [0-9]* ||p" "$rel/runs")
    ctx="logs/$f.txt, ATA view"
    # shellcheck disable=SC2086
    STANDIN_REPORT=$rel/$f.txt run --ata $opts
    expect_rc "$want"
  done <<EOF
7.4-st-fail7-l-selftest|128
7.5-st-fail7-l-selftest|128
7.5-el-device-l-error|64
7.4-st-fail7-H-l-selftest|128
7.5-st-fail-then-ext-ok-A-l-error-l-selftest|0
head-el-device-A-l-error-l-selftest|64
7.3-el-device-A-l-error-l-selftest|64
7.5-st-fail7-n-standby-A-i-H|0
7.4-el-device-n-standby-A-i-H|0
EOF
  ctx=
}

# smartctl could not read the device: what it said after its banner goes to
# standard error, bounded, and the exit status is 1; bits 0 to 2 of its
# status say so, the others do not.
case_unreadable() {
  perm='Smartctl open device: /dev/nvme0 failed: Permission denied'
  # report | smartctl's status | standard error | status
  while IFS='|' read -r rep st err want; do
    ctx="the report $rep, smartctl's status $st"
    report "$rep"
    STANDIN_EXIT=$st run /dev/nvme0
    expect_out "$hdr\n"
    expect_err "$err"
    expect_rc "$want"
  done <<EOF
smartctl 7.3\nCopyright\n\n$perm\n|2|tolvane: smartctl: $perm\n|1
smartctl 7.3\n\n$perm\n|1|tolvane: smartctl: $perm\n|1
smartctl 7.3\n\n$perm\n|4|tolvane: smartctl: $perm\n|1
smartctl 7.3\n\n$perm\n|6|tolvane: smartctl: $perm\n|1
smartctl 7.3\n\n$perm\n|8|tolvane: smartctl: $perm\n|0
smartctl 7.3\n\n$perm\n|0|tolvane: smartctl: $perm\n|0
smartctl 7.3\n\n=== START OF INFORMATION SECTION ===\nModel Number: x\n|0|tolvane: '/dev/nvme0': no NVMe health section in smartctl's report\n|0
smartctl 7.3\n\nA\n   \nB  \n\nC\n|2|tolvane: smartctl: A\ntolvane: smartctl: B\ntolvane: smartctl: C\n|1
$perm\nsecond line|2|tolvane: smartctl: $perm\ntolvane: smartctl: second line\n|1
smartctl 7.3\n\n|2|tolvane: smartctl: exit status 2\n|1
|2|tolvane: smartctl: exit status 2\n|1
EOF
  # At most ten lines.
  ctx="a message of 12 lines"
  report 'smartctl 7.3\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n'
  STANDIN_EXIT=2 run /dev/nvme0
  seq 10 | sed 's/^/tolvane: smartctl: /' >"$tmp/wanterr"
  same "$tmp/wanterr" "$tmp/err" "$ctx: ten lines at most"
  expect_rc 1
  # At most 4 KiB of them, however long the lines: a line is cut to fit.
  long=$(printf '%3000s' '' | tr ' ' e)
  ctx="a message of 3 lines of 3000 bytes"
  report "smartctl 7.3\n\n$long\n$long\n$long\n"
  STANDIN_EXIT=2 run /dev/nvme0
  [ "$(sed 's/^tolvane: smartctl: //' "$tmp/err" | wc -c)" -eq 4096 ] ||
    fail "$ctx: $(wc -c <"$tmp/err") bytes of message"
  [ "$(wc -l <"$tmp/err")" -eq 2 ] || fail "$ctx: $(wc -l <"$tmp/err") message lines, want 2"
  expect_rc 1
  # A line longer than the reader holds shows as smartctl printed it, up to
  # the bound, whatever the reader keeps of it for a row.
  ctx="a message of a line of 200000 bytes"
  report 'smartctl 7.3\n\nSmartctl open device: '
  STANDIN_MODE=fill STANDIN_FILL=x STANDIN_BYTES=200000 \
    STANDIN_TAIL=': 123 failed\nsecond\n' STANDIN_EXIT=2 run /dev/nvme0
  { printf 'tolvane: smartctl: Smartctl open device: '
    head -c $((4095 - 22)) /dev/zero | tr '\0' x
    echo; } >"$tmp/wanterr"
  same "$tmp/wanterr" "$tmp/err" "$ctx: the line cut"
  expect_rc 1
  ctx=
}

case_section() {
  ctx="sections among other lines"
  report 'x: 1\nSMART/Health Info\n SMART/Health Information\nbefore: 2\n'"$mk"'A: 1\nno colon here\n\t\nB.c d: 2\n'"$mk"'C: 3\n   \nD: 4\n'
  run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B_c_d 0x0 2.00 2 0 - - - 2\n3 C 0x0 3.00 3 0 - - - 3\n"
  expect_rc 0
  ctx="a section ended by an empty line"
  report "${mk}A: 1\n\nB: 2\n"
  run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  ctx="a section without a newline at its end"
  report "${mk}A: 1\nB: 2"
  run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B 0x0 2.00 2 0 - - - 2\n"
  ctx="an empty section"
  report "$mk"
  run /dev/nvme0
  expect_out "$hdr\n"
  ctx="an ATA disk's section"
  report 'smartctl\n\n=== START OF READ SMART DATA SECTION ===\nA: 1\n'
  run /dev/nvme0
  expect_out "$hdr\n"
  expect_err "tolvane: '/dev/nvme0': no NVMe health section in smartctl's report\n"
  expect_rc 0
  ctx=
}

# A report from smartctl itself is read as it is: its CRs stay part of the
# lines, and its empty lines with them.
case_crlf() {
  ctx="the report in CR LF, default view, through smartctl"
  report 'smartctl\r\n\r\nSMART/Health Information (NVMe Log 0x02)\r\nTemperature:   50 Celsius\r\nData Units Read:  1,229 [629 MB]\r\n\r\nAfter: 7\r\n'
  run /dev/nvme0
  expect_out "$hdr\n1 Temperature 0x0 50.00 50 0 - - - 50\n2 Data_Units_Read_(/100) 0x0 12.29 12 0 - - - 1229\n3 After 0x0 7.00 7 0 - - - 7\n"
  expect_rc 0
  # One that came through a terminal, as from ssh -t, on standard input,
  # reads as the same report with LF, in either view, and so comes out.
  for f in "$data"/*.txt; do
    sed 's/$/\r/' "$f" >"$tmp/crlf"
    for v in default ATA; do
      set --
      [ "$v" = ATA ] && set -- --ata
      ctx="data/${f##*/} in CR LF, $v view, on standard input"
      "$timeout" -k 5 20 "$tolvane" "$@" - <"$f" >"$tmp/want" 2>"$tmp/wanterr"
      want=$?
      "$timeout" -k 5 20 "$tolvane" "$@" - <"$tmp/crlf" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      same "$tmp/want" "$tmp/out" "$ctx: standard output differs from LF's"
      same "$tmp/wanterr" "$tmp/err" "$ctx: standard error differs from LF's"
      expect_rc "$want"
    done
  done
  ctx=
}

case_locale() {
  ctx="LC_ALL=de_DE.UTF-8"
  STANDIN_MODE=locale STANDIN_REPORT=$data/nvme0-after-io-de_DE.txt \
    STANDIN_REPORT_C=$data/nvme0-after-io.txt \
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 TOLVANE_MARK='a b' run /dev/nvme0
  expect_outfile "$data/nvme0-after-io.out"
  expect_rc 0
  [ "$(grep -c '^LC_ALL=' "$log/env")" = 1 ] || fail "LC_ALL set more than once"
  grep -qx 'LC_ALL=C' "$log/env" || fail "smartctl did not get LC_ALL=C"
  grep -qx 'LANG=de_DE.UTF-8' "$log/env" || fail "LANG changed"
  grep -qx 'TOLVANE_MARK=a b' "$log/env" || fail "environment not passed on"
  # Without LC_ALL in the environment it is added.
  ctx="LC_ALL unset"
  (unset LC_ALL; STANDIN_MODE=locale STANDIN_REPORT=$data/nvme0-after-io-de_DE.txt \
    STANDIN_REPORT_C=$data/nvme0-after-io.txt LANG=de_DE.UTF-8 run /dev/nvme0
    expect_outfile "$data/nvme0-after-io.out"
    grep -qx 'LC_ALL=C' "$log/env" || fail "LC_ALL=C not added"
    exit $failed) || failed=1
  ctx=
}

# A report saved under another locale reads as under C: digits grouped by
# '.', a space, an apostrophe or a no-break space are one number; digits
# that are not in such groups read as before.
case_grouped() {
  ctx="data/nvme0-after-io-de_DE.txt, default view, on standard input"
  "$timeout" -k 5 20 "$tolvane" - <"$data/nvme0-after-io-de_DE.txt" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_outfile "$data/nvme0-after-io.out"
  expect_rc 0
  ctx="data/nvme0-after-io-de_DE.txt, ATA view, on standard input"
  "$timeout" -k 5 20 "$tolvane" --ata - <"$data/nvme0-after-io-de_DE.txt" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_outfile "$data/nvme0-after-io.ata"
  ctx=
  # the value | RAW_VALUE
  while IFS='|' read -r val want; do
    report "${mk}Data Units Read: $val\n"
    run /dev/nvme0
    awk 'NR == 2 { print $NF }' "$tmp/out" >"$tmp/got"
    expect "$tmp/got" "$want\n" \
      "Data Units Read: $val, default view, through smartctl: RAW_VALUE"
  done <<EOF
52.301.128 [26,7 TB]|52301128
52 301 128 [26,7 To]|52301128
52'301'128|52301128
52\302\240301\302\240128|52301128
52\342\200\257301\342\200\257128|52301128
1\342\200\231000\342\200\231204\342\200\231886\342\200\231016|1000204886016
1\331\254229|1229
52,301,128 [26.7 TB]|52301128
1.229 [629 MB]|1229
12.5|12
7 8061|7
1.234.5|1
1.234 567|1234
0.123|0
EOF
}

# Every thousands separator that the locale sources of Debian's locales
# package define groups digits that read as one number: a report made under
# any locale reads, through -, as the same report made under C, in both
# views, whatever separators a release of those sources adds.
case_localeseps() {
  src=/usr/share/i18n/locales
  [ -r "$src/de_CH" ] || unable "no locale sources in $src (package locales)"
  # Each separator as its bytes in UTF-8, in printf's octal escapes: the
  # sources write a character as <Uxxxx>.
  sed -n 's/^thousands_sep[[:space:]]*"\([^"]*\)".*/\1/p' "$src"/* | sort -u |
    LC_ALL=C awk '
      function utf8(c) {
        if (c < 128) return sprintf("\\%03o", c)
        if (c < 2048) return sprintf("\\%03o\\%03o", 192 + int(c / 64), 128 + c % 64)
        return sprintf("\\%03o\\%03o\\%03o", 224 + int(c / 4096),
          128 + int(c / 64) % 64, 128 + c % 64)
      }
      {
        out = ""
        s = $0
        while (match(s, /<U[0-9A-Fa-f]+>/)) {
          out = out substr(s, 1, RSTART - 1)
          h = toupper(substr(s, RSTART + 2, RLENGTH - 3)); c = 0
          for (i = 1; i <= length(h); i++)
            c = c * 16 + index("0123456789ABCDEF", substr(h, i, 1)) - 1
          out = out utf8(c)
          s = substr(s, RSTART + RLENGTH)
        }
        out = out s
        if (out != "" && out != ",") print out
      }' >"$tmp/seps"
  grep -qxF '\342\200\231' "$tmp/seps" || fail "no U+2019 among the sources' separators"
  [ "$(wc -l <"$tmp/seps")" -ge 3 ] || fail "too few separators: $(cat "$tmp/seps")"
  while IFS= read -r sep; do
    sep=$(printf "$sep")
    # The section's digit groups, and only theirs, take the separator.
    awk -v sep="$sep" '
      /^SMART\/Health Information/ { on = 1 }
      on && $0 == "" { on = 0 }
      on { while (match($0, /[0-9],[0-9]/))
             $0 = substr($0, 1, RSTART) sep substr($0, RSTART + 2) }
      { print }' "$data/nvme0-after-io.txt" >"$tmp/grouped"
    cmp -s "$tmp/grouped" "$data/nvme0-after-io.txt" && fail "'$sep': not regrouped"
    for v in out ata; do
      set --
      view=default
      [ "$v" = ata ] && set -- --ata && view=ATA
      ctx="data/nvme0-after-io.txt grouped by '$sep' ($(printf '%s' "$sep" |
        od -An -tx1 | tr -d ' ')), $view view, on standard input"
      "$timeout" -k 5 20 "$tolvane" "$@" - <"$tmp/grouped" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      # The ATA view passes the section's first line and those around it,
      # which hold no groups, as they are.
      same "$data/nvme0-after-io.$v" "$tmp/out" "$ctx: standard output"
      expect_rc 0
    done
  done <"$tmp/seps"
  ctx=
}

# A report read from standard input reads as the same report through
# smartctl, in both views; smartctl's status is then 0.
case_stdin() {
  for f in "$data"/*.txt; do
    grep -q '^=== START OF\|^SMART/Health Information' "$f" || continue
    for v in default ATA; do
      set --
      [ "$v" = ATA ] && set -- --ata
      ctx="data/${f##*/}, $v view, on standard input"
      STANDIN_REPORT=$f run "$@" /dev/nvme0
      mv "$tmp/out" "$tmp/want"
      sed "s|'/dev/nvme0'|standard input|" "$tmp/err" >"$tmp/wanterr"
      want=$rc
      rm -f "$log/args"
      "$timeout" -k 5 20 "$tolvane" "$@" - <"$f" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      same "$tmp/want" "$tmp/out" \
        "$ctx: standard output differs from the run through smartctl"
      same "$tmp/wanterr" "$tmp/err" \
        "$ctx: standard error differs from the run through smartctl"
      expect_rc "$want"
      [ ! -e "$log/args" ] || fail "$ctx: smartctl ran"
    done
  done
  # A report without a section or any part of smartctl's is its failure,
  # whatever status it is taken to have: told as for a device, or passed
  # on; and an empty one, as from an ssh that failed, is none at all.
  nodev='Smartctl open device: /dev/nvme1 failed: No such device'
  standby='Device is in STANDBY mode, exit(2)'
  nomsg="no health section, and no message of smartctl's"
  # report | standard error of the default view | its status | the ATA
  # view's status
  while IFS='|' read -r rep err want wantata; do
    report "$rep"
    for v in default ATA; do
      set --
      [ "$v" = ATA ] && set -- --ata
      ctx="the report '$rep', $v view, on standard input"
      "$timeout" -k 5 20 "$tolvane" "$@" - <"$tmp/report" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      if [ "$v" = ATA ]; then
        same "$tmp/report" "$tmp/out" "$ctx: standard output differs from the report"
        [ -z "$rep" ] || expect_err ''
        [ -n "$rep" ] || expect_err "tolvane: standard input: empty report\n"
        expect_rc "$wantata"
      else
        expect_out "$hdr\n"
        expect_err "$err"
        expect_rc "$want"
      fi
    done
  done <<EOF
smartctl 7.3\n\n$nodev\n|tolvane: standard input: $nodev\n|1|1
smartctl 7.3\nCopyright\n\n$standby\n|tolvane: standard input: $standby\n|1|1
B: 1\n|tolvane: standard input: B: 1\n|1|1
 === START OF SMART DATA SECTION ===\n|tolvane: standard input:  === START OF SMART DATA SECTION ===\n|1|1
smartctl 7.3\n\n|tolvane: standard input: $nomsg\n|1|1
\n  \n|tolvane: standard input: $nomsg\n|1|1
|tolvane: standard input: empty report\n|1|1
smartctl 7.3\n\n=== START OF INFORMATION SECTION ===\nModel Number: x\n|tolvane: standard input: no NVMe health section in smartctl's report\n|0|0
=== START OF SMART DATA SECTION ===\nError: 1\n|tolvane: standard input: no NVMe health section in smartctl's report\n|0|0
EOF
  # A part of smartctl's found beyond what the ATA view reads ahead, and
  # one split across reads, count too.
  { printf 'x%.0s' $(seq 200000); printf '\n=== START OF READ SMART DATA SECTION ===\n'; } >"$tmp/late"
  for v in default ATA; do
    set --
    [ "$v" = ATA ] && set -- --ata
    ctx="a part of smartctl's after 200000 bytes, $v view, on standard input"
    "$timeout" -k 5 20 "$tolvane" "$@" - <"$tmp/late" >"$tmp/out" 2>"$tmp/err"
    rc=$?
    expect_rc 0
  done
  ctx="a part of smartctl's split across reads, ATA view, on standard input"
  { printf 'smartctl\n\n=== START'; sleep 0.3; printf ' OF READ SMART DATA SECTION ===\n'; } |
    "$timeout" -k 5 20 "$tolvane" --ata - >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_rc 0
  # Standard input that cannot be read is an error.
  ctx="standard input closed, default view"
  "$timeout" -k 5 20 "$tolvane" - <&- >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n"
  expect_err 'tolvane: standard input: Bad file descriptor\n'
  expect_rc 1
  ctx="standard input a folder, ATA view"
  "$timeout" -k 5 20 "$tolvane" --ata - <"$tmp" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out ''
  expect_err 'tolvane: standard input: Is a directory\n'
  expect_rc 1
  ctx=
}
