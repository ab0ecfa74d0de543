#!/bin/sh
# Command-line tests: each runs the built tolvane against a stand-in smartctl
# put first on PATH, and checks its standard output, standard error and exit
# status exactly.
#
# usage: cli.sh TOLVANE NOARGV RANDREP PROCSTANDIN REFTABLE VERSION CASE
#
# With TOLVANE_MEMCHECK set to valgrind's path, every run of tolvane is made
# under valgrind's memcheck, and a memory error or leak fails the case.
set -u

tolvane=$1
noargv=$2
randrep=$3
procstandin=$4
reftable=$5
version=$6
name=$7

. "$(dirname "$0")/lib.sh"
log=$tmp/log
mkdir "$log"
STANDIN_LOG=$log
export STANDIN_LOG

# Under memcheck, tolvane is a script that runs it under valgrind: so every
# way the cases start it is covered, and exec passes its exit status through.
# The log goes to a descriptor above the standard ones, so that a case that
# closes standard output does not find valgrind's log in its place.
bare=$tolvane
memlog=
if [ -n "${TOLVANE_MEMCHECK:-}" ]; then
  memlog=$tmp/memcheck
  mkdir "$memlog"
  cat >"$tmp/tolvane" <<EOF
#!/bin/sh
exec "$TOLVANE_MEMCHECK" --quiet --error-exitcode=99 --leak-check=full \\
  --errors-for-leak-kinds=definite,indirect --log-fd=9 \\
  "$tolvane" "\$@" 9>"$memlog/\$\$"
EOF
  chmod 755 "$tmp/tolvane"
  tolvane=$tmp/tolvane
fi

hdr='ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED WHEN_FAILED RAW_VALUE'
usage='usage: tolvane [--ata] [-aAcHi] [-d TYPE] [-l TYPE] [-n MODE] [-v ID,FORMAT]\n               [-F TYPE] [-T TYPE] DEVICE\n       tolvane [--ata] -\n'

# run ARG...: runs tolvane, bounded in time, keeping what it printed.
run() {
  "$timeout" 20 "$tolvane" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
}

# expect_out TEXT: standard output is the lines of TEXT, each ending in a
# newline; TEXT is a printf format.
# The run that the checks below hold, where a case runs many: its failures
# name it.
ctx=

expect_out() {
  # shellcheck disable=SC2059
  printf "$1" >"$tmp/want"
  same "$tmp/want" "$tmp/out" "${ctx:+$ctx: }standard output differs"
}

expect_outfile() {
  same "$1" "$tmp/out" "${ctx:+$ctx: }standard output differs from $1"
}

expect_err() {
  # shellcheck disable=SC2059
  printf "$1" >"$tmp/wanterr"
  same "$tmp/wanterr" "$tmp/err" "${ctx:+$ctx: }standard error differs"
}

expect_rc() {
  [ "$rc" -eq "$1" ] || fail "${ctx:+$ctx: }exit status $rc, want $1"
}

expect_args() {
  printf '%s\n' "$@" >"$tmp/wantargs"
  same "$tmp/wantargs" "$log/args" "${ctx:+$ctx: }smartctl's arguments differ"
  [ "$(cat "$log/argc")" = "$#" ] ||
    fail "${ctx:+$ctx: }smartctl got $(cat "$log/argc") arguments, want $#"
}

mk='SMART/Health Information (NVMe Log 0x02)\n'
knodrive='not a drive: tolvane reads block devices and NVMe, SCSI generic and bsg nodes under /dev'

# Reads a table of runs on a report of one row, "A: 1", a line each: the
# arguments, each after a space, a '|', then what smartctl must get, each
# after a space; each run must give the row, and nothing on standard error.
expect_passes() {
  report "${mk}A: 1\n"
  while IFS='|' read -r args want; do
    rm -f "$log/args"
    ctx="tolvane$args"
    # shellcheck disable=SC2086
    run $args
    # shellcheck disable=SC2086
    expect_args $want
    expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
    expect_err ''
    expect_rc 0
  done
}

# The device types with which smartctl only reads the drive, each at the
# bounds of its parameters.
readtypes='ata scsi nvme nvme,0xffffffff sat sat,auto sat,12 sat,auto,16
  usbcypress usbjmicron usbjmicron,p,x,1 usbprolific usbsunplus sntasmedia
  sntjmicron sntjmicron,0x1 sntrealtek marvell megaraid,127 cciss,15 3ware,0
  aacraid,0,0,66 hpt,1/3 hpt,4/128/4 auto sat+megaraid,2 sat,auto+cciss,0
  scsi+aacraid,1,0,4'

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
          "$timeout" 20 "$tolvane" "$@" - <"$rel/$f.txt" >"$tmp/out" \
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
      "$timeout" 20 "$tolvane" --ata - <"$rel/$f.txt" >"$tmp/out" 2>"$tmp/err"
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
  ctx=
  # At most ten lines.
  report 'smartctl 7.3\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n'
  STANDIN_EXIT=2 run /dev/nvme0
  seq 10 | sed 's/^/tolvane: smartctl: /' >"$tmp/wanterr"
  same "$tmp/wanterr" "$tmp/err" "ten lines at most"
  expect_rc 1
  # At most 4 KiB of them, however long the lines: a line is cut to fit.
  long=$(printf '%3000s' '' | tr ' ' e)
  report "smartctl 7.3\n\n$long\n$long\n$long\n"
  STANDIN_EXIT=2 run /dev/nvme0
  [ "$(sed 's/^tolvane: smartctl: //' "$tmp/err" | wc -c)" -eq 4096 ] ||
    fail "$(wc -c <"$tmp/err") bytes of message"
  [ "$(wc -l <"$tmp/err")" -eq 2 ] || fail "$(wc -l <"$tmp/err") message lines, want 2"
  expect_rc 1
  # A line longer than the reader holds shows as smartctl printed it, up to
  # the bound, whatever the reader keeps of it for a row.
  report 'smartctl 7.3\n\nSmartctl open device: '
  STANDIN_MODE=fill STANDIN_FILL=x STANDIN_BYTES=200000 \
    STANDIN_TAIL=': 123 failed\nsecond\n' STANDIN_EXIT=2 run /dev/nvme0
  { printf 'tolvane: smartctl: Smartctl open device: '
    head -c $((4095 - 22)) /dev/zero | tr '\0' x
    echo; } >"$tmp/wanterr"
  same "$tmp/wanterr" "$tmp/err" "a long line of the message"
  expect_rc 1
}

