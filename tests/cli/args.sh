# The command line: the options passed on to smartctl and those refused,
# checked against the real smartctl too, the usage, the help and the
# version, and the caller's text shown safe in a message.

# The device types with which smartctl only reads the drive, each at the
# bounds of its parameters.
readtypes='ata scsi nvme nvme,0xffffffff sat sat,auto sat,12 sat,auto,16
  usbcypress usbjmicron usbjmicron,p,x,1 usbprolific usbsunplus sntasmedia
  sntjmicron sntjmicron,0x1 sntrealtek marvell megaraid,127 cciss,15 3ware,0
  aacraid,0,0,66 hpt,1/3 hpt,4/128/4 auto sat+megaraid,2 sat,auto+cciss,0
  scsi+aacraid,1,0,4'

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
  ctx="tolvane -d 'sat\\nx' /dev/sda"
  run -d "$(printf 'sat\nx')" /dev/sda
  expect_err "tolvane: -d: 'sat?x' $nottype\n$usage"
  ctx="tolvane '/dev/a\\nb' /dev/sda"
  run "$(printf '/dev/a\nb')" /dev/sda
  expect_err "tolvane: '/dev/a?b' $second\n$usage"
  ctx=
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
    ctx="tolvane $args $none"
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
    ctx="tolvane -d $t $none"
    run -d "$t" $none
    expect_rc 0
    ! refused -A -d "$t" $none || fail "smartctl refuses -d $t: $(head -n 5 "$tmp/real")"
  done
  while read -r args; do
    rm -f "$log/args"
    ctx="tolvane $args $none"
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
  ctx=
}

# A device that smartctl would take for an option, or none at all, is
# refused before anything runs.
case_option() {
  report "${mk}A: 1\n"
  for dev in -B/etc/shadow --scan-open -d --ata -x; do
    ctx="tolvane $dev"
    run "$dev"
    expect_out ''
    expect_err "tolvane: no device: the last argument, '$dev', begins with '-'\n$usage"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "smartctl ran for $dev"
  done
  ctx="tolvane --scan-open /dev/nvme0"
  run --scan-open /dev/nvme0
  expect_args -A /dev/nvme0
  expect_rc 0
  ctx=
}

case_usage() {
  report "${mk}A: 1\n"
  ctx="tolvane"
  run
  expect_out ''
  expect_err "tolvane: no device given\n$usage"
  expect_rc 2
  [ ! -e "$log/args" ] || fail "smartctl ran"
  ctx="tolvane without argv[0]"
  "$timeout" -k 5 20 "$noargv" "$tolvane" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out ''
  expect_err "tolvane: no device given\n$usage"
  expect_rc 2
  ctx="tolvane ''"
  run ''
  expect_err "tolvane: the device is empty\n$usage"
  expect_rc 2
  # The help, asked for anywhere, even beside a fault; its first line says
  # what tolvane does, and it fits a terminal.
  for args in '--help' '-h' '/dev/nvme0 --help' '-h /dev/nvme0' \
    '-d sat;rm -Hh /dev/nvme0' '--version --help' '--usage -'; do
    ctx="tolvane $args"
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
    ctx="tolvane $args"
    # shellcheck disable=SC2086
    run $args
    expect_out "tolvane $version\n"
    expect_err ''
    expect_rc 0
  done
  ctx=
  [ ! -e "$log/args" ] || fail "smartctl ran"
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
  "$timeout" -k 5 20 "$tolvane" - <"$tmp/report" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_err 'tolvane: standard input: x?y ?z\n'
  expect_rc 1
}