# A gigabyte of smartctl's complaints leaves memory as it is, and the
# message bounded; the ATA view passes it all on.
case_bigmessage() {
  needtime
  report 'smartctl 7.3\n\n'
  msg='Read NVMe Identify Controller failed'
  for v in table ata; do
    set -- /dev/nvme0
    [ "$v" = ata ] && set -- --ata /dev/nvme0
    STANDIN_MODE=repeat STANDIN_FILL=$msg STANDIN_BYTES=1000000000 \
      STANDIN_EXIT=2 "$timeout" 300 "$gnutime" -f '%x %M' -o "$tmp/peak" \
      "$tolvane" "$@" 2>"$tmp/err" | wc -c >"$tmp/bytes"
    read -r rc peak <<EOF
$(tail -n 1 "$tmp/peak")
EOF
    if [ -z "${ASAN_OPTIONS:-}" ] && [ "$peak" -gt 4096 ]; then
      fail "$v: peak memory $peak KiB"
    fi
    if [ "$v" = ata ]; then
      expect_rc 2
      [ "$(cat "$tmp/bytes")" -eq $((1000000000 + 14)) ] ||
        fail "ata: $(cat "$tmp/bytes") bytes passed on"
      expect_err ''
    else
      expect_rc 1
      [ "$(cat "$tmp/bytes")" -eq $((${#hdr} + 1)) ] ||
        fail "table: $(cat "$tmp/bytes") bytes written"
      [ "$(wc -l <"$tmp/err")" -eq 10 ] || fail "$(wc -l <"$tmp/err") message lines"
      [ "$(sort -u "$tmp/err")" = "tolvane: smartctl: $msg" ] ||
        fail "message: $(sort -u "$tmp/err" | head -3)"
    fi
  done
}

case_locale() {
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
  (unset LC_ALL; STANDIN_MODE=locale STANDIN_REPORT=$data/nvme0-after-io-de_DE.txt \
    STANDIN_REPORT_C=$data/nvme0-after-io.txt LANG=de_DE.UTF-8 run /dev/nvme0
    expect_outfile "$data/nvme0-after-io.out"
    grep -qx 'LC_ALL=C' "$log/env" || fail "LC_ALL=C not added"
    exit $failed) || failed=1
}

# smartctl's reading options reach it in the caller's order, checked, in
# each form its getopt reads; nothing else does, whatever its form.
case_args() {
  expect_passes <<EOF
 /dev/nvme0| -A /dev/nvme0
 --all /dev/nvme0n1| -A -a /dev/nvme0n1
 -a -n standby -A -i /dev/sda| -A -a -n standby -i /dev/sda
 -H -c -l error -l selftest -l selective -d ata -n standby -A -i /dev/sda| -A -H -c -l error -l selftest -l selective -d ata -n standby -i /dev/sda
 --log=xerror,5,error --log xselftest,selftest -ldevstat,0x7 -l directory,g -l scterc -l ssd /dev/sda| -A -l xerror,5,error -l xselftest,selftest -l devstat,0x7 -l directory,g -l scterc -l ssd /dev/sda
 --capabilities --all -xac /dev/sda| -A -c -a -a -c /dev/sda
 -l scttempint,5 -l scterc,70,70 -l sataphy,reset -l sasphy,reset -l gplog,0x30 -l smartlog,0x30 -l nvmelog,0x1,0x200 /dev/sda| -A /dev/sda
 -n standby -A -i /dev/sda| -A -n standby -i /dev/sda
 -A --nocheck=standby -v 190,temp10x -d sat /dev/sda| -A -n standby -v 190,temp10x -d sat /dev/sda
 --nocheck standby,0,3 -Hi /dev/sda| -A -n standby,0,3 -H -i /dev/sda
 -Hdsat /dev/sda| -A -H -d sat /dev/sda
 -iHd sat /dev/sda| -A -i -H -d sat /dev/sda
 -nstandby -iA /dev/sda| -A -n standby -i /dev/sda
 --health --info --attributes /dev/sda| -A -H -i /dev/sda
 -v 9,minutes -v 5,raw16(raw16) /dev/sda| -A -v 9,minutes -v 5,raw16(raw16) /dev/sda
 -F samsung --firmwarebug=swapid -T permissive --tolerance verypermissive /dev/sda| -A -F samsung -F swapid -T permissive -T verypermissive /dev/sda
 --noch=standby --vend=9,minutes /dev/sda| -A -n standby -v 9,minutes /dev/sda
 --device=megaraid,0 /dev/sdb| -A -d megaraid,0 /dev/sdb
 --device nvme,0x1 /dev/nvme0| -A -d nvme,0x1 /dev/nvme0
 -dsat+megaraid,1 /dev/sda| -A -d sat+megaraid,1 /dev/sda
 -d sat -A -H -d cciss,2 /dev/sg0| -A -d cciss,2 -H /dev/sg0
 -s on -o off -S on -t long -C -X --set=standby,now -B /etc/x -l error -r ioctl -g all -q silent -x -a -c -j --json -f brief /dev/sda| -A -l error -a -c /dev/sda
 -s -H -t -d -B -i /dev/sda| -A /dev/sda
 -lerror -sdon -qHi -B+/etc/x -fbrief -xac /dev/sda| -A -l error -a -c /dev/sda
 --log error --smart=on --drivedb -H --json=H --scan --scan-open -i /dev/sda| -A -l error -i /dev/sda
 -H -- /dev/sda| -A -H /dev/sda
EOF
  # Every device type with which smartctl only reads passes on as it is.
  for t in $readtypes; do
    rm -f "$log/args"
    ctx="tolvane -d $t"
    run -d "$t" /dev/sda
    expect_args -A -d "$t" /dev/sda
    expect_rc 0
  done
  # A value that smartctl could take for an option or would refuse, one
  # that a shell would make more of, an option neither knows, or a device
  # that smartctl would take for an option, is refused with the fault
  # named, and nothing runs.
  long=$(printf '%5000s' '' | tr ' ' a)
  a64=$(printf '%64s' '' | tr ' ' a)
  nottype='is not a device type that tolvane takes'
  own='smartctl run by your own rights can still give tolvane a report: smartctl -A -d TYPE DEVICE | tolvane -'
  second='is a second device: tolvane reads one, the last argument'
  # arguments, each after a space | the fault
  while IFS='|' read -r args why; do
    rm -f "$log/args"
    ctx="tolvane$args"
    # shellcheck disable=SC2086
    run $args
    expect_out ''
    expect_err "tolvane: $why\n$usage"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "smartctl ran for: $args"
  done <<EOF
 -d sat;rm /dev/sda|-d: 'sat;rm' $nottype
 --device=sat\$x /dev/sda|--device: 'sat\$x' $nottype
 -d -x /dev/sda|-d: '-x' $nottype
 -d ;sat /dev/sda|-d: ';sat' $nottype
 -d ö /dev/sda|-d: 'ö' $nottype
 -d ${a64}a /dev/sda|-d: '$a64...' $nottype
 -d $long /dev/sda|-d: '$a64...' $nottype
 -d test /dev/sda|-d: 'test' $nottype
 -d A.b_9 /dev/sda|-d: 'A.b_9' $nottype
 -d megaraid,128 /dev/sda|-d: 'megaraid,128' $nottype
 -d sat,13 /dev/sda|-d: 'sat,13' $nottype
 -d nvme,1 /dev/nvme0|-d: 'nvme,1' $nottype
 -d sat+3ware,0 /dev/sda|-d: 'sat+3ware,0' $nottype
 -d jmb39x,0,s62,force /dev/sda|-d: with 'jmb39x,0,s62,force' smartctl writes sectors of the disk to reach the disks behind it; $own
 -d jmb39x-q,2 /dev/sda|-d: with 'jmb39x-q,2' smartctl writes sectors of the disk to reach the disks behind it; $own
 --device=jms56x,1 /dev/sda|--device: with 'jms56x,1' smartctl writes sectors of the disk to reach the disks behind it; $own
 -d intelliprop,1+sat /dev/sda|-d: with 'intelliprop,1+sat' smartctl picks the disk by writing to a log of the controller's; $own
 -d areca,1/1 /dev/sg0|-d: with 'areca,1/1' smartctl sends the controller a WRITE BUFFER; $own
 -d sat+areca,2 /dev/sg0|-d: with 'sat+areca,2' smartctl sends the controller a WRITE BUFFER; $own
 -dusbcypress,0x2a /dev/sdb|-d: with 'usbcypress,0x2a' smartctl sends the bridge a command of the opcode given; $own
 -d /dev/sda|-d needs a value
 --device /dev/sda|--device needs a value
 -d sat -|-d does not go with -
 -n bogus /dev/sda|-n: 'bogus' is not a power mode
 --nocheck=standby,256 /dev/sda|--nocheck: '256' is not an exit status of 0 to 255
 -n standby,1,2,3 /dev/sda|-n: 'standby,1,2,3' has more than two statuses
 -n never,2 /dev/sda|-n: 'never,2' has a status, which never does not take
 -nstandby,\$x /dev/sda|-n: '\$x' is not an exit status of 0 to 255
 -v 9,raw48;id /dev/sda|-v: '9,raw48;id' is not ID,FORMAT[:BYTEORDER][,NAME]
 -v 0,raw48 /dev/sda|-v: '0,raw48' is not ID,FORMAT[:BYTEORDER][,NAME]
 -F -x /dev/sda|-F: '-x' is not a firmware bug type
 -T lax /dev/sda|-T: 'lax' is not a tolerance
 -l bogus /dev/sda|-l: 'bogus' is not a log type
 --log=directory,gs /dev/sda|--log: 'directory,gs' is not a log type
 -l -H /dev/sda|-l: '-H' is not a log type
 -l xerror,5,selftest /dev/sda|-l: 'xerror,5,selftest' is not a log type
 --all=yes /dev/sda|--all takes no value
 -H|no device: the last argument, '-H', begins with '-'
 /dev/sda -d|no device: the last argument, '-d', begins with '-'
 /dev/sda -H|no device: the last argument, '-H', begins with '-'
 --ATA /dev/nvme0|'--ATA' is not an option
 --bogus /dev/nvme0|'--bogus' is not an option
 --devices=sat /dev/sda|'--devices' is not an option
 -Z /dev/nvme0|'-Z' is not an option
 -HZ /dev/nvme0|'-Z' is not an option
 --ata=yes /dev/nvme0|--ata takes no value
 --health=x /dev/nvme0|--health takes no value
 --at /dev/nvme0|'--at' could be --ata or --attributes
 --i /dev/nvme0|'--i' could be --identify or --info
 /dev/nvme0 /dev/nvme1|'/dev/nvme0' $second
 --all x /dev/nvme0|'x' $second
 - /dev/nvme0|'-' $second
 -- -H -d sat /dev/sda|'-H' $second
EOF
  ctx=
  # Values no word splitting can give: the arguments, each on a line of its
  # own in printf's %b form | the fault
  while IFS='|' read -r args why; do
    rm -f "$log/args"
    set --
    while IFS= read -r a; do set -- "$@" "$a"; done <<ARGS
$(printf '%b\n' "$args")
ARGS
    ctx="tolvane $args"
    run "$@"
    expect_out ''
    expect_err "tolvane: $why\n$usage"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "smartctl ran for: $args"
  done <<EOF
-d\n\n/dev/sda|-d: '' $nottype
--device=\n/dev/sda|--device: '' $nottype
-d\na b\n/dev/sda|-d: 'a b' $nottype
-d\nsat\033x\n/dev/sda|-d: 'sat?x' $nottype
-d\nsat\0302\0233x\n/dev/sda|-d: 'sat?x' $nottype
-d\nsat\0342\0200\0250x\n/dev/sda|-d: 'sat?x' $nottype
-n\nstandby \tx\n/dev/sda|-n: 'standby ?x' is not a power mode
-\033[31m\n/dev/sda|'-?' is not an option
--x\033]0;t\007\n/dev/sda|'--x?]0;t?' is not an option
x y\n\$(touch p)\n/dev/nvme0|'x y' $second
\n/dev/nvme0|'' $second
EOF
  ctx=
  # Newlines, which no line of the table above can hold.
  run -d "$(printf 'sat\nx')" /dev/sda
  expect_err "tolvane: -d: 'sat?x' $nottype\n$usage"
  run "$(printf '/dev/a\nb')" /dev/sda
  expect_err "tolvane: '/dev/a?b' $second\n$usage"
  [ ! -e p ] || fail "a shell ran"
}

# The real smartctl is the judge of its own command line: what it refuses,
# tolvane refuses, and every device type and form of a reading option that
# tolvane passes on, it takes. It runs here on a device that is not there,
# so that it can only say so.
case_verdicts() {
  real=
  for d in /usr/sbin /sbin /usr/bin /bin; do
    [ -x "$d/smartctl" ] && real=$d/smartctl && break
  done
  [ -n "$real" ] || unable "no smartctl (package smartmontools)"
  none=/dev/tolvane-none
  # refused: smartctl names the fault in its own lines.
  refused() {
    "$real" "$@" >"$tmp/real" 2>&1
    grep -q '^=======> \|^ERROR: smartctl' "$tmp/real"
  }
  while read -r args; do
    # shellcheck disable=SC2086
    refused $args $none || fail "smartctl takes: $args"
    # shellcheck disable=SC2086
    run $args $none
    expect_rc 2
  done <<EOF
--ATA
--bogus
-Z
-HZi
--health=x
--attributes=1
--i
-d bogus
-d test,x
-d nvme,1
-d sat,13
-d sat+sat
-d megaraid
-d 3ware,128
-d hpt,1/129
-d aacraid,0,0
-n bogus
-n standby,256
-T lax
-l bogus
-l directory,gs
-l xerror,0
-l devstat,256
-l ssd,1
--capabilities=1
/dev/nvme0
-- -H
EOF
  report "${mk}A: 1\n"
  for t in $readtypes; do
    rm -f "$log/args"
    run -d "$t" $none
    expect_rc 0
    ! refused -A -d "$t" $none || fail "smartctl refuses -d $t: $(head -n 5 "$tmp/real")"
  done
  while read -r args; do
    rm -f "$log/args"
    # shellcheck disable=SC2086
    run $args $none
    expect_rc 0
    set --
    while read -r a; do set -- "$@" "$a"; done <"$log/args"
    ! refused "$@" || fail "smartctl refuses what tolvane gives it for $args: $*"
  done <<EOF
-A --nocheck=standby -v 190,temp10x -d sat
--nocheck standby,0,3 -Hi
-Hdsat -nstandby
--health --info --attributes
-v 9,minutes -v 5,raw16(raw16) -v N,raw48:543210,Name_1
-F samsung --firmwarebug=swapid -T permissive --tolerance verypermissive
--noch=standby --vend=9,minutes --dev sat
-a -c -Hc -l error -l selftest -l selective -d ata
--log=xerror,5,error --log xselftest,selftest -ldevstat,0x7 -l directory,g
-l directory,s -l scterc -l ssd -l sataphy -l background -l defects,0
-l scttemp -l scttempsts -l scttemphist -l error,5 -l devstat -l sasphy
-H --
EOF
}

# The readings that ATA consumers judge, each through the binary from a
# report of a line or two: the row's VALUE, THRESH and WHEN_FAILED, or no
# row; the default table keeps its own rules for the same lines.
case_readings() {
  # the section's lines | the row of the ATA view as ID VALUE THRESH
  # WHEN_FAILED RAW_VALUE, or nothing | the default table's rows
  while IFS='|' read -r lines ata table; do
    report "$mk$lines"
    run --ata /dev/nvme0
    awk '/^ID# / { on = 1; next }
      on && NF && $1 != 15 { print $1, $4, $6, $9, $10 }' "$tmp/out" >"$tmp/got"
    expect "$tmp/got" "$ata" "ata: $lines"
    expect_rc 0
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
    expect_status "$want" "${result:-no check}: $lines"
    STANDIN_EXIT=$st run /dev/nvme0
    expect_status 0 "the default table: ${result:-no check}: $lines"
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

# A report saved under another locale reads as under C: digits grouped by
# '.', a space, an apostrophe or a no-break space are one number; digits
# that are not in such groups read as before.
case_grouped() {
  "$timeout" 20 "$tolvane" - <"$data/nvme0-after-io-de_DE.txt" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_outfile "$data/nvme0-after-io.out"
  expect_rc 0
  "$timeout" 20 "$tolvane" --ata - <"$data/nvme0-after-io-de_DE.txt" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_outfile "$data/nvme0-after-io.ata"
  # the value | RAW_VALUE
  while IFS='|' read -r val want; do
    report "${mk}Data Units Read: $val\n"
    run /dev/nvme0
    awk 'NR == 2 { print $NF }' "$tmp/out" >"$tmp/got"
    expect "$tmp/got" "$want\n" "$val"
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
      [ "$v" = ata ] && set -- --ata
      "$timeout" 20 "$tolvane" "$@" - <"$tmp/grouped" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      # The ATA view passes the section's first line and those around it,
      # which hold no groups, as they are.
      same "$data/nvme0-after-io.$v" "$tmp/out" "'$sep' ($(printf '%s' "$sep" | od -An -tx1 | tr -d ' ')): $v"
      expect_rc 0
    done
  done <"$tmp/seps"
}

# A report read from standard input reads as the same report through
# smartctl, in both views; smartctl's status is then 0.
case_stdin() {
  # A report of a drive read from standard input reads as the same report
  # through smartctl, in both views; smartctl's status is then 0.
  for f in "$data"/*.txt; do
    grep -q '^=== START OF\|^SMART/Health Information' "$f" || continue
    for v in table ata; do
      set --
      [ "$v" = ata ] && set -- --ata
      STANDIN_REPORT=$f run "$@" /dev/nvme0
      mv "$tmp/out" "$tmp/want"
      sed "s|'/dev/nvme0'|standard input|" "$tmp/err" >"$tmp/wanterr"
      want=$rc
      rm -f "$log/args"
      "$timeout" 20 "$tolvane" "$@" - <"$f" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      same "$tmp/want" "$tmp/out" "$v: $f read from standard input"
      same "$tmp/wanterr" "$tmp/err" "$v: $f read from standard input: standard error"
      expect_rc "$want"
      [ ! -e "$log/args" ] || fail "smartctl ran"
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
    for v in table ata; do
      set --
      [ "$v" = ata ] && set -- --ata
      "$timeout" 20 "$tolvane" "$@" - <"$tmp/report" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      if [ "$v" = ata ]; then
        same "$tmp/report" "$tmp/out" "ata: $rep: standard output"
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
  for v in table ata; do
    set --
    [ "$v" = ata ] && set -- --ata
    "$timeout" 20 "$tolvane" "$@" - <"$tmp/late" >"$tmp/out" 2>"$tmp/err"
    rc=$?
    expect_rc 0
  done
  { printf 'smartctl\n\n=== START'; sleep 0.3; printf ' OF READ SMART DATA SECTION ===\n'; } |
    "$timeout" 20 "$tolvane" --ata - >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_rc 0
  # Standard input that cannot be read is an error.
  "$timeout" 20 "$tolvane" - <&- >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n"
  expect_err 'tolvane: standard input: Bad file descriptor\n'
  expect_rc 1
  "$timeout" 20 "$tolvane" --ata - <"$tmp" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out ''
  expect_err 'tolvane: standard input: Is a directory\n'
  expect_rc 1
}

# Text that a caller or smartctl gave reaches a message safe: a control
# byte, of C0, DEL or C1, a line separator, or a bidirectional formatting
# character, which would turn the rest of the line around, shows as '?',
# and the device is quoted and cut at its bound. A device that a message
# could not show as it is never reaches smartctl, which would echo it.
case_hostile() {
  nosec="no NVMe health section in smartctl's report"
  # the device, in printf's %b form | the report, the same | smartctl's
  # status | standard error | tolvane's status
  while IFS='|' read -r dev rep st err want; do
    dev=$(printf '%b' "$dev")
    report "$rep"
    rm -f "$log/args"
    ctx="device $dev"
    STANDIN_EXIT=$st run "$dev"
    expect_err "$err"
    expect_rc "$want"
    if [ "$want" -eq 2 ] && [ -e "$log/args" ]; then
      fail "$ctx: smartctl ran"
    fi
  done <<EOF
/dev/a\nb\033[31m|$mk|0|tolvane: '/dev/a?b?[31m': $knodrive\n|2
/dev/\0302\0233x\0342\0200\0251|$mk|0|tolvane: '/dev/?x?': $knodrive\n|2
/dev/abx\ntolvane: forged line|$mk|0|tolvane: '/dev/abx?tolvane: forged line': $knodrive\n|2
/dev/ab\0342\0200\0256dc|$mk|0|tolvane: '/dev/ab?dc': $knodrive\n|2
/dev/\0342\0201\0246x\0342\0201\0251|$mk|0|tolvane: '/dev/?x?': $knodrive\n|2
/dev/\0330\0234x\0342\0200\0216\0342\0200\0217|$mk|0|tolvane: '/dev/?x??': $knodrive\n|2
/dev/a\0377b|$mk|0|tolvane: '/dev/a?b': $knodrive\n|2
/dev/\0303\0266l|smartctl 7.3\n\n=== START OF READ SMART DATA SECTION ===\nA: 1\n|0|tolvane: '/dev/\303\266l': $nosec\n|0
/dev/$(printf '%100s' '' | tr ' ' d)|smartctl 7.3\n\n=== START OF READ SMART DATA SECTION ===\nA: 1\n|0|tolvane: '/dev/$(printf '%59s' '' | tr ' ' d)...': $nosec\n|0
/dev/nvme0|smartctl 7.3\n\nSmartctl open device: /dev/a\033[2Jb\302\233c failed\n|2|tolvane: smartctl: Smartctl open device: /dev/a?[2Jb?c failed\n|1
/dev/nvme0|smartctl 7.3\n\nbad\342\200\250line\r\n|2|tolvane: smartctl: bad?line?\n|1
/dev/nvme0|smartctl 7.3\n\nab\342\200\256dc \342\201\246x\342\201\251 \330\234\342\200\216\342\200\217\n|2|tolvane: smartctl: ab?dc ?x? ???\n|1
EOF
  ctx=
  # Every other message that shows a caller's text, each with a
  # bidirectional character: the arguments, each on a line of its own in
  # printf's %b form | TOLVANE_TABLE, the same | the fault
  rlo='\0342\0200\0256'
  while IFS='|' read -r args table why; do
    rm -f "$log/args"
    set --
    while IFS= read -r a; do set -- "$@" "$a"; done <<ARGS
$(printf '%b\n' "$args")
ARGS
    ctx="tolvane $args"
    TOLVANE_TABLE=$(printf '%b' "$table") run "$@"
    expect_out ''
    expect_err "tolvane: $why\n$usage"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "$ctx: smartctl ran"
  done <<EOF
-d\nab${rlo}dc\n/dev/nvme0||-d: 'ab?dc' is not a device type that tolvane takes
-l\nab\0342\0201\0246x\n/dev/nvme0||-l: 'ab?x' is not a log type
--ab${rlo}x\n/dev/nvme0||'--ab?x' is not an option
-\0342\0201\0247\n/dev/nvme0||'-?' is not an option
a\0342\0201\0250b\n/dev/nvme0||'a?b' is a second device: tolvane reads one, the last argument
/dev/nvme0|a${rlo}b|TOLVANE_TABLE: no table named 'a?b' (only 'ata')
-${rlo}||no device: the last argument, '-?', begins with '-'
EOF
  ctx=
  # A report on standard input that is only a message of smartctl's.
  printf 'smartctl 7.3\n\nx\342\201\251y \342\200\256z\n' >"$tmp/report"
  "$timeout" 20 "$tolvane" - <"$tmp/report" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_err 'tolvane: standard input: x?y ?z\n'
  expect_rc 1
}

# A device under /dev that a shell would make more of reaches smartctl as
# one argument, and no shell runs.
case_noshell() {
  report ''
  cd "$tmp" || exit 1
  dev='/dev/a b;touch p1 $(touch p2) `touch p3` "q" '\''s'\'' * | touch p4 &&'
  run "$dev"
  expect_args -A "$dev"
  expect_rc 0
  for p in p1 p2 p3 p4; do
    [ ! -e "$tmp/$p" ] || fail "a shell ran: $p exists"
  done
}

case_section() {
  report 'x: 1\nSMART/Health Info\n SMART/Health Information\nbefore: 2\n'"$mk"'A: 1\nno colon here\n\t\nB.c d: 2\n'"$mk"'C: 3\n   \nD: 4\n'
  run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B_c_d 0x0 2.00 2 0 - - - 2\n3 C 0x0 3.00 3 0 - - - 3\n"
  expect_rc 0
  report "${mk}A: 1\n\nB: 2\n"
  run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  report "${mk}A: 1\nB: 2"
  run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B 0x0 2.00 2 0 - - - 2\n"
  report "$mk"
  run /dev/nvme0
  expect_out "$hdr\n"
  report 'smartctl\n\n=== START OF READ SMART DATA SECTION ===\nA: 1\n'
  run /dev/nvme0
  expect_out "$hdr\n"
  expect_err "tolvane: '/dev/nvme0': no NVMe health section in smartctl's report\n"
  expect_rc 0
}

# A report from smartctl itself is read as it is: its CRs stay part of the
# lines, and its empty lines with them.
case_crlf() {
  report 'smartctl\r\n\r\nSMART/Health Information (NVMe Log 0x02)\r\nTemperature:   50 Celsius\r\nData Units Read:  1,229 [629 MB]\r\n\r\nAfter: 7\r\n'
  run /dev/nvme0
  expect_out "$hdr\n1 Temperature 0x0 50.00 50 0 - - - 50\n2 Data_Units_Read_(/100) 0x0 12.29 12 0 - - - 1229\n3 After 0x0 7.00 7 0 - - - 7\n"
  expect_rc 0
  # One that came through a terminal, as from ssh -t, on standard input,
  # reads as the same report with LF, in either view, and so comes out.
  for f in "$data"/*.txt; do
    sed 's/$/\r/' "$f" >"$tmp/crlf"
    for v in table ata; do
      set --
      [ "$v" = ata ] && set -- --ata
      "$timeout" 20 "$tolvane" "$@" - <"$f" >"$tmp/want" 2>"$tmp/wanterr"
      want=$?
      "$timeout" 20 "$tolvane" "$@" - <"$tmp/crlf" >"$tmp/out" 2>"$tmp/err"
      rc=$?
      same "$tmp/want" "$tmp/out" "$v: $f in CR LF, on standard input"
      same "$tmp/wanterr" "$tmp/err" "$v: $f in CR LF: standard error"
      expect_rc "$want"
    done
  done
}

case_longlines() {
  for len in 998 999 1000 70000; do
    pad=$((len - 9))
    { printf "$mk"
      printf 'Long:%*s1234\n' "$pad" ''
      printf 'Next: 5\n'; } >"$tmp/report"
    [ "$(head -2 "$tmp/report" | tail -1 | wc -c)" -eq $((len + 1)) ] || fail "bad fixture"
    STANDIN_REPORT=$tmp/report run /dev/nvme0
    expect_out "$hdr\n1 Long_(/100) 0x0 12.34 12 0 - - - 1234\n2 Next 0x0 5.00 5 0 - - - 5\n"
  done
  n300=$(printf '%300s' '' | tr ' ' n)
  n255=$(printf '%255s' '' | tr ' ' n)
  report "${mk}${n300}: 2147483648 hours\n"
  run /dev/nvme0
  expect_out "$hdr\n1 ${n255}_(/1e8) 0x0 21.47 21 0 - - - 2147483648\n"
}

case_bignum() {
  report "${mk}A: 2147483647\nB: 2147483648\nC: 9,007,199,254,740,993\nD: 99999999999999999999\nE: 0xffffffffffffffffff\nF: 0x10\n"
  run /dev/nvme0
  expect_out "$hdr
1 A_(/1e8) 0x0 21.47 21 0 - - - 2147483647
2 B_(/1e8) 0x0 21.47 21 0 - - - 2147483648
3 C_(/1e14) 0x0 90.07 90 0 - - - 9007199254740993
4 D_(/1e17) 0x0 92.23 92 0 - - - 9223372036854775807
5 E_(/1e17) 0x0 92.23 92 0 - - - 9223372036854775807
6 F 0x0 16.00 16 0 - - - 16
"
  expect_rc 0
}

# A smartctl that cannot run is told as env(1) tells it: 127 where there is
# none on PATH, 126 where it cannot be run.
case_missing() {
  mkdir "$tmp/empty"
  PATH=$tmp/empty run /dev/nvme0
  expect_out "$hdr\n"
  expect_err 'tolvane: cannot run smartctl: No such file or directory\n'
  expect_rc 127
}

case_noexec() {
  # Alone on PATH, so that no other smartctl is found after it.
  chmod 644 "$bin/smartctl"
  PATH=$bin run /dev/nvme0
  expect_out "$hdr\n"
  expect_err 'tolvane: cannot run smartctl: Permission denied\n'
  expect_rc 126
  printf 'not a program\n' >"$bin/smartctl"
  chmod 755 "$bin/smartctl"
  PATH=$bin run /dev/nvme0
  expect_out "$hdr\n"
  expect_err 'tolvane: cannot run smartctl: Exec format error\n'
  expect_rc 126
  # PATH is searched as execvp searches it: past a smartctl that cannot be
  # run for want of rights, and an empty entry is the current folder. The
  # compiled stand-in needs no PATH of its own.
  mkdir "$tmp/good" "$tmp/denied"
  cp "$procstandin" "$tmp/good/smartctl"
  cp "$procstandin" "$tmp/denied/smartctl"
  chmod 644 "$tmp/denied/smartctl"
  report "${mk}A: 1\n"
  for path in "$tmp/denied:$tmp/good" "$tmp/empty::$tmp/denied" "$tmp/denied:"; do
    ctx="PATH=$path"
    (cd "$tmp/good" && PATH=$path run /dev/nvme0 && expect_rc 0 &&
      expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n" && exit $failed) || failed=1
  done
  ctx=
}

case_forever() {
  STANDIN_MODE=forever STANDIN_REPORT=$data/nvme0-after-io.txt run /dev/nvme0
  expect_outfile "$data/nvme0-after-io.out"
  expect_rc 0
  # With SIGPIPE ignored, as some service managers start programs, the tool
  # must still die on the broken pipe.
  (trap '' PIPE
   STANDIN_MODE=forever STANDIN_REPORT=$data/nvme0-after-io.txt run /dev/nvme0
   expect_outfile "$data/nvme0-after-io.out"
   expect_rc 0
   exit $failed) || failed=1
}

case_waits() {
  report "${mk}A: 1\n"
  STANDIN_MODE=linger run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  [ -e "$log/done" ] || fail "tolvane ended before smartctl did"
}

case_stderr() {
  report "${mk}A: 1\n"
  STANDIN_MODE=stderr run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err 'smartctl: a warning of its own\n'
  expect_rc 0
}

case_writeerror() {
  report "${mk}A: 1\n"
  "$timeout" 20 "$tolvane" /dev/nvme0 >/dev/full 2>"$tmp/err"
  rc=$?
  expect_err 'tolvane: write error: No space left on device\n'
  expect_rc 1
  # A closed standard output is a write error too.
  "$timeout" 20 "$tolvane" /dev/nvme0 >&- 2>"$tmp/err"
  rc=$?
  expect_err 'tolvane: write error: Bad file descriptor\n'
  expect_rc 1
  # So is one for the usage or the version.
  for a in --help --version; do
    "$timeout" 20 "$tolvane" $a >/dev/full 2>"$tmp/err"
    rc=$?
    expect_err 'tolvane: write error: No space left on device\n'
    expect_rc 1
  done
  # A write that fails in the middle of the table ends the run at once,
  # though smartctl has more to say and says it slowly.
  report "${mk}A: 1\n"
  start=$(date +%s)
  { STANDIN_MODE=trickle "$timeout" 20 env --ignore-signal=PIPE \
      "$tolvane" /dev/nvme0 2>"$tmp/err"
    echo $? >"$tmp/rc"; } | head -n 1 >"$tmp/out"
  rc=$(cat "$tmp/rc")
  expect_out "$hdr\n"
  expect_err 'tolvane: write error: Broken pipe\n'
  expect_rc 1
  [ $(($(date +%s) - start)) -le 3 ] ||
    fail "a broken output took $(($(date +%s) - start)) s to end the run"
}

case_usage() {
  report "${mk}A: 1\n"
  run
  expect_out ''
  expect_err "tolvane: no device given\n$usage"
  expect_rc 2
  [ ! -e "$log/args" ] || fail "smartctl ran"
  "$timeout" 20 "$noargv" "$tolvane" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out ''
  expect_err "tolvane: no device given\n$usage"
  expect_rc 2
  run ''
  expect_err "tolvane: the device is empty\n$usage"
  expect_rc 2
  # The help, asked for anywhere, even beside a fault; its first line says
  # what tolvane does, and it fits a terminal.
  for args in '--help' '-h' '/dev/nvme0 --help' '-h /dev/nvme0' \
    '-d sat;rm -Hh /dev/nvme0' '--version --help' '--usage -'; do
    # shellcheck disable=SC2086
    run $args
    head -n 1 "$tmp/out" >"$tmp/first"
    expect "$tmp/first" 'tolvane prints the health report of an NVMe drive as a SMART attribute table.\n' "$args"
    sed -n '2,4p' "$tmp/out" >"$tmp/usage"
    expect "$tmp/usage" "$usage" "$args"
    grep -q 'tolvane(1)' "$tmp/out" || fail "$args: the help names no manual page"
    expect_err ''
    expect_rc 0
  done
  awk 'length > 79 { print "line " NR " of the help is " length " bytes" }' \
    "$tmp/out" >"$tmp/wide"
  [ ! -s "$tmp/wide" ] || fail "$(cat "$tmp/wide")"
  for args in --version -V '--version /dev/nvme0'; do
    # shellcheck disable=SC2086
    run $args
    expect_out "tolvane $version\n"
    expect_err ''
    expect_rc 0
  done
  [ ! -e "$log/args" ] || fail "smartctl ran"
}

# The pipe for smartctl's output and the one that tells a failed exec take
# the lowest places above the standard descriptors: with room for those
# four alone tolvane runs, whichever of the standard ones it was given;
# with less, it names the call that lacked it. The loader's one file needs
# a place too, for a moment, and so does a script's shell: the compiled
# stand-in needs none.
case_resources() {
  procstandin
  # LeakSanitizer needs descriptors and a thread of its own at exit.
  [ -z "${ASAN_OPTIONS:-}" ] || ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
  report "${mk}A: 1\n"
  rows="$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  nopipe='tolvane: pipe: Too many open files\n'
  # the standard descriptors closed | the limit | standard output | standard
  # error, unseen where it is closed | status
  while IFS='|' read -r closed lim out err want; do
    "$timeout" 20 sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
      for fd in $1; do eval "exec $fd>&-"; done
      ulimit -n "$2" && exec "$3" /dev/nvme0' sh "$closed" "$lim" "$tolvane" \
      >"$tmp/out" 2>"$tmp/err"
    rc=$?
    expect_out "$out"
    expect_err "$err"
    expect_rc "$want"
  done <<EOF
|4|$hdr\n|$nopipe|1
|5|$hdr\n|$nopipe|1
|6|$hdr\n|$nopipe|1
|7|$rows||0
0 2|7|$rows||0
0 2|6|$hdr\n||1
0|4|$hdr\n|$nopipe|1
0 2|4|$hdr\n||1
EOF
}

# A smartctl that cannot be started for want of resources is told by the
# call that failed, with status 1, not as a program that cannot run: here
# the user that tolvane runs as has no process left. root is held to no
# such limit, so tolvane then runs as nobody, handed over as a file open
# already, which nobody could not reach by its path.
case_nproc() {
  tolvane=$bare
  # LeakSanitizer's thread at exit would need a process too.
  [ -z "${ASAN_OPTIONS:-}" ] || ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
  report "${mk}A: 1\n"
  set --
  [ "$(id -u)" -ne 0 ] || set -- setpriv --reuid=65534 --regid=65534 --clear-groups
  "$timeout" 20 "$@" prlimit --nproc=1 /proc/self/fd/9 /dev/nvme0 \
    9<"$tolvane" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n"
  expect_err 'tolvane: fork: Resource temporarily unavailable\n'
  expect_rc 1
}

# A smartctl that dies of a signal before its section has ended cut the
# report short: the rows read so far go out, then the failure is told.
case_killed() {
  ulimit -c 0
  report "${mk}A: 1\nB: 2\n"
  for s in KILL:9 SEGV:11 TERM:15 ABRT:6; do
    STANDIN_MODE=die STANDIN_SIG=${s%:*} run /dev/nvme0
    expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B 0x0 2.00 2 0 - - - 2\n"
    expect_err "tolvane: smartctl: killed by signal ${s#*:}\n"
    expect_rc 1
  done
  # A report without a section at all is cut short too.
  report 'smartctl 7.3\n'
  STANDIN_MODE=die STANDIN_SIG=KILL run /dev/nvme0
  expect_out "$hdr\n"
  expect_err 'tolvane: smartctl: killed by signal 9\n'
  expect_rc 1
  # With SIGCHLD ignored by whoever started tolvane, the death still shows.
  report "${mk}A: 1\n"
  STANDIN_MODE=die STANDIN_SIG=KILL "$timeout" 20 env --ignore-signal=CHLD \
    "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err 'tolvane: smartctl: killed by signal 9\n'
  expect_rc 1
  # Once the section has ended at its empty line, the table is whole,
  # whatever becomes of smartctl; so is it when smartctl dies of the pipe.
  report "${mk}A: 1\n\nB: 2\n"
  STANDIN_MODE=die STANDIN_SIG=KILL run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  expect_rc 0
  report "${mk}A: 1\n"
  STANDIN_MODE=die STANDIN_SIG=PIPE run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  expect_rc 0
  # The ATA view's status is then smartctl's, as though it had ended well.
  for s in KILL PIPE; do
    report "${mk}A: 1\n\nB: 2\n"
    [ $s = PIPE ] && report "${mk}A: 1\n"
    STANDIN_MODE=die STANDIN_SIG=$s run --ata /dev/nvme0
    expect_err ''
    expect_rc 0
  done
}

# A device that smartctl would take for an option, or none at all, is
# refused before anything runs.
case_option() {
  report "${mk}A: 1\n"
  for dev in -B/etc/shadow --scan-open -d --ata -x; do
    run "$dev"
    expect_out ''
    expect_err "tolvane: no device: the last argument, '$dev', begins with '-'\n$usage"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "smartctl ran for $dev"
  done
  run --scan-open /dev/nvme0
  expect_args -A /dev/nvme0
  expect_rc 0
}

# A /dev of the tests' making, for the cases that need nodes of every kind:
# a tmpfs over /dev in a private mount namespace, with nodes, links and
# folders that others may write, and a made-up /proc/devices bound over the
# kernel's to name the majors, so that the real /dev is never touched. The
# case NAME runs as nsNAME in there, by this script run again; it needs
# root, for the nodes and the binding, and skips without, or fails under
# CI=true.
devns() {
  reason=
  unshare=$(command -v unshare)
  if [ "$(id -u)" -ne 0 ]; then
    reason="not root, as the nodes of a /dev of its own need"
  elif [ -z "$unshare" ]; then
    reason="no unshare (package util-linux)"
  elif ! "$unshare" -m --propagation private true 2>"$tmp/err"; then
    reason="no private mount namespace: $(tail -n 1 "$tmp/err")"
  fi
  [ -z "$reason" ] || unable "$reason"
  cat >"$tmp/devices" <<'EOT'
Character devices:
  1 mem
  4 tty
  4 ttyS
 10 misc
 21 sg
 90 twa
 91 twe
 92 twl
240 nvme-generic
241 nvme
242 bsg
249 watchdog

Block devices:
  7 loop
  8 sd
259 blkext
EOT
  cat >"$tmp/devns" <<'EOT'
set -eu
devices=$1
shift
# Nothing mounted here may reach the namespace the tests run in.
mount --make-rprivate /
mount -t tmpfs -o mode=755 tolvane /dev
mount --bind "$devices" /proc/devices
cd /dev
mknod -m 666 null c 1 3
: >.tolvane
mknod sda b 8 0
mknod loop0 b 7 0
mknod nvme0n1 b 259 0
mknod nvme0 c 241 0
mknod ng0n1 c 240 0
mknod sg0 c 21 0
mkdir bsg bus pts
# A devpts of its own: any user makes an entry there by opening its ptmx.
mount -t devpts -o newinstance,ptmxmode=0666 tolvane /dev/pts
mknod bsg/0:0:0:0 c 242 0
mknod twa0 c 90 0
mknod twe0 c 91 0
mknod twl0 c 92 0
mknod watchdog c 249 0
mknod ttyS0 c 4 64
mknod nomajor c 300 0
mkdir -p disk/by-id
ln -s ../../nvme0n1 disk/by-id/nvme-QEMU_e2e
ln -s ../../sda disk/by-id/ata-QEMU_HARDDISK
ln -s disk/by-id byid
: >regular
mkdir dir
ln -s /etc/passwd out
ln -s /etc outdir
ln -s /dev/none dangling
ln -s loopb loopa
ln -s loopa loopb
# Folders that others may write, as /dev/shm, or that a user owns, each
# with a drive's node of root's in it.
mkdir -m 1777 shm
mkdir -m 777 open
mkdir -m 775 grp
mkdir -m 755 user
chown 65534 user
for d in shm open grp user; do
  mknod "$d/sda" b 8 0
done
ln -s /dev/sda shm/link
ln -s shm/sda viashm
exec "$@"
EOT
  "$unshare" -m --propagation private sh "$tmp/devns" "$tmp/devices" \
    sh "$here/cli.sh" "$bare" "$noargv" "$randrep" "$procstandin" \
    "$reftable" "$version" "ns$name"
  exit $?
}

# The cases run in devns's /dev alone.
indevns() {
  [ -e /dev/.tolvane ] || {
    echo "FAIL: $name: only for the /dev that devns makes"
    exit 1
  }
}

# What is no drive, or could be changed by others before smartctl opens it,
# is refused with one message, the same whether it exists or not, and
# smartctl never runs: files and folders, nodes of other kinds, links out of
# /dev, anything in a folder that others may write, existing or not, paths
# that leave /dev, loops and paths too long.
case_refused() {
  devns
}

case_nsrefused() {
  indevns
  report "${mk}A: 1\n"
  # A terminal, /dev/pts/0, while this case holds it open.
  exec 8<>/dev/pts/ptmx
  ln -s /dev/sda "$tmp/in"
  long=/dev/$(printf '%5000s' '' | tr ' ' a)
  # arguments, each after a space, the device last
  while IFS= read -r args; do
    rm -f "$log/args"
    # shellcheck disable=SC2086
    run $args
    for dev in $args; do :; done
    q=$dev
    [ ${#dev} -le 64 ] || q=$(printf '%.64s' "$dev")...
    expect_out ''
    expect_err "tolvane: '$q': $knodrive\n"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "smartctl ran for: $args"
  done <<EOF
 /dev/regular
 /dev/dir
 /dev
 /dev/
 /dev/null
 /dev/watchdog
 -d 3ware,0 /dev/watchdog
 /dev/ttyS0
 /dev/nomajor
 /dev/twa0
 -d sat /dev/twa0
 /dev/twe0
 -d cciss,0 /dev/twl0
 /dev/out
 /dev/outdir/passwd
 /dev/outdir/tolvane-none
 /dev/dangling
 /dev/loopa
 /dev/loopa/x
 /dev/null/x
 /dev/shm
 /dev/shm/sda
 /dev/shm/link
 /dev/shm/../sda
 /dev/shm/none
 /dev/shm/none/x
 /dev/open/sda
 /dev/open/none
 /dev/grp/sda
 /dev/grp/none
 /dev/user/sda
 /dev/user/none
 /dev/viashm
 /dev/pts
 /dev/pts/ptmx
 /dev/pts/0
 /dev/pts/7
 -d scsi /dev/pts/7
 /dev/pts/7/x
 /dev/pts/./7
 /dev//pts/7
 /dev/../etc/passwd
 /dev/../root/nonexistent
 /dev/../etc
 /dev/none/../../etc/passwd
 /dev/none/./x
 /etc/passwd
 /tmp/nonexistent
 $tmp/in
 sda
 $long
EOF
}

# Drives' nodes reach smartctl as the path they resolve to: block devices,
# NVMe controllers and namespaces, SCSI generic and bsg nodes, and a 3ware
# controller's own node with its type; a path under /dev that does not
# exist goes to smartctl to tell, as the folder that exists, resolved, and
# the rest as given. Messages name the device as it was given.
case_taken() {
  devns
}

case_nstaken() {
  indevns
  expect_passes <<EOF
 /dev/sda| -A /dev/sda
 /dev/loop0| -A /dev/loop0
 /dev/nvme0n1| -A /dev/nvme0n1
 /dev/disk/by-id/nvme-QEMU_e2e| -A /dev/nvme0n1
 -d sat /dev/disk/by-id/ata-QEMU_HARDDISK| -A -d sat /dev/sda
 /dev/byid/ata-QEMU_HARDDISK| -A /dev/sda
 /dev/disk/../sda| -A /dev/sda
 /dev//./sda| -A /dev/sda
 /dev/nvme0| -A /dev/nvme0
 -d nvme /dev/ng0n1| -A -d nvme /dev/ng0n1
 /dev/sg0| -A /dev/sg0
 -d cciss,0 /dev/sg0| -A -d cciss,0 /dev/sg0
 /dev/bsg/0:0:0:0| -A /dev/bsg/0:0:0:0
 -d 3ware,0 /dev/twa0| -A -d 3ware,0 /dev/twa0
 -d 3ware,1 /dev/twe0| -A -d 3ware,1 /dev/twe0
 -d 3ware,127 /dev/twl0| -A -d 3ware,127 /dev/twl0
 /dev/nvme9| -A /dev/nvme9
 -d megaraid,0 /dev/bus/0| -A -d megaraid,0 /dev/bus/0
 /dev/disk/by-id/nvme-gone| -A /dev/disk/by-id/nvme-gone
 /dev/byid/nvme-gone| -A /dev/disk/by-id/nvme-gone
 /dev/disk/../nvme9| -A /dev/nvme9
 /dev/pts/../nvme9| -A /dev/nvme9
 /dev/none/x| -A /dev/none/x
EOF
  ctx=
  # A missing path under a folder that resolves longer than it was named
  # may grow past PATH_MAX: to its last byte it goes on, beyond it is
  # refused.
  rest=$(awk 'BEGIN { s = "gone"; while (length(s) < 4079) s = s "/x"
    print substr(s, 1, 4079) }')
  rm -f "$log/args"
  run "/dev/byid/$rest"
  expect_args -A "/dev/disk/by-id/$rest"
  expect_rc 0
  rm -f "$log/args"
  run "/dev/byid/${rest}x"
  expect_err "tolvane: '$(printf '%.64s' "/dev/byid/$rest")...': $knodrive\n"
  expect_rc 2
  [ ! -e "$log/args" ] || fail "smartctl ran for a path past PATH_MAX"
  report 'smartctl 7.3\n\n=== START OF READ SMART DATA SECTION ===\n'
  run /dev/byid/ata-QEMU_HARDDISK
  expect_args -A /dev/sda
  expect_err "tolvane: '/dev/byid/ata-QEMU_HARDDISK': no NVMe health section in smartctl's report\n"
  # /proc/devices, read for a character node, is closed before smartctl
  # starts: with room for the two pipes alone, tolvane still runs.
  procstandin
  [ -z "${ASAN_OPTIONS:-}" ] || ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
  report "${mk}A: 1\n"
  "$timeout" 20 sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
    ulimit -n 7 && exec "$1" /dev/nvme0' sh "$tolvane" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  expect_rc 0
}

# started MODE ENVARG...: starts tolvane in the background, through env with
# ENVARG..., on a smartctl that behaves as MODE after the report, and waits
# until the stand-in runs and the row has arrived. Sets tpid and spid. The
# report is one row, and then $startend, as an empty line to end the section.
started() {
  rm -f "$log/pid"
  report "${mk}A: 1\n${startend:-}"
  mode=$1
  shift
  STANDIN_MODE=$mode env "$@" "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err" &
  tpid=$!
  i=0
  until [ -s "$log/pid" ] && [ "$(wc -l <"$tmp/out")" -ge 2 ]; do
    i=$((i + 1))
    if [ $i -gt 200 ]; then
      fail "smartctl or the row did not show within 20 s"
      break
    fi
    sleep 0.1
  done
  spid=$(cat "$log/pid" 2>/dev/null)
  # The row went out while smartctl was still at work.
  printf '%s\n1 A 0x0 1.00 1 0 - - - 1\n' "$hdr" >"$tmp/want"
  same "$tmp/want" "$tmp/out" "the row was held back"
}

# gone PID: PID ended, or fails.
gone() {
  if kill -0 "$1" 2>/dev/null; then
    fail "smartctl ($1) is still running"
    kill -KILL "$1"
  fi
}

# ended PID SECONDS: waits for the background job PID, at most SECONDS,
# and leaves its exit status in rc; a job still running then fails, and is
# killed.
ended() {
  i=0
  while kill -0 "$1" 2>/dev/null && [ $i -lt $(($2 * 10)) ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if kill -0 "$1" 2>/dev/null; then
    fail "still running after $2 s"
    kill -s KILL "$1"
  fi
  wait "$1"
  rc=$?
}

# A signal that stops tolvane stops smartctl too, and then tolvane dies of
# it; one that was ignored at the start stays ignored.
case_signals() {
  tolvane=$bare
  ulimit -c 0
  for s in TERM:15 HUP:1 INT:2 QUIT:3 USR1:10 USR2:12 ALRM:14; do
    # A shell starts background jobs with SIGINT ignored; env undoes it.
    started hang --default-signal="${s%:*}"
    kill -s "${s%:*}" "$tpid"
    ended "$tpid" 5
    expect_rc $((128 + ${s#*:}))
    gone "$spid"
  done
  # A smartctl that ignores the first signal still gets the next, and
  # tolvane dies of the first once smartctl is gone; whichever two come.
  for s in TERM:INT:15 TERM:HUP:15 INT:TERM:2; do
    first=${s%%:*} second=${s#*:}
    second=${second%:*}
    STANDIN_SIG=$first
    export STANDIN_SIG
    started deaf --default-signal="$first" --default-signal="$second"
    kill -s "$first" "$tpid"
    sleep 0.3
    kill -0 "$tpid" 2>/dev/null || fail "$s: tolvane did not wait for smartctl"
    kill -s "$second" "$tpid"
    ended "$tpid" 2
    expect_rc $((128 + ${s##*:}))
    gone "$spid"
  done
  # Signals that come together, here while tolvane is stopped, are each
  # passed on, so that a smartctl deaf to INT still meets TERM, and tolvane
  # dies of the one it takes first: the lower numbered, as Linux hands them
  # over.
  STANDIN_SIG=INT
  export STANDIN_SIG
  started deaf --default-signal=INT --default-signal=TERM
  kill -s STOP "$tpid"
  # Until it has stopped, tolvane may take TERM alone first.
  i=0
  until [ "$(awk '{ print $3 }' "/proc/$tpid/stat" 2>/dev/null)" = T ] ||
    [ $i -ge 100 ]; do
    sleep 0.05
    i=$((i + 1))
  done
  kill -s TERM "$tpid"
  kill -s INT "$tpid"
  kill -s CONT "$tpid"
  ended "$tpid" 5
  expect_rc 130
  gone "$spid"
  unset STANDIN_SIG
  # Once the section has ended, tolvane waits for smartctl: a signal then is
  # passed on all the same.
  startend='\n'
  started hang --default-signal=TERM
  startend=
  kill -s TERM "$tpid"
  ended "$tpid" 5
  expect_rc 143
  gone "$spid"
  # tolvane waits for smartctl to end, however long it takes to.
  rm -f "$log/done"
  started slowstop --default-signal=TERM
  kill -s TERM "$tpid"
  ended "$tpid" 5
  expect_rc 143
  [ -e "$log/done" ] || fail "tolvane ended before smartctl did"
  for s in TERM USR1; do
    started hang --ignore-signal=$s
    kill -s $s "$tpid"
    sleep 0.5
    kill -0 "$spid" 2>/dev/null || fail "smartctl got the ignored SIG$s"
    kill -0 "$tpid" 2>/dev/null || fail "tolvane died of the ignored SIG$s"
    kill -s KILL "$spid"
    ended "$tpid" 5
    expect_err 'tolvane: smartctl: killed by signal 9\n'
    expect_rc 1
  done
}

# alive PID: PID runs, and is no zombie that waits for init to reap it.
alive() {
  st=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$st" ] && [ "${st%% *}" != Z ]
}

# A tolvane killed outright, by SIGKILL, catches nothing: the kernel still
# ends smartctl, as tolvane asked it to when smartctl started.
case_sigkill() {
  tolvane=$bare
  started hang --default-signal=TERM
  kill -s KILL "$tpid"
  ended "$tpid" 5
  expect_rc 137
  i=0
  while alive "$spid" && [ $i -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if alive "$spid"; then
    fail "smartctl ($spid) outlived a tolvane killed by SIGKILL"
    kill -s KILL "$spid"
  fi
}

# When the reader of standard output goes away, smartctl, busy at the
# drive, is ended before tolvane, which then ends of SIGPIPE as a filter
# does: in either view, the section ended or not.
case_readergone() {
  tolvane=$bare
  # the view's option | the report's end | the reader
  while IFS='|' read -r opt end reader; do
    rm -f "$log/spid"
    report "${mk}A: 1\n$end"
    # shellcheck disable=SC2086
    { STANDIN_DELAY=0.5 STANDIN_MODE=hang "$timeout" 20 "$tolvane" $opt \
        /dev/nvme0 2>"$tmp/err"
      echo $? >"$tmp/rc"; } | sh -c "$reader"
    rc=$(cat "$tmp/rc")
    expect_rc 141
    expect_err ''
    [ -s "$log/spid" ] || fail "$opt: smartctl never ran"
    gone "$(cat "$log/spid")"
  done <<EOF
||IFS= read -r l
|\n|IFS= read -r l
--ata||exec <&-
--ata|\n|exec <&-
EOF
  # With SIGPIPE ignored or blocked, as whoever started tolvane wanted it,
  # the broken pipe is told; smartctl is gone all the same.
  for how in ignore block; do
    rm -f "$log/spid"
    report "${mk}A: 1\n"
    { STANDIN_DELAY=0.5 STANDIN_MODE=hang "$timeout" 20 \
        env --$how-signal=PIPE "$tolvane" --ata /dev/nvme0 2>"$tmp/err"
      echo $? >"$tmp/rc"; } | true
    rc=$(cat "$tmp/rc")
    ctx="SIGPIPE ${how}ed"
    expect_err 'tolvane: write error: Broken pipe\n'
    expect_rc 1
    ctx=
    gone "$(cat "$log/spid")"
  done
}

# A smartctl that writes more than a pipe holds after the signal cannot
# hold tolvane: the pipe is closed before the wait, and timeout(1), as the
# manual page advises, ends it.
case_flood() {
  tolvane=$bare
  for s in TERM:15 INT:2; do
    started flood --default-signal="${s%:*}"
    kill -s "${s%:*}" "$tpid"
    ended "$tpid" 1
    expect_rc $((128 + ${s#*:}))
    gone "$spid"
  done
  rm -f "$log/pid"
  report "${mk}A: 1\n"
  start=$(date +%s)
  STANDIN_MODE=flood "$timeout" 2 "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err" &
  ended $! 4
  expect_rc 124
  [ $(($(date +%s) - start)) -le 3 ] || fail "timeout 2 took $(($(date +%s) - start)) s"
}

# needtime: the cases that measure peak memory run the bare binary under
# GNU time; without it they skip, or fail under CI.
needtime() {
  tolvane=$bare
  gnutime=/usr/bin/time
  [ -x "$gnutime" ] || unable "no $gnutime (package time)"
}

# Memory stays bounded whatever the length of a line, and every line still
# counts in full. The lines are streamed: tolvane sees gigabytes, the disk
# none.
case_hugelines() {
  needtime
  n255=$(printf '%255s' '' | tr ' ' n)
  # report|fill|bytes|tail|rows
  while IFS='|' read -r rep fill bytes tail want; do
    report "$rep"
    STANDIN_MODE=fill STANDIN_FILL=$fill STANDIN_BYTES=$bytes STANDIN_TAIL=$tail \
      "$timeout" 300 "$gnutime" -f %M -o "$tmp/peak" "$tolvane" /dev/nvme0 \
      >"$tmp/out" 2>"$tmp/err"
    rc=$?
    expect_out "$hdr\n$want"
    expect_rc 0
    peak=$(tail -n 1 "$tmp/peak")
    # Sanitizers keep shadow memory of their own.
    if [ -z "${ASAN_OPTIONS:-}" ] && [ "$peak" -gt 4096 ]; then
      fail "peak memory $peak KiB for a line of $bytes bytes of '$fill'"
    fi
  done <<EOF
x: 1\n|n|1000000000|\n${mk}A: 5\n|1 A 0x0 5.00 5 0 - - - 5\n
${mk}|n|1000000000|: 5\nB: 6\n|1 ${n255} 0x0 5.00 5 0 - - - 5\n2 B 0x0 6.00 6 0 - - - 6\n
${mk}A:|\t|1000000000|0x2a\n|1 A 0x0 42.00 42 0 - - - 42\n
${mk}A: |0|5000000000|42\nB: 1\n|1 A 0x0 42.00 42 0 - - - 42\n2 B 0x0 1.00 1 0 - - - 1\n
${mk}A: 1\n| |1000000000|\nB: 2\n|1 A 0x0 1.00 1 0 - - - 1\n
EOF
}

# peakof PID: the peak resident memory of PID so far, in KiB.
peakof() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

# flat PID: the tolvane running as PID, on a line without end, keeps its
# memory flat and small over two seconds, then dies of SIGTERM.
flat() {
  # The job is a shell until it has started tolvane, which a loaded machine
  # may take a while to do: its memory is not tolvane's.
  i=0
  until [ "$(readlink "/proc/$1/exe")" = "$(readlink -f "$bare")" ] ||
    [ $i -ge 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  sleep 1
  first=$(peakof "$1")
  sleep 2
  last=$(peakof "$1")
  kill -s TERM "$1"
  wait "$1"
  rc=$?
  expect_rc 143
  if [ -z "${ASAN_OPTIONS:-}" ] && [ "${last:-0}" -gt 4096 ]; then
    fail "peak memory ${last} KiB"
  fi
  [ "${last:-1}" -eq "${first:-0}" ] ||
    fail "memory grew from ${first} KiB to ${last} KiB while the line streamed"
}

# A line without end: tolvane reads on, its memory flat.
case_endless() {
  tolvane=$bare
  report "${mk}A: 1\nB: "
  STANDIN_MODE=fill STANDIN_FILL=0 "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err" &
  flat $!
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
}

# Standard input is read in the same bounded memory: a 5 GB line, and one
# without end.
case_stdinhuge() {
  needtime
  report "${mk}A: "
  STANDIN_MODE=fill STANDIN_FILL=0 STANDIN_BYTES=5000000000 \
    STANDIN_TAIL='42\nB: 1\n' smartctl |
    "$timeout" 300 "$gnutime" -f %M -o "$tmp/peak" "$tolvane" - \
      >"$tmp/out" 2>"$tmp/err"
  expect_out "$hdr\n1 A 0x0 42.00 42 0 - - - 42\n2 B 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  peak=$(tail -n 1 "$tmp/peak")
  if [ -z "${ASAN_OPTIONS:-}" ] && [ "$peak" -gt 4096 ]; then
    fail "peak memory $peak KiB for a line of 5 GB"
  fi
  mkfifo "$tmp/fifo"
  STANDIN_MODE=fill STANDIN_FILL=0 smartctl >"$tmp/fifo" &
  "$tolvane" --ata - <"$tmp/fifo" >"$tmp/out" 2>"$tmp/err" &
  flat $!
  wait
}

# The ATA view, chosen by --ata anywhere before the device or by
# TOLVANE_TABLE; the default table stays as it is.
case_ata() {
  for f in nvme0-after-io nvme0-health-warning-0x04 nvme1-missing; do
    STANDIN_REPORT=$data/$f.txt run -d nvme --ata -A /dev/nvme0
    expect_outfile "$data/$f.ata"
    expect_args -A -d nvme /dev/nvme0
    STANDIN_REPORT=$data/$f.txt TOLVANE_TABLE=ata run /dev/nvme0
    expect_outfile "$data/$f.ata"
    STANDIN_REPORT=$data/$f.txt TOLVANE_TABLE= run /dev/nvme0
    expect_outfile "$data/$f.out"
  done
  # A wrong table is a usage error, shown safe and bounded whatever it
  # holds; the help still goes out.
  big=$(printf '%120000s' '' | tr ' ' x)
  x64=$(printf '%64s' '' | tr ' ' x)
  for t in "ATA|'ATA'" "$(printf 'ata\nX\033[31m')|'ata?X?[31m'" "$big|'$x64...'"; do
    STANDIN_REPORT=$data/nvme0-after-io.txt TOLVANE_TABLE=${t%|*} run /dev/nvme0
    expect_out ''
    expect_err "tolvane: TOLVANE_TABLE: no table named ${t#*|} (only 'ata')\n$usage"
    expect_rc 2
  done
  TOLVANE_TABLE=ATA run --help /dev/nvme0
  expect_rc 0
  # More lines than IDs: rows up to the last, and the count of the rest;
  # the known lines keep their own IDs, and a failing one still fails.
  { printf 'smartctl 7.3\n\n'"$mk"
    i=0
    while [ $i -lt 200 ]; do echo "Line $i: $i"; i=$((i + 1)); done
    printf 'Critical Warning: 0x04\nAvailable Spare: 3%%\nAvailable Spare Threshold: 10%%\n'
  } >"$tmp/report"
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
  STANDIN_REPORT=$tmp/checked STANDIN_EXIT=8 run --ata /dev/nvme0
  expect_rc 24
  STANDIN_REPORT=$tmp/checked STANDIN_EXIT=8 run /dev/nvme0
  expect_rc 0
  # One line left out is told too.
  { printf "$mk"
    i=0
    while [ $i -lt 171 ]; do echo "Line $i: $i"; i=$((i + 1)); done; } >"$tmp/report"
  STANDIN_REPORT=$tmp/report run --ata /dev/nvme0
  expect_err 'tolvane: the ATA table has no ID left for 1 more lines\n'
  expect_rc 0
}

# Every row of the ATA view is one field per column, as awk splits it, with
# a name of its own.
case_atanames() {
  # the section's lines | the second field of each row, then the count of
  # fields of each row
  while IFS='|' read -r lines want; do
    report "$mk$lines"
    run --ata /dev/nvme0
    awk '/^ID# / { on = 1; next } on && NF { printf "%s %d ", $2, NF }' \
      "$tmp/out" >"$tmp/got"
    printf '%s' "$want" >"$tmp/want"
    same "$tmp/want" "$tmp/got" "names of: $lines"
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
  name=$(awk '/^ID# / { getline; print $2 }' "$tmp/out")
  [ "$name" = "$(printf '%011d' 0 | sed 's/0/\xc3\xa4/g')" ] || fail "cut name: $name"
  # The default table keeps its rules.
  report "${mk}Foo\tBar: 1\n: 2\n"
  run /dev/nvme0
  expect_out "$hdr\n1 Foo\tBar 0x0 1.00 1 0 - - - 1\n2  0x0 2.00 2 0 - - - 2\n"
}

# procstandin: puts the compiled stand-in first on PATH, for the cases that
# look at what smartctl inherits; the bare binary runs, as valgrind would
# hand smartctl a descriptor of its own.
procstandin() {
  tolvane=$bare
  mkdir -p "$tmp/cbin"
  cp "$procstandin" "$tmp/cbin/smartctl"
  PATH=$tmp/cbin:$PATH
}

# expect_proc FIELD VALUE: the stand-in's record of FIELD is VALUE.
expect_proc() {
  got=$(sed -n "s/^$1:[[:space:]]*//p" "$log/proc")
  [ "$got" = "$2" ] || fail "${ctx:+$ctx: }smartctl's $1 is '$got', want '$2'"
}

# smartctl starts with the signal mask tolvane started with, SIGPIPE neither
# blocked nor ignored whatever tolvane started with, and with the standard
# descriptors that tolvane was given alone: none of tolvane's own, and none
# of those above them that whoever started tolvane left open.
case_inherit() {
  procstandin
  report "${mk}A: 1\n"
  # env's options | SigBlk | SigIgn, SIGPIPE's bit only
  while IFS='|' read -r opts blk pipe; do
    rm -f "$log/proc"
    ctx="env $opts"
    # shellcheck disable=SC2086
    "$timeout" -k 5 20 env $opts "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err"
    rc=$?
    expect_rc 0
    expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
    expect_proc SigBlk "$blk"
    ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' "$log/proc")
    [ $((0x$ign & 0x1000)) -eq "$pipe" ] || fail "$opts: SIGPIPE ignored in smartctl: $ign"
    expect_proc fds "0 1 2"
  done <<EOF
--default-signal=PIPE|0000000000000000|0
--block-signal=PIPE --ignore-signal=PIPE|0000000000000000|0
--block-signal=HUP|0000000000000001|0
--block-signal=HUP,INT,TERM,PIPE|0000000000004003|0
EOF
  ctx=
  # A signal ignored when tolvane started stays ignored in smartctl.
  "$timeout" -k 5 20 env --ignore-signal=HUP "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err"
  ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' "$log/proc")
  [ $((0x$ign & 0x1)) -eq 1 ] || fail "SIGHUP not ignored in smartctl: $ign"
  # Descriptors 3 to 20 left open, as a root agent may leave them, stay
  # with tolvane; bash, as no POSIX shell names descriptors past 9.
  rm -f "$log/proc"
  "$timeout" -k 5 20 bash -c 'for fd in $(seq 3 20); do eval "exec $fd</dev/null"; done
    exec "$@"' bash "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err"
  rc=$?
  ctx="descriptors 3 to 20 open"
  expect_rc 0
  expect_proc fds "0 1 2"
  ctx="standard input and error closed"
  rm -f "$log/proc"
  "$timeout" -k 5 20 "$tolvane" /dev/nvme0 <&- 2>&- >"$tmp/out"
  rc=$?
  expect_rc 0
  expect_proc fds "1"
  ctx=
}

# Started with its standard input and error closed, tolvane keeps no copy
# of the pipe's write end in their place: the report's end is its end, even
# where the section has no empty line to end it.
case_closedfds() {
  procstandin
  report "${mk}A: 1\nB: 2\n"
  "$timeout" 5 "$tolvane" /dev/nvme0 <&- 2>&- >"$tmp/out"
  rc=$?
  expect_rc 0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B 0x0 2.00 2 0 - - - 2\n"
}

# A stopped tolvane stops a smartctl that hangs at once: smartctl does not
# start with the signals blocked that tolvane holds back while it starts.
case_stopnow() {
  procstandin
  rm -f "$log/pid"
  report "${mk}A: 1\n"
  STANDIN_MODE=hang "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err" &
  tpid=$!
  i=0
  until [ -s "$log/pid" ] || [ $i -gt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -s TERM "$tpid"
  ended "$tpid" 2
  expect_rc 143
  gone "$(cat "$log/pid")"
}

# A smartctl that writes without end, started by a tolvane that had SIGPIPE
# blocked, still ends on the pipe that tolvane closes after the section.
case_pipeblocked() {
  procstandin
  report "${mk}A: 1\n\n"
  STANDIN_MODE=write "$timeout" 5 env --block-signal=PIPE "$tolvane" /dev/nvme0 \
    >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_rc 0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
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
    STANDIN_REPORT=$tmp/rand/$i.txt run /dev/nvme0
    same "$tmp/rand/$i.out" "$tmp/out" "report $tmp/rand/$i.txt"
    expect_rc 0
    [ "$failed" -eq 0 ] || break
    i=$((i + 1))
  done
}

"case_$name"
if [ -n "$memlog" ]; then
  for f in "$memlog"/*; do
    [ -s "$f" ] || continue
    fail "memcheck found errors:"
    sed 's/^/  /' "$f"
  done
fi
exit $failed
