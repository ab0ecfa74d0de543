#!/bin/sh
# Tests of the monitoring examples in examples/, of the samples that the
# manual page and the READMEs show, and of the messages that the manual page
# quotes. Each case runs them with the built tolvane and a stand-in smartctl
# first on PATH, and checks what they print and their exit status.
#
# usage: examples.sh TOLVANE CASE
set -u

tolvane=$1
name=$2

. "$(dirname "$0")/lib.sh"
mkdir "$tmp/t"
TMPDIR=$tmp/t
export TMPDIR

# nosmartctl DIR: makes DIR hold links to the tools that the examples use,
# tolvane among them, but no smartctl, so that a PATH of DIR alone finds
# none.
nosmartctl() {
  mkdir "$1"
  for t in awk date grep head mktemp rm tail wc; do
    ln -s "$(command -v "$t")" "$1/$t"
  done
  ln -s "$tolvane" "$1/tolvane"
}

# shells: prints the POSIX shells found here, a command a line. The scripts
# must run under whatever sh a machine has.
shells() {
  echo sh
  for s in "bash --posix" "busybox sh" posh mksh; do
    command -v "${s%% *}" >/dev/null && echo "$s"
  done
}

# run CMD ARG...: runs an example, bounded in time, keeping what it printed.
run() {
  "$timeout" 20 "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
}

# unroff: reads the roff escapes in the text of a display: \e is a
# backslash, and \& is nothing.
unroff() {
  sed 's/\\&//g; s/\\e/\\/g'
}

# display PAGE LINE: prints the first display of the manual page PAGE after
# the line LINE.
display() {
  awk -v after="$2" '$0 == after { on = 1; next }
    on && /^\.Bd / { shown = 1; next }
    shown && /^\.Ed$/ { exit }
    shown { print }' "$1" | unroff
}

# sshexample CMD WHAT: runs CMD, an ssh example, with a stand-in ssh that
# runs the remote command here and a sudo that just runs its command. The
# report is the German one of nvme0-after-io-de_DE.txt, and CMD must print
# the table of the same report made under the C locale.
sshexample() {
  mkdir -p "$tmp/ssh"
  printf '#!/bin/sh\nshift\nexec sh -c "$*"\n' >"$tmp/ssh/ssh"
  printf '#!/bin/sh\nexec "$@"\n' >"$tmp/ssh/sudo"
  chmod +x "$tmp/ssh/ssh" "$tmp/ssh/sudo"
  STANDIN_REPORT=$data/nvme0-after-io-de_DE.txt PATH=$tmp/ssh:$bin:$PATH \
    "$timeout" 20 sh -c "$1" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  same "$data/nvme0-after-io.out" "$tmp/out" \
    "$2, on nvme0-after-io-de_DE.txt: not the table of nvme0-after-io.out"
  expect "$tmp/err" '' "$2, on nvme0-after-io-de_DE.txt"
  expect_status 0 "$2, on nvme0-after-io-de_DE.txt"
}

# inoutput LINES OUTPUT WHAT: checks that the file LINES is not empty, and
# that each of its lines is a line of the file OUTPUT.
inoutput() {
  [ -s "$1" ] || fail "$3: nothing shown"
  while IFS= read -r l; do
    grep -qxF -- "$l" "$2" || fail "$3: no line '$l' there"
  done <"$1"
}

# sample SHOWN GOT WHAT: checks that the file GOT holds what the sample
# SHOWN shows, line for line. SHOWN may leave some out: a line "..." stands
# for one line or more, and a line that ends in " ..." stands for a line
# that begins with what comes before the dots.
sample() {
  if [ ! -s "$1" ] || ! awk 'NR == FNR { want[++n] = $0; next }
    { got[++m] = $0 }
    function like(w, g) {
      if (w ~ / \.\.\.$/)
        return index(g, substr(w, 1, length(w) - 3)) == 1
      return w == g
    }
    END {
      j = 1
      for (i = 1; i <= n; i++) {
        if (want[i] == "...") {
          if (++j > m + 1)
            exit 1
          if (i == n)
            j = m + 1
          else
            while (j <= m && !like(want[i + 1], got[j]))
              j++
          continue
        }
        if (j > m || !like(want[i], got[j]))
          exit 1
        j++
      }
      exit (j != m + 1)
    }' "$1" "$2"; then
    fail "$3: not what it prints (shown, then printed):"
    sed 's/^/  /' "$1"
    echo "  --"
    sed 's/^/  /' "$2"
  fi
}

# helptext SCRIPT USAGE: checks that SCRIPT -h prints USAGE, a printf
# format, then how to use the script, in lines that fit 80 columns, with
# nothing on standard error and status 0. It leaves the text in $tmp/help,
# for the other ways of asking for it.
helptext() {
  run "$ex/$1" -h
  what="$1 -h"
  expect "$tmp/err" '' "$what"
  expect_status 0 "$what"
  cp "$tmp/out" "$tmp/help"
  # shellcheck disable=SC2059
  printf "$2" >"$tmp/usage.want"
  n=$(wc -l <"$tmp/usage.want")
  head -n "$n" "$tmp/help" >"$tmp/usage.got"
  same "$tmp/usage.want" "$tmp/usage.got" "$what: its usage differs"
  [ "$(wc -l <"$tmp/help")" -gt $((n + 2)) ] ||
    fail "$what: no more than the usage"
  awk 'length > 80 { print "  " $0 }' "$tmp/help" >"$tmp/wide"
  [ ! -s "$tmp/wide" ] || fail "$what: lines past 80 columns: $(cat "$tmp/wide")"
}

# helpsample SCRIPT: checks that each command that SCRIPT -h shows, on a
# line "  $ COMMAND", prints what the text shows under it, in the lines
# indented as it is. The commands run on the sample report, through the
# quick start's stand-in.
helpsample() {
  awk -v dir="$tmp/hs" '/^  \$ / { f = dir "." ++n; print substr($0, 5) >f; next }
    f != "" && /^  / { print substr($0, 3) >f; next }
    { f = "" }' "$tmp/help"
  shown=0
  for f in "$tmp"/hs.*; do
    [ -f "$f" ] || continue
    cmd=$(head -n 1 "$f")
    sed 1d "$f" >"$tmp/want"
    PATH=$ex:$PATH "$timeout" 20 sh -c "$cmd" >"$tmp/out" 2>&1
    sample "$tmp/want" "$tmp/out" "$1 -h's $cmd, on examples/nvme0.txt"
    shown=$((shown + 1))
    rm "$f"
  done
  [ "$shown" -gt 0 ] || fail "$1 -h shows no command and what it prints"
}

mk='SMART/Health Information (NVMe Log 0x02)\n'
hdr='ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED WHEN_FAILED RAW_VALUE'

case_check() {
  helptext check-nvme 'usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE\n'
  # The text names each status that the check prints.
  for w in OK WARNING CRITICAL UNKNOWN; do
    grep -q "$w" "$tmp/help" || fail "check-nvme -h does not name $w"
  done
  ok='Percentage_Used 3%%, Critical_Warning 0x00 | Percentage_Used=3%%'
  # why | report (a file, or a printf format) | smartctl's status |
  # arguments | status | output, or @help for the text of check-nvme -h
  cat >"$tmp/cases" <<EOT
sample report|$ex/nvme0.txt|0|/dev/nvme0|0|NVME OK - /dev/nvme0: $ok;80;90 Critical_Warning=0
warning below it|$ex/nvme0.txt|0|-w 2 -c 3 /dev/nvme0|1|NVME WARNING - /dev/nvme0: $ok;2;3 Critical_Warning=0
critical below it|$ex/nvme0.txt|0|-c 2 /dev/nvme0|2|NVME CRITICAL - /dev/nvme0: $ok;80;2 Critical_Warning=0
used at the warning|${mk}Critical Warning: 0x00\nPercentage Used: 80%%\n|0|/dev/nvme0|0|NVME OK - /dev/nvme0: Percentage_Used 80%%, Critical_Warning 0x00 | Percentage_Used=80%%;80;90 Critical_Warning=0
used past the warning|${mk}Critical Warning: 0x00\nPercentage Used: 81%%\n|0|/dev/nvme0|1|NVME WARNING - /dev/nvme0: Percentage_Used 81%%, Critical_Warning 0x00 | Percentage_Used=81%%;80;90 Critical_Warning=0
used at the critical|${mk}Critical Warning: 0x00\nPercentage Used: 90%%\n|0|/dev/nvme0|1|NVME WARNING - /dev/nvme0: Percentage_Used 90%%, Critical_Warning 0x00 | Percentage_Used=90%%;80;90 Critical_Warning=0
used past the critical|${mk}Critical Warning: 0x00\nPercentage Used: 91%%\n|0|/dev/nvme0|2|NVME CRITICAL - /dev/nvme0: Percentage_Used 91%%, Critical_Warning 0x00 | Percentage_Used=91%%;80;90 Critical_Warning=0
used past 100, a scaled row|${mk}Percentage Used: 105%%\nCritical Warning: 0x00\n|0|/dev/nvme0|2|NVME CRITICAL - /dev/nvme0: Percentage_Used 105%%, Critical_Warning 0x00 | Percentage_Used=105%%;80;90 Critical_Warning=0
used past 100, thresholds above it|${mk}Percentage Used: 105%%\nCritical Warning: 0x00\n|0|-w 150 -c 200 /dev/nvme0|0|NVME OK - /dev/nvme0: Percentage_Used 105%%, Critical_Warning 0x00 | Percentage_Used=105%%;150;200 Critical_Warning=0
critical warning 0x04|$data/nvme0-health-warning-0x04.txt|0|/dev/nvme0|2|NVME CRITICAL - /dev/nvme0: Percentage_Used 0%%, Critical_Warning 0x04 | Percentage_Used=0%%;80;90 Critical_Warning=4
critical warning, thresholds high|$data/nvme0-health-warning-0x04.txt|0|-w 100 -c 100 /dev/nvme0|2|NVME CRITICAL - /dev/nvme0: Percentage_Used 0%%, Critical_Warning 0x04 | Percentage_Used=0%%;100;100 Critical_Warning=4
lookalike names ignored|${mk}Percentage Used Extra: 99\nCritical Warning: 0x00\nPercentage Used: 1%%\nPercentage Used: 99%%\n|0|/dev/nvme0|0|NVME OK - /dev/nvme0: Percentage_Used 1%%, Critical_Warning 0x00 | Percentage_Used=1%%;80;90 Critical_Warning=0
no such device|$data/nvme1-missing.txt|2|/dev/nvme1|3|NVME UNKNOWN - /dev/nvme1: tolvane: smartctl: Smartctl open device: /dev/nvme1 failed: No such device
no health section|$data/ata-sda-smartctl-7.3.txt|0|/dev/nvme1|3|NVME UNKNOWN - /dev/nvme1: tolvane: '/dev/nvme1': no NVMe health section in smartctl's report
no Percentage_Used|${mk}Critical Warning: 0x04\n|0|/dev/nvme0|3|NVME UNKNOWN - /dev/nvme0: no Percentage_Used and Critical_Warning in the report
no Critical_Warning|${mk}Percentage Used: 95%%\n|0|/dev/nvme0|3|NVME UNKNOWN - /dev/nvme0: no Percentage_Used and Critical_Warning in the report
no device|$ex/nvme0.txt|0||3|NVME UNKNOWN - no device; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
two devices|$ex/nvme0.txt|0|/dev/nvme0 /dev/nvme1|3|NVME UNKNOWN - '/dev/nvme1' is a second device: check-nvme checks one; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
threshold not a number|$ex/nvme0.txt|0|-w 8x /dev/nvme0|3|NVME UNKNOWN - -w: '8x' is not a whole number of percent; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
threshold negative|$ex/nvme0.txt|0|-c -1 /dev/nvme0|3|NVME UNKNOWN - -c: '-1' is not a whole number of percent; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
threshold too wide|$ex/nvme0.txt|0|-c 99999999999999999999 /dev/nvme0|3|NVME UNKNOWN - -c: '99999999999999999999' has more than 9 digits; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
threshold of 10 digits|$ex/nvme0.txt|0|-w 1000000000 /dev/nvme0|3|NVME UNKNOWN - -w: '1000000000' has more than 9 digits; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
threshold of 9 digits|$ex/nvme0.txt|0|-w 0 -c 999999999 /dev/nvme0|1|NVME WARNING - /dev/nvme0: $ok;0;999999999 Critical_Warning=0
warning above the critical|$ex/nvme0.txt|0|-w 95 -c 90 /dev/nvme0|3|NVME UNKNOWN - -w 95 is above the critical threshold, 90: it could never warn; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
warning one above the critical|$ex/nvme0.txt|0|-c 90 -w 91 /dev/nvme0|3|NVME UNKNOWN - -w 91 is above the critical threshold, 90: it could never warn; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
warning above the default critical|$ex/nvme0.txt|0|-w 95 /dev/nvme0|3|NVME UNKNOWN - -w 95 is above the critical threshold, 90: it could never warn; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
thresholds joined to their options|$ex/nvme0.txt|0|-w2 -c3 /dev/nvme0|1|NVME WARNING - /dev/nvme0: $ok;2;3 Critical_Warning=0
thresholds after --|$ex/nvme0.txt|0|-w 2 -c 3 -- /dev/nvme0|1|NVME WARNING - /dev/nvme0: $ok;2;3 Critical_Warning=0
a threshold without its value|$ex/nvme0.txt|0|/dev/nvme0 -w|3|NVME UNKNOWN - '-w' is a second device: check-nvme checks one; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
a threshold at the end, without its value|$ex/nvme0.txt|0|-c|3|NVME UNKNOWN - -c needs a value; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
an unknown option|$ex/nvme0.txt|0|-x /dev/nvme0|3|NVME UNKNOWN - '-x' is not an option; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
a long option|$ex/nvme0.txt|0|--warning=95 /dev/nvme0|3|NVME UNKNOWN - '--warning=95' is not an option; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
-h|$ex/nvme0.txt|0|-h|0|@help
--help|$ex/nvme0.txt|0|--help|0|@help
-h after an option, before a wrong one|$ex/nvme0.txt|0|-w 95 -h -x|0|@help
warning at the critical, past both|$ex/nvme0.txt|0|-w 2 -c 2 /dev/nvme0|2|NVME CRITICAL - /dev/nvme0: $ok;2;2 Critical_Warning=0
EOT
  shells >"$tmp/shells"
  while IFS= read -r shell; do
    while IFS='|' read -r why rep st args want out; do
      case $rep in
      /*)
        STANDIN_REPORT=$rep && export STANDIN_REPORT
        on=${rep##*/}
        ;;
      *)
        report "$rep"
        on="the row's report"
        ;;
      esac
      # shellcheck disable=SC2086
      STANDIN_EXIT=$st run $shell "$ex/check-nvme" $args
      what="$why (check-nvme $args, on $on, smartctl's status $st, under $shell)"
      if [ "$out" = @help ]; then
        same "$tmp/help" "$tmp/out" "$what: not the text of check-nvme -h"
      else
        expect "$tmp/out" "$out\n" "$what"
      fi
      expect "$tmp/err" '' "$what"
      expect_status "$want" "$what"
    done <"$tmp/cases"
  done <"$tmp/shells"
  # A device type goes to tolvane, which checks it, and on to smartctl.
  # Where smartctl fails, its first line says why, and the rest is advice.
  # why | report | smartctl's status | arguments | status | smartctl's
  # arguments, or nothing where it was not run | output
  STANDIN_LOG=$tmp/log
  export STANDIN_LOG
  mkdir "$STANDIN_LOG"
  while IFS='|' read -r why rep st args want sargs out; do
    rm -f "$STANDIN_LOG/args"
    # shellcheck disable=SC2086
    STANDIN_REPORT=$rep STANDIN_EXIT=$st run "$ex/check-nvme" $args
    what="$why (check-nvme $args, on ${rep##*/}, smartctl's status $st)"
    expect "$tmp/out" "$out\n" "$what"
    expect "$tmp/err" '' "$what"
    expect_status "$want" "$what"
    if [ -z "$sargs" ]; then
      [ ! -e "$STANDIN_LOG/args" ] || fail "$what: smartctl was run"
    else
      echo "$sargs" | tr ' ' '\n' >"$tmp/wantargs"
      same "$tmp/wantargs" "$STANDIN_LOG/args" "$what: smartctl's arguments differ"
    fi
  done <<EOT
a device type|$ex/nvme0.txt|0|-d sntjmicron /dev/sdb|0|-A -d sntjmicron /dev/sdb|NVME OK - /dev/sdb: $ok;80;90 Critical_Warning=0
a device type after the thresholds|$ex/nvme0.txt|0|-w 2 -d sntjmicron -c 3 /dev/sdb|1|-A -d sntjmicron /dev/sdb|NVME WARNING - /dev/sdb: $ok;2;3 Critical_Warning=0
no device type, none passed|$ex/nvme0.txt|0|/dev/nvme0|0|-A /dev/nvme0|NVME OK - /dev/nvme0: $ok;80;90 Critical_Warning=0
smartctl's message of three lines|$data/ng0n1-unknown-type.txt|1|/dev/ng0n1|3|-A /dev/ng0n1|NVME UNKNOWN - /dev/ng0n1: tolvane: smartctl: /dev/ng0n1: Unable to detect device type
the same with a device type|$data/ng0n1-unknown-type.txt|1|-d sat /dev/ng0n1|3|-A -d sat /dev/ng0n1|NVME UNKNOWN - /dev/ng0n1: tolvane: smartctl: /dev/ng0n1: Unable to detect device type
a node that is no drive|$ex/nvme0.txt|0|/dev/null|3||NVME UNKNOWN - /dev/null: tolvane: '/dev/null': not a drive: tolvane reads block devices and NVMe, SCSI generic and bsg nodes under /dev
a device type refused|$ex/nvme0.txt|0|-d sat;rm /dev/sda|3||NVME UNKNOWN - /dev/sda: tolvane: -d: 'sat;rm' is not a device type that tolvane takes
a device type that is an option|$ex/nvme0.txt|0|-d -x /dev/sda|3||NVME UNKNOWN - /dev/sda: tolvane: -d: '-x' is not a device type that tolvane takes
a device type without its device|$ex/nvme0.txt|0|-d sat|3||NVME UNKNOWN - no device; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE
EOT
  unset STANDIN_LOG

  # A reason stays one line, whatever the arguments hold.
  while IFS= read -r shell; do
    # shellcheck disable=SC2086
    run $shell "$ex/check-nvme" -w "$(printf '8\t0\001')" /dev/nvme0
    what="a tab in -w (check-nvme -w '8<TAB>0<SOH>' /dev/nvme0, under $shell)"
    expect "$tmp/out" "NVME UNKNOWN - -w: '8?0?' is not a whole number of percent; usage: check-nvme [-w USED] [-c USED] [-d TYPE] DEVICE\n" "$what"
    expect_status 3 "$what"
  done <"$tmp/shells"

  # When tolvane fails, the check gives tolvane's own message.
  nosmartctl "$tmp/nosmartctl"
  PATH=$tmp/nosmartctl run "$ex/check-nvme" /dev/nvme0
  what="no smartctl (check-nvme /dev/nvme0, no smartctl on PATH)"
  expect "$tmp/out" 'NVME UNKNOWN - /dev/nvme0: tolvane: cannot run smartctl: No such file or directory\n' "$what"
  expect_status 3 "$what"
  rm "$tmp/nosmartctl/tolvane"
  PATH=$tmp/nosmartctl run "$ex/check-nvme" /dev/nvme0
  what="no tolvane (check-nvme /dev/nvme0, no tolvane on PATH)"
  expect "$tmp/out" 'NVME UNKNOWN - /dev/nvme0: no tolvane on PATH\n' "$what"
  expect_status 3 "$what"

  [ -z "$(ls -A "$TMPDIR")" ] ||
    fail "check-nvme's runs left temporary files: $(ls -A "$TMPDIR")"
}

case_cron() {
  STANDIN_REPORT=$data/nvme0-after-io.txt
  export STANDIN_REPORT
  # The cron line appends, so two runs leave two tables, each line stamped.
  cmd="cron-tolvane /dev/nvme0 /dev/sda, on nvme0-after-io.txt"
  for i in 1 2; do
    "$timeout" 20 "$ex/cron-tolvane" /dev/nvme0 /dev/sda >>"$tmp/log" 2>"$tmp/err"
    rc=$?
    expect_status 0 "$cmd, run $i"
    expect "$tmp/err" '' "$cmd, run $i"
  done
  stamp='^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]Z '
  bad=$(grep -vc "$stamp" "$tmp/log")
  [ "$bad" -eq 0 ] || fail "$cmd, twice: $bad lines of the log without a time stamp"
  for i in 1 2; do
    sed 's|^|/dev/nvme0 |' "$data/nvme0-after-io.out"
    sed 's|^|/dev/sda |' "$data/nvme0-after-io.out"
  done >"$tmp/want"
  sed "s/$stamp//" "$tmp/log" >"$tmp/got"
  same "$tmp/want" "$tmp/got" "$cmd, twice: the log is not nvme0-after-io.out's rows twice"

  # A device that could not be read, or without a health section, is not
  # logged, and cron hears why.
  STANDIN_REPORT=$data/nvme1-missing.txt STANDIN_EXIT=2 run "$ex/cron-tolvane" /dev/nvme1
  what="missing device (cron-tolvane /dev/nvme1, on nvme1-missing.txt, smartctl's status 2)"
  expect "$tmp/out" '' "$what"
  expect "$tmp/err" 'tolvane: smartctl: Smartctl open device: /dev/nvme1 failed: No such device\ncron-tolvane: /dev/nvme1: no table logged\n' "$what"
  expect_status 1 "$what"
  STANDIN_REPORT=$data/ata-sda-smartctl-7.3.txt run "$ex/cron-tolvane" /dev/nvme1
  what="no health section (cron-tolvane /dev/nvme1, on ata-sda-smartctl-7.3.txt)"
  expect "$tmp/out" '' "$what"
  expect "$tmp/err" "tolvane: '/dev/nvme1': no NVMe health section in smartctl's report\ncron-tolvane: /dev/nvme1: no table logged\n" "$what"
  expect_status 1 "$what"

  # Nor is a device that tolvane could not read; the others still are.
  nosmartctl "$tmp/nosmartctl"
  PATH=$tmp/nosmartctl run "$ex/cron-tolvane" /dev/nvme0
  what="no smartctl (cron-tolvane /dev/nvme0, no smartctl on PATH)"
  expect "$tmp/out" '' "$what"
  expect "$tmp/err" 'tolvane: cannot run smartctl: No such file or directory\ncron-tolvane: /dev/nvme0: no table logged\n' "$what"
  expect_status 1 "$what"
  report "${mk}A: 1\n"
  STANDIN_MODE=stderr run "$ex/cron-tolvane" /dev/nvme0
  what="smartctl warns (cron-tolvane /dev/nvme0, smartctl's status 4 and a line on its standard error)"
  sed "s/$stamp//" "$tmp/out" >"$tmp/got"
  expect "$tmp/got" "/dev/nvme0 $hdr\n/dev/nvme0 1 A 0x0 1.00 1 0 - - - 1\n" "$what"
  expect "$tmp/err" 'smartctl: a warning of its own\n' "$what"
  expect_status 0 "$what"

  # tolvane's reading options go to tolvane before each device, and on to
  # smartctl; the devices are what follows them. A wrapper keeps every
  # run's arguments, as the stand-in keeps only the last.
  mkdir "$tmp/wrap"
  printf '#!/bin/sh\necho "$*" >>"%s"\nexec "%s" "$@"\n' "$tmp/calls" \
    "$bin/smartctl" >"$tmp/wrap/smartctl"
  chmod +x "$tmp/wrap/smartctl"
  STANDIN_REPORT=$data/nvme0-after-io.txt
  # why | cron-tolvane's arguments | smartctl's arguments, a run each, after
  # a ; | the devices logged
  cat >"$tmp/cases" <<EOT
a device type, two drives|-d sat /dev/sda /dev/sdb|-A -d sat /dev/sda;-A -d sat /dev/sdb|/dev/sda /dev/sdb
clustered, the type in the cluster|-Hdsat /dev/sda|-A -H -d sat /dev/sda|/dev/sda
clustered, the type after it|-iHd sat /dev/sda /dev/sdb|-A -i -H -d sat /dev/sda;-A -i -H -d sat /dev/sdb|/dev/sda /dev/sdb
every short option|-a -A -c -H -i -d nvme -l selftest -n idle,3 -v 9,raw48 -F samsung -T permissive /dev/nvme0|-A -a -c -H -i -d nvme -l selftest -n idle,3 -v 9,raw48 -F samsung -T permissive /dev/nvme0|/dev/nvme0
long options, the value apart|--device sat --nocheck standby --log error --vendorattribute 9,raw48 --firmwarebug samsung --tolerance normal /dev/sda|-A -d sat -n standby -l error -v 9,raw48 -F samsung -T normal /dev/sda|/dev/sda
long options, the value after =|--all --attributes --capabilities --health --info --device=sat --nocheck=standby --log=error /dev/sda|-A -a -c -H -i -d sat -n standby -l error /dev/sda|/dev/sda
-- ends the options|-d sat -- /dev/sda /dev/sdb|-A -d sat /dev/sda;-A -d sat /dev/sdb|/dev/sda /dev/sdb
EOT
  shells >"$tmp/shells"
  while IFS= read -r shell; do
    while IFS='|' read -r why args calls devs; do
      rm -f "$tmp/calls"
      # shellcheck disable=SC2086
      PATH=$tmp/wrap:$PATH run $shell "$ex/cron-tolvane" $args
      what="$why (cron-tolvane $args, on nvme0-after-io.txt, under $shell)"
      expect "$tmp/err" '' "$what"
      expect_status 0 "$what"
      echo "$calls" | tr ';' '\n' >"$tmp/want"
      same "$tmp/want" "$tmp/calls" "$what: smartctl's runs differ"
      for d in $devs; do
        sed "s|^|$d |" "$data/nvme0-after-io.out"
      done >"$tmp/want"
      sed "s/$stamp//" "$tmp/out" >"$tmp/got"
      same "$tmp/want" "$tmp/got" \
        "$what: the log is not nvme0-after-io.out's rows for each device"
    done <"$tmp/cases"
  done <"$tmp/shells"

  # The ATA view is logged as tolvane prints it.
  rm -f "$tmp/calls"
  PATH=$tmp/wrap:$PATH run "$ex/cron-tolvane" --ata -d nvme /dev/nvme0
  what="the ATA view (cron-tolvane --ata -d nvme /dev/nvme0, on nvme0-after-io.txt)"
  expect "$tmp/err" '' "$what"
  expect_status 0 "$what"
  echo "-A -d nvme /dev/nvme0" >"$tmp/want"
  same "$tmp/want" "$tmp/calls" "$what: smartctl's runs differ"
  # The empty line that ends the output is no line of the log.
  printf '%s\n' "$(cat "$data/nvme0-after-io.ata")" | sed 's|^|/dev/nvme0 |' \
    >"$tmp/want"
  sed "s/$stamp//" "$tmp/out" >"$tmp/got"
  same "$tmp/want" "$tmp/got" "$what: the log is not nvme0-after-io.ata's lines"

  # An option's value that tolvane refuses is refused for each device, in
  # tolvane's words, and nothing runs.
  rm -f "$tmp/calls"
  "$tolvane" -d -x /dev/sda 2>"$tmp/tolerr" >/dev/null
  PATH=$tmp/wrap:$PATH run "$ex/cron-tolvane" -d -x /dev/sda /dev/sdb
  what="a type that tolvane refuses (cron-tolvane -d -x /dev/sda /dev/sdb)"
  expect "$tmp/out" '' "$what"
  { cat "$tmp/tolerr"; echo "cron-tolvane: /dev/sda: no table logged"
    cat "$tmp/tolerr"; echo "cron-tolvane: /dev/sdb: no table logged"; } \
    >"$tmp/want"
  same "$tmp/want" "$tmp/err" "$what: err differs"
  expect_status 1 "$what"
  [ ! -e "$tmp/calls" ] || fail "$what: smartctl was run"

  # An option that cron-tolvane does not know is refused before anything
  # runs, as it cannot tell whether the next argument is the option's value
  # or a device. So is a command line without a device.
  usage='usage: cron-tolvane [--ata] [-aAcHi] [-d TYPE] [-l TYPE] [-n MODE]
                    [-v ID,FORMAT] [-F TYPE] [-T TYPE] DEVICE...\n'
  # why | arguments | standard error before the usage
  cat >"$tmp/cases" <<EOT
no device||
options without a device|-d sat -H|
an unknown option|-x /dev/sda|cron-tolvane: '-x' is not one of tolvane's reading options\n
smartctl's option that tolvane ignores|-s on /dev/sda|cron-tolvane: '-s' is not one of tolvane's reading options\n
an unknown letter in a cluster|-Hx /dev/sda|cron-tolvane: '-x' is not one of tolvane's reading options\n
a shortened long option|--dev sat /dev/sda|cron-tolvane: '--dev' is not one of tolvane's reading options\n
a long option unknown, with a value|--drivedb=f /dev/sda|cron-tolvane: '--drivedb' is not one of tolvane's reading options\n
a type without its value|-d|cron-tolvane: -d needs a value\n
a cluster without its value|-Hn|cron-tolvane: -n needs a value\n
a long option without its value|--device|cron-tolvane: --device needs a value\n
a value to an option that takes none|--ata=yes /dev/sda|cron-tolvane: --ata takes no value\n
tolvane's -V|-V /dev/sda|cron-tolvane: '-V' is not one of tolvane's reading options\n
EOT
  while IFS= read -r shell; do
    while IFS='|' read -r why args err; do
      rm -f "$tmp/calls"
      # shellcheck disable=SC2086
      PATH=$tmp/wrap:$PATH run $shell "$ex/cron-tolvane" $args
      what="$why (cron-tolvane $args, under $shell)"
      expect "$tmp/out" '' "$what"
      expect "$tmp/err" "$err$usage" "$what"
      expect_status 2 "$what"
      [ ! -e "$tmp/calls" ] || fail "$what: smartctl was run"
    done <"$tmp/cases"
  done <"$tmp/shells"
  helptext cron-tolvane "$usage"
  # The line of a log that the text shows is one that cron-tolvane logs on
  # the sample, but for its time.
  grep "^ *$(echo "$stamp" | sed 's/^^//')/dev/" "$tmp/help" |
    sed "s/^ *//; s/$stamp//" >"$tmp/shown"
  STANDIN_REPORT=$ex/nvme0.txt run "$ex/cron-tolvane" /dev/nvme0
  sed "s/$stamp//" "$tmp/out" >"$tmp/log"
  inoutput "$tmp/shown" "$tmp/log" \
    "the line of a log in cron-tolvane -h (cron-tolvane /dev/nvme0, on examples/nvme0.txt)"
}

case_unscale() {
  helptext unscale 'usage: unscale [FILE...]\n'
  helpsample unscale
  # First the bundled sample report, through the quick start's stand-in.
  PATH=$ex:$PATH "$timeout" 20 sh -c 'tolvane /dev/nvme0 | "$1"' sh \
    "$ex/unscale" >"$tmp/out" 2>"$tmp/err"
  expect "$tmp/out" 'Critical_Warning 0 0
Temperature 41 41
Available_Spare 100 100
Available_Spare_Threshold 10 10
Percentage_Used 3 3
Data_Units_Read 52300000 52301128
Data_Units_Written 61870000 61873402
Host_Read_Commands 1003000000 1003245117
Host_Write_Commands 2578000000 2577840269
Controller_Busy_Time 2314 2314
Power_Cycles 1184 1184
Power_On_Hours 9806 9806
Unsafe_Shutdowns 73 73
Media_and_Data_Integrity_Errors 0 0
Error_Information_Log_Entries 2617 2617
Warning__Comp__Temperature_Time 0 0
Critical_Comp__Temperature_Time 0 0
Temperature_Sensor_1 41 41
Temperature_Sensor_2 47 47
' "the sample (tolvane /dev/nvme0 | unscale, on examples/nvme0.txt)"
  expect "$tmp/err" '' "the sample (tolvane /dev/nvme0 | unscale, on examples/nvme0.txt)"
  # The sample, saved by a host under de_DE, reads back the same.
  cp "$tmp/out" "$tmp/sample"
  awk 'on && (i = index($0, ":")) > 0 {
      v = substr($0, i + 1)
      gsub(/\./, "#", v); gsub(/,/, ".", v); gsub(/#/, ",", v)
      $0 = substr($0, 1, i) v
    }
    /^SMART\/Health/ { on = 1 }
    { print }' "$ex/nvme0.txt" >"$tmp/de.txt"
  grep -q '^Data Units Read: *52\.301\.128 \[26,7 TB\]$' "$tmp/de.txt" ||
    fail "no German digit groups in the fixture"
  "$timeout" 20 sh -c '"$1" - <"$2" | "$3"' sh "$tolvane" "$tmp/de.txt" \
    "$ex/unscale" >"$tmp/out" 2>"$tmp/err"
  same "$tmp/sample" "$tmp/out" \
    "the sample saved under de_DE (tolvane - | unscale, on examples/nvme0.txt in German digit groups): not the sample's rows"
  # Every kind of suffix, and the values at the edges of each scale, are
  # read back by each awk found here: the script must run under whatever awk
  # a machine has. Other input is refused, and nothing is printed; these
  # are the inputs, made before the stand-in's report changes below.
  STANDIN_REPORT=$ex/nvme0.txt "$tolvane" --ata /dev/nvme0 >"$tmp/in.ata"
  STANDIN_REPORT=$data/nvme1-missing.txt "$tolvane" /dev/nvme1 >"$tmp/in.hdr"
  refused="unscale: not tolvane's default table\n"
  # The message that unscale -h quotes is the one it gives.
  grep -qF "\"${refused%\\n}\"" "$tmp/help" ||
    fail "unscale -h does not quote its message, '${refused%\\n}'"
  # Files, named as a user names them, in a folder of their own: the
  # sample's table, the same table under a name that awk would read as an
  # assignment and under one that begins with -, and the inputs that are
  # refused.
  mkdir "$tmp/files" "$tmp/files/dir"
  STANDIN_REPORT=$ex/nvme0.txt "$tolvane" /dev/nvme0 >"$tmp/files/t"
  cp "$tmp/files/t" "$tmp/files/a=1"
  cp "$tmp/files/t" "$tmp/files/-t"
  cp "$tmp/in.ata" "$tmp/files/ata"
  cp "$tmp/in.hdr" "$tmp/files/hdr"
  : >"$tmp/files/empty"
  : >"$tmp/none"
  cat "$tmp/sample" "$tmp/sample" >"$tmp/sample2"
  cat "$tmp/sample" "$tmp/sample" "$tmp/sample" >"$tmp/sample3"
  report "${mk}A: 0\nB: 100\nC: 101\nD: 1000\nE: 1001\nF: 10005\nG: 100000\nH: 100001\nI: 12345678\nJ: 9223372036854775807\n"
  mkdir "$tmp/awk"
  for a in awk mawk gawk original-awk busybox; do
    p=$(command -v "$a") || continue
    [ "$a" = busybox ] && p="$p awk"
    printf '#!/bin/sh\nexec %s "$@"\n' "$p" >"$tmp/awk/awk"
    chmod +x "$tmp/awk/awk"
    PATH=$tmp/awk:$PATH "$timeout" 20 sh -c 'tolvane /dev/nvme0 | "$1"' sh \
      "$ex/unscale" >"$tmp/out"
    expect "$tmp/out" 'A 0 0
B 100 100
C 101 101
D 1000 1000
E 1001 1001
F 10000 10005
G 100000 100000
H 100000 100001
I 12350000 12345678
J 9223000000000000000 9223372036854775807
' "scales with $a (tolvane /dev/nvme0 | unscale, on a report of each scale's edges)"
    # why | input | status | standard error
    while IFS='|' read -r why in want err; do
      PATH=$tmp/awk:$PATH run "$ex/unscale" <"$in"
      what="$why, with $a (unscale <${in##*/})"
      expect "$tmp/out" '' "$what"
      expect "$tmp/err" "$err" "$what"
      expect_status "$want" "$what"
    done <<EOT
the ATA view|$tmp/in.ata|1|$refused
smartctl's report itself|$ex/nvme0.txt|1|$refused
no input, as from a command line that tolvane refused|/dev/null|1|$refused
the header alone, as from tolvane failing on a device|$tmp/in.hdr|0|
EOT
    # why | arguments | standard input | status | standard output | standard
    # error
    prev=$PWD
    cd "$tmp/files" || exit 1
    while IFS='|' read -r why args in want out err; do
      # shellcheck disable=SC2086
      PATH=$tmp/awk:$PATH run "$ex/unscale" $args <"$in"
      what="$why, with $a (unscale $args <${in##*/})"
      same "$out" "$tmp/out" "$what: out differs from ${out##*/}"
      expect "$tmp/err" "$err" "$what"
      expect_status "$want" "$what"
    done <<EOT
a file|t|/dev/null|0|$tmp/sample|
two files, one after the other|t t|/dev/null|0|$tmp/sample2|
- for standard input, between files|t - t|t|0|$tmp/sample3|
- alone|-|t|0|$tmp/sample|
a name that awk would take for an assignment|a=1|/dev/null|0|$tmp/sample|
-- before a name that begins with -|-- -t|/dev/null|0|$tmp/sample|
the ATA view in a file, then a table|ata t|/dev/null|1|$tmp/sample|unscale: ata: not tolvane's default table\n
an empty file|empty|/dev/null|1|$tmp/none|unscale: empty: not tolvane's default table\n
the header alone in a file|hdr|/dev/null|0|$tmp/none|
no such file, then a table|nosuch t|/dev/null|1|$tmp/sample|unscale: nosuch: No such file or directory\n
a folder|dir|/dev/null|1|$tmp/none|unscale: dir: Is a directory\n
-h|-h|t|0|$tmp/help|
-h before a file|-h t|/dev/null|0|$tmp/help|
an option of another program|-x t|/dev/null|2|$tmp/none|usage: unscale [FILE...]\n
a long option|--files t|/dev/null|2|$tmp/none|usage: unscale [FILE...]\n
EOT
    cd "$prev" || exit 1
  done
}

# The manual page's examples, and the lines that it shows of either table,
# taken from the page itself and run on the sample; and its table of the ATA
# view's IDs, held to what tolvane prints.
case_manpage() {
  page=$top/man/tolvane.1

  # A report of every NVMe line in the table (a range of IDs, as many lines
  # as it has) gets the IDs and names the table gives them, and every ID has
  # its unit in the table of units, once. Each row is ".It ID NAME Ta LINE",
  # with "\ " for a space that roff must not break or fold.
  awk '/^\.It Sy ATA attribute Ta Sy NVMe line$/ { on = 1; next }
    on && /^\.El$/ { exit }
    on {
      sub(/^\.It /, ""); gsub(/\\ /, " ")
      split($0, f, / Ta /)
      split(f[1], a, " ")
      print f[2] "|" a[1] "|" a[2]
    }' "$page" >"$tmp/ids"
  [ -s "$tmp/ids" ] || fail "no table of IDs in the page"
  report "$mk"
  : >"$tmp/want"
  while IFS='|' read -r line id ata; do
    case $id in
    *-*)
      i=${id%-*}
      k=1
      while [ "$i" -le "${id#*-}" ]; do
        echo "${line% 1 to *} $k: 1" >>"$tmp/report"
        echo "$i ${ata%_1-*}_$k" >>"$tmp/want"
        i=$((i + 1)) k=$((k + 1))
      done
      ;;
    *)
      echo "$line: 1" >>"$tmp/report"
      echo "$id $ata" >>"$tmp/want"
      ;;
    esac
  done <"$tmp/ids"
  "$timeout" 20 "$tolvane" --ata /dev/nvme0 |
    awk '$1 ~ /^[0-9]+$/ { print $1, $2 }' | sort -n >"$tmp/got"
  sort -n "$tmp/want" >"$tmp/want.sorted"
  same "$tmp/want.sorted" "$tmp/got" \
    "the table of IDs is not what tolvane --ata prints for a report of its lines"
  cut -d'|' -f2 "$tmp/ids" | sort >"$tmp/want"
  awk '/^\.It Sy RAW_VALUE Ta Sy ID$/ { on = 1; next }
    on && /^\.El$/ { exit }
    on {
      sub(/^.* Ta /, "")
      n = split($0, f, /, /)
      for (i = 1; i <= n; i++) print f[i]
    }' "$page" | sort >"$tmp/got"
  same "$tmp/want" "$tmp/got" "the table of units has not each ID once"

  PATH=$ex:$PATH
  tolvane /dev/nvme0 >"$tmp/table"
  tolvane --ata /dev/nvme0 >"$tmp/ata"

  # Each example that shows what it prints, run as the page shows it, with
  # sudo left out: the displays of EXAMPLES whose first line is a command.
  # A command goes on to the next line after a line that ends in "|". A
  # device that the sample does not stand for is one that smartctl cannot
  # open, as the text says: the quick start's stand-in answers them all.
  mkdir "$tmp/ex"
  awk '/^\.Sh EXAMPLES$/ { on = 1; next }
    on && /^\.Sh / { exit }
    on && /^\.Bd -literal/ { n++; f = dir "/" n; next }
    on && /^\.Ed$/ { close(f); f = ""; next }
    on && f != "" { print >f }' dir="$tmp/ex" "$page"
  shown=0
  for f in "$tmp"/ex/*; do
    case $(head -n 1 "$f") in '$ sudo '*) ;; *) continue ;; esac
    unroff <"$f" >"$tmp/display"
    : >"$tmp/want"
    awk -v c="$tmp/cmd" -v w="$tmp/want" 'BEGIN { on = 1 }
      on { sub(/^\$ sudo /, ""); sub(/^ +/, "")
        printf "%s%s", sep, $0 >c
        sep = " "
        if ($0 !~ /\|$/) { on = 0; print "" >c }
        next }
      { print >w }' "$tmp/display"
    [ -s "$tmp/want" ] || continue
    cmd=$(cat "$tmp/cmd")
    case $cmd in
    */dev/nvme1*)
      STANDIN_REPORT=$data/nvme1-missing.txt STANDIN_EXIT=2 PATH=$bin:$PATH \
        "$timeout" 20 sh -c "$cmd" >"$tmp/out" 2>&1
      on="nvme1-missing.txt, smartctl's status 2"
      ;;
    *)
      "$timeout" 20 sh -c "$cmd" >"$tmp/out" 2>&1
      on=examples/nvme0.txt
      ;;
    esac
    sample "$tmp/want" "$tmp/out" "the example $cmd, on $on"
    shown=$((shown + 1))
  done
  [ "$shown" -gt 0 ] || fail "no example in the page shows what it prints"

  # The header line that the text gives is tolvane's.
  sed -n 's/^\.Ql \(ID# .*\) ,$/\1/p' "$page" >"$tmp/want"
  [ -s "$tmp/want" ] || fail "no header line in the page"
  head -n 1 "$tmp/table" >"$tmp/got"
  same "$tmp/want" "$tmp/got" \
    "the header line differs from tolvane /dev/nvme0's, on examples/nvme0.txt"

  # So are the row that shows a scale suffix, and the lines that the ATA
  # view puts in the place of the section.
  display "$page" "VALUE holds: the row" >"$tmp/want"
  inoutput "$tmp/want" "$tmp/table" \
    "the scaled row, in tolvane /dev/nvme0's table of examples/nvme0.txt"
  display "$page" "line to its empty line, becomes the lines" >"$tmp/want"
  inoutput "$tmp/want" "$tmp/ata" \
    "the lines before the ATA table, in tolvane --ata /dev/nvme0's of examples/nvme0.txt"

  # The ATA table's lines, cut in two where the text says: each half,
  # padded back to the cut, is the line tolvane prints.
  col=$(sed -n 's/^and the rest of the same two lines, from column \([0-9]*\) on:$/\1/p' "$page")
  [ -n "$col" ] || fail "no column where the ATA table is cut"
  cut=$(grep -x "its first $((col - 1)) columns, through [A-Z_]*," "$page") ||
    fail "the ATA table's halves are not cut at the same column"
  display "$page" "$cut" >"$tmp/left"
  display "$page" "and the rest of the same two lines, from column $col on:" \
    >"$tmp/right"
  [ "$(wc -l <"$tmp/left")" -eq 2 ] && [ "$(wc -l <"$tmp/right")" -eq 2 ] ||
    fail "the ATA table's halves are not two lines each"
  awk -v w=$((col - 1)) 'NR == FNR { left[FNR] = $0; next }
    { printf("%-" w "s%s\n", left[FNR], $0) }' "$tmp/left" "$tmp/right" \
    >"$tmp/want"
  inoutput "$tmp/want" "$tmp/ata" \
    "the ATA table's lines, joined, in tolvane --ata /dev/nvme0's of examples/nvme0.txt"

  # The cron file's command runs as cron gives it to the shell, with the
  # file's settings but PATH in its environment. A setting that names a path
  # in /var/log names the test's log instead. cron would make a % a newline,
  # so the command must hold none.
  cron=$(grep -l '^[0-9][0-9]* \* \* \* \* root ' "$tmp"/ex/* | head -n 1)
  if [ -z "$cron" ]; then
    fail "no cron example in the page"
  else
    cmd=$(sed -n 's/^[0-9][0-9]* \* \* \* \* root //p' "$cron" | unroff)
    case $cmd in *%*) fail "the cron example's $cmd holds a %" ;; esac
    grep '^[A-Z_][A-Z_]*=' "$cron" | grep -v '^PATH=' >"$tmp/vars"
    set --
    while IFS= read -r v; do
      case ${v#*=} in /var/log/*) v=${v%%=*}=$tmp/log ;; esac
      set -- "$@" "$v"
    done <"$tmp/vars"
    "$timeout" 20 env "$@" sh -c "$cmd" && "$timeout" 20 env "$@" sh -c "$cmd"
  fi
  stamp='^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9][+-][0-9][0-9]:[0-9][0-9]$'
  { echo stamp; cat "$tmp/table"; echo stamp; cat "$tmp/table"; } >"$tmp/want"
  sed "s/$stamp/stamp/" "$tmp/log" >"$tmp/got"
  same "$tmp/want" "$tmp/got" \
    "the cron example's $cmd, run twice on examples/nvme0.txt, logged other lines"

  # The SYNOPSIS's lines of the options that stand alone name each option
  # that tolvane takes alone, to print its help or its version.
  awk '/^\.Sh SYNOPSIS$/ { on = 1; next } on && /^\.Sh / { exit }
    on && /^\.Fl [^ ]+ \|/ {
      sub(/^\.Fl /, "")
      n = split($0, f, / \| /)
      for (i = 1; i <= n; i++) print "-" f[i]
    }' "$page" | sed 's/\\-/-/' >"$tmp/alone"
  for o in -h --help --usage -V --version; do
    grep -qxF -- "$o" "$tmp/alone" || fail "the SYNOPSIS leaves out $o"
  done
  while IFS= read -r o; do
    "$timeout" 20 tolvane "$o" >"$tmp/out" 2>"$tmp/err" && [ -s "$tmp/out" ] &&
      [ ! -s "$tmp/err" ] || fail "the SYNOPSIS's tolvane $o: not taken alone"
  done <"$tmp/alone"

  # The version in the page's footer is the program's, and its date is that
  # of the newest entry of CHANGELOG.md, as mdoc writes a date.
  os=$(sed -n 's/^\.Os //p' "$page")
  [ "$os" = "$(tolvane --version)" ] ||
    fail "the page's .Os is '$os', tolvane --version '$(tolvane --version)'"
  dd=$(sed -n 's/^\.Dd //p' "$page")
  entry=$(grep -m 1 '^## ' "$top/CHANGELOG.md")
  want=$(echo "$entry" | awk '
    match($0, / - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
      split(substr($0, RSTART + 3), d, "-")
      split("January February March April May June July August September " \
        "October November December", month, " ")
      print month[d[2] + 0], (d[3] + 0) ",", d[1]
    }')
  [ -n "$want" ] || fail "CHANGELOG.md's newest entry, '$entry', has no date"
  [ "$dd" = "$want" ] ||
    fail "the page's .Dd is '$dd', CHANGELOG.md's newest entry '$entry'"

  # The ssh example is README's, and reads a report made under a locale
  # that groups digits otherwise.
  cmd=$(sed -n 's/^\$ \(ssh .*\)$/\1/p' "$page" | unroff)
  readmessh=$(sed -n 's/^    \(ssh .*\)$/\1/p' "$top/README.md")
  [ -n "$cmd" ] || fail "no ssh example in the page"
  [ "$cmd" = "$readmessh" ] ||
    fail "the page's ssh example is '$cmd', README's '$readmessh'"
  sshexample "$cmd" "the page's $cmd"
}

# quotes PAGE: prints each message of tolvane's that the manual page PAGE
# quotes in its text, a line each, as the page shows it. A quote is a .Ql,
# .Dq, .Qq or .Sq whose text begins "tolvane: ". It runs to the end of its
# line, and the punctuation after it is left out. The page's escapes are
# read, Ns joins two words, and an argument, Ar WORD, reads <WORD>. A line
# outside the displays that holds "tolvane: " in any other form goes to
# standard error, so that no quote can pass unread.
quotes() {
  awk 'function unesc(t) {
      gsub(/\\\(aq/, "\047", t); gsub(/\\&/, "", t); gsub(/\\e/, "\\", t)
      return t
    }
    /^\.Bd / { shown = 1; next }
    /^\.Ed$/ { shown = 0; next }
    shown || !/tolvane: / { next }
    {
      n = split($0, w, " ")
      for (i = 1; i < n; i++)
        if (w[i] ~ /^\.?(Ql|Dq|Qq|Sq)$/ && w[i + 1] == "tolvane:")
          break
      if (i == n) {
        print "not read as a quote: " $0 >"/dev/stderr"
        next
      }
      while (n > i && w[n] ~ /^[.,;:)]$/)
        n--
      q = ""
      join = 0
      for (j = i + 1; j <= n; j++) {
        if (w[j] == "Ns") { join = 1; continue }
        t = w[j] == "Ar" && j < n ? "<" w[++j] ">" : unesc(w[j])
        q = q (q == "" || join ? "" : " ") t
        join = 0
      }
      print q
    }' "$1"
}

# like LINE QUOTE: succeeds when LINE is a message of the form QUOTE, where
# each <WORD> and each "..." of QUOTE stands for any text.
like() {
  awk -v l="$1" -v q="$2" 'BEGIN {
    re = "^"
    while (q != "") {
      if (match(q, /^<[^>]*>|^\.\.\./)) {
        re = re ".+"
        q = substr(q, RLENGTH + 1)
        continue
      }
      c = substr(q, 1, 1)
      q = substr(q, 2)
      re = re (c ~ /[A-Za-z0-9 ]/ ? c : c == "\\" ? "\\\\" : "[" c "]")
    }
    exit !(l ~ (re "$"))
  }'
}

# Every message of tolvane's that the manual page quotes in its text is one
# that tolvane prints: each quote has a run below, which must exit with the
# status given and print the line given on standard error, a line of the
# form the page quotes. A quote without a run fails, and so does a run whose
# quote the page no longer has. The runs that need a call to fail, as only
# want of resources or a broken device makes it fail, have strace make it
# fail.
case_messages() {
  page=$top/man/tolvane.1
  quotes "$page" 2>"$tmp/unread" | sort -u >"$tmp/quoted"
  [ ! -s "$tmp/unread" ] ||
    fail "the page names messages in a form this test does not read: $(cat "$tmp/unread")"
  [ -s "$tmp/quoted" ] || fail "no message quoted in the page"

  STANDIN_REPORT=$ex/nvme0.txt
  export STANDIN_REPORT tolvane data tmp
  # What the runs need: smartctl's standby message with status 0, as it
  # prints it for -n standby,0; a report cut short, with no empty line to
  # end its section; a smartctl that is no program; and a folder without
  # smartctl.
  sed 's/exit(2)$/exit(0)/' "$data/ata-sda-standby.txt" >"$tmp/standby0"
  printf '%s\n' 'SMART/Health Information (NVMe Log 0x02)' 'A: 1' >"$tmp/cut"
  mkdir "$tmp/noexec" "$tmp/empty"
  printf '#!/bin/sh\n' >"$tmp/noexec/smartctl"
  chmod 644 "$tmp/noexec/smartctl"
  # LeakSanitizer, in a build with it, needs a descriptor and a process of
  # its own at exit, where the runs below have none left.
  ASAN_OPTIONS=${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0
  export ASAN_OPTIONS
  # Count the reads that tolvane makes up to its first read of a pipe, the
  # one that tells whether smartctl started. strace then fails that read and
  # every one after it, while the loader's reads before it succeed.
  nread=
  strace=$(command -v strace) &&
    "$strace" -qq -o "$tmp/trace" -e trace=pipe2,read "$tolvane" /dev/nvme0 \
      >/dev/null 2>&1 &&
    nread=$(awk '/^pipe2\(\[/ { split($0, f, /[][, ]+/); pipe[f[2]] = 1 }
      /^read\(/ { n++; fd = substr($0, 6) + 0; if (fd in pipe) { print n; exit } }' \
      "$tmp/trace")
  export strace nread
  # quote | status | the line on standard error | the run, in sh
  cat >"$tmp/runs" <<'EOT'
tolvane: standard input: empty report|1|tolvane: standard input: empty report|"$tolvane" - </dev/null
tolvane: smartctl: <line>|1|tolvane: smartctl: Smartctl open device: /dev/nvme1 failed: No such device|STANDIN_REPORT=$data/nvme1-missing.txt STANDIN_EXIT=2 "$tolvane" /dev/nvme1
tolvane: smartctl: Device is in STANDBY mode, exit(0)|0|tolvane: smartctl: Device is in STANDBY mode, exit(0)|STANDIN_REPORT=$tmp/standby0 "$tolvane" -n standby,0 /dev/nvme0
tolvane: '<device>': no NVMe health section in smartctl's report|0|tolvane: '/dev/nvme0': no NVMe health section in smartctl's report|STANDIN_REPORT=$data/ata-sda-smartctl-7.3.txt "$tolvane" /dev/nvme0
tolvane: standard input: <line>|1|tolvane: standard input: Smartctl open device: /dev/nvme1 failed: No such device|"$tolvane" - <"$data/nvme1-missing.txt"
tolvane: '<path>': not a drive: tolvane reads block devices and NVMe, SCSI generic and bsg nodes under /dev|2|tolvane: '/dev/null': not a drive: tolvane reads block devices and NVMe, SCSI generic and bsg nodes under /dev|"$tolvane" /dev/null
tolvane: -n: 'bogus' is not a power mode|2|tolvane: -n: 'bogus' is not a power mode|"$tolvane" -n bogus /dev/nvme0
tolvane: smartctl: ...|1|tolvane: smartctl: Smartctl open device: /dev/nvme1 failed: No such device|STANDIN_REPORT=$data/nvme1-missing.txt STANDIN_EXIT=2 "$tolvane" /dev/nvme1
tolvane: write error: ...|1|tolvane: write error: No space left on device|"$tolvane" /dev/nvme0 >/dev/full
tolvane: read error: ...|1|tolvane: read error: Input/output error|"$strace" -qq -o /dev/null -e trace=read -e inject=read:error=EIO:when=$nread+ "$tolvane" /dev/nvme0
tolvane: standard input: ...|1|tolvane: standard input: Is a directory|"$tolvane" - <"$tmp"
tolvane: standard input: ...|1|tolvane: standard input: empty report|"$tolvane" - </dev/null
tolvane: smartctl: killed by signal <N>|1|tolvane: smartctl: killed by signal 15|STANDIN_REPORT=$tmp/cut STANDIN_MODE=die STANDIN_SIG=TERM "$tolvane" /dev/nvme0
tolvane: pipe: ...|1|tolvane: pipe: Too many open files|exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4 && exec "$tolvane" /dev/nvme0
tolvane: fork: ...|1|tolvane: fork: Resource temporarily unavailable|"$strace" -qq -o /dev/null -e trace=clone,clone3 -e inject=clone,clone3:error=EAGAIN:when=1 "$tolvane" /dev/nvme0
tolvane: execve: ...|1|tolvane: execve: Cannot allocate memory|"$strace" -qq -f -o /dev/null -e trace=execve -e inject=execve:error=ENOMEM:when=1 "$tolvane" /dev/nvme0
tolvane: cannot run smartctl: ...|126|tolvane: cannot run smartctl: Permission denied|PATH=$tmp/noexec "$tolvane" /dev/nvme0
tolvane: cannot run smartctl: No such file or directory|127|tolvane: cannot run smartctl: No such file or directory|PATH=$tmp/empty "$tolvane" /dev/nvme0
EOT
  nostrace=
  while IFS='|' read -r quote want line how; do
    grep -qxF -- "$quote" "$tmp/quoted" ||
      fail "the page no longer quotes '$quote'"
    like "$line" "$quote" || fail "'$line' is not of the form '$quote'"
    case $how in
    *'$strace'*)
      if [ -z "$nread" ]; then
        nostrace="$nostrace${nostrace:+, }'$quote'"
        continue
      fi
      ;;
    esac
    "$timeout" 20 sh -c "$how" >"$tmp/out" 2>"$tmp/err"
    rc=$?
    what="'$quote' ($how)"
    grep -qxF -- "$line" "$tmp/err" ||
      fail "$what: no line '$line' on standard error, which holds: $(cat "$tmp/err")"
    expect_status "$want" "$what"
  done <"$tmp/runs"
  while IFS= read -r quote; do
    cut -d'|' -f1 "$tmp/runs" | grep -qxF -- "$quote" ||
      fail "the page quotes '$quote', and no run here shows tolvane printing it"
  done <"$tmp/quoted"
  # Without strace, or where it may not trace, the runs that need it cannot
  # be made: the rest have run, and the case says what it could not show.
  if [ -n "$nostrace" ] && [ "$failed" -eq 0 ]; then
    unable "no strace that can trace here (package strace), for $nostrace"
  fi
}

# blocks FILE DIR: writes each code block of the Markdown or text FILE to a
# numbered file in DIR. A block is fenced, or indented by four spaces after
# an empty line; empty lines within it are kept, and those at its end are
# left out.
blocks() {
  mkdir "$2"
  awk 'function end() { if (f != "") close(f); f = ""; ind = 0 }
    /^```/ { if (fenced) { fenced = 0; end() } else { fenced = 1; f = dir "/" ++n }
      next }
    fenced { print >f; next }
    ind && /^    / { for (; blank > 0; blank--) print "" >f
      print substr($0, 5) >f; next }
    ind && /^$/ { blank++; next }
    ind { end() }
    prev == "" && /^    / { f = dir "/" ++n; ind = 1; blank = 0
      print substr($0, 5) >f }
    { prev = $0 }' dir="$2" "$1"
}

# shows DOC DIR: runs, from the top of the tree, each block of DIR that
# starts with a command, "$ COMMAND", and shows what it prints; DOC names
# the document that the blocks come from. What the command prints must be
# what the block shows, and $shown says how many there were. "$PWD/build",
# the quick start's build folder, becomes the folder of the tolvane under
# test. A device that the sample does not stand for is one that smartctl
# cannot open: the quick start's stand-in answers them all.
shows() {
  shown=0
  for f in "$2"/*; do
    case $(head -n 1 "$f") in '$ '*) ;; *) continue ;; esac
    [ "$(wc -l <"$f")" -gt 1 ] || continue
    cmd=$(sed -n '1s/^\$ //p' "$f" | sed "s|\\\$PWD/build|$bin|g")
    sed 1d "$f" >"$tmp/want"
    case $cmd in
    */dev/nvme1*)
      (cd "$top" && STANDIN_REPORT=$data/nvme1-missing.txt STANDIN_EXIT=2 \
        PATH=$bin:$PATH "$timeout" 20 sh -c "$cmd") >"$tmp/out" 2>&1
      on="nvme1-missing.txt, smartctl's status 2"
      ;;
    *)
      (cd "$top" && "$timeout" 20 sh -c "$cmd") >"$tmp/out" 2>&1
      on=examples/nvme0.txt
      ;;
    esac
    sample "$tmp/want" "$tmp/out" "$1's $cmd, on $on"
    shown=$((shown + 1))
  done
}

# The READMEs' samples, taken from them and held to what tolvane and the
# examples print on the sample report, through the quick start's stand-in:
# README.md's part of a report and its table, its quick start, the output
# under each "$ COMMAND" that either README shows, the messages and the ATA
# view's IDs and names that README.md cites, and the awk lines it gives.
case_readme() {
  readme=$top/README.md
  blocks "$readme" "$tmp/blocks"
  PATH=$ex:$PATH

  # The part of a report, a part of the sample's, and the table under it:
  # the first block that starts as a health section, and the next.
  part='' table=''
  i=1
  while [ -f "$tmp/blocks/$((i + 1))" ]; do
    case $(head -n 1 "$tmp/blocks/$i") in 'SMART/Health Information '*)
      case $(head -n 1 "$tmp/blocks/$((i + 1))") in 'ID# '*)
        part=$tmp/blocks/$i table=$tmp/blocks/$((i + 1))
        break
        ;;
      esac
      ;;
    esac
    i=$((i + 1))
  done
  if [ -z "$part" ]; then
    fail "no part of a report and its table in README"
  else
    inoutput "$part" "$ex/nvme0.txt" \
      "README's part of a report, in the sample examples/nvme0.txt"
    "$timeout" 20 tolvane - <"$part" >"$tmp/out" 2>&1
    sample "$table" "$tmp/out" \
      "README's table of its part of a report (tolvane - on that part)"
  fi

  # The quick start's two commands. The first builds tolvane and runs it on
  # the sample: its run, with the tolvane under test for the one it builds,
  # prints the sample's table, on a PATH where the only smartctl is the one
  # that the command puts first. The second is ./check --all, which ./check
  # takes: its usage says so.
  quick=$(grep -lx 'cmake -B build -DBUILD_TESTING=OFF && cmake --build build && .*' \
    "$tmp"/blocks/*)
  if [ -z "$quick" ]; then
    fail "no quick start in README, a command that builds tolvane and runs it"
  else
    cmd=$(sed 's/^.* && //' "$quick" | sed "s|build/tolvane|$tolvane|")
    mkdir "$tmp/qs"
    for t in sh cat dirname; do
      ln -s "$(command -v "$t")" "$tmp/qs/$t"
    done
    (cd "$top" && PATH=$tmp/qs "$timeout" 20 sh -c "$cmd") >"$tmp/out" 2>&1
    tolvane - <"$ex/nvme0.txt" >"$tmp/want"
    same "$tmp/want" "$tmp/out" \
      "README's quick start, run as $cmd, does not print the sample's table"
  fi
  grep -qx './check --all' "$tmp"/blocks/* ||
    fail "no ./check --all in README's quick start"
  sh "$top/check" --bogus 2>"$tmp/err" >/dev/null
  grep -q -- '--all' "$tmp/err" ||
    fail "./check's usage does not take --all: $(cat "$tmp/err")"

  # Run the commands that show what they print, in README.md and in
  # examples/README.
  shows README "$tmp/blocks"
  blocks "$ex/README" "$tmp/exblocks"
  shows examples/README "$tmp/exblocks"
  [ "$shown" -gt 0 ] || fail "no command in examples/README shows what it prints"
  # examples/README's install line names every script that the install
  # puts among the examples.
  line=$(grep -h 'install -m 755 ' "$tmp"/exblocks/*)
  for s in $(sed -n '/^install(PROGRAMS examples\//,/)/p' "$top/CMakeLists.txt" |
    grep -o 'examples/[a-z-]*' | sed 's|examples/||'); do
    case " $line " in *" $s "*) ;; *) fail "examples/README's '$line' leaves out $s" ;; esac
  done

  # The ssh example, on a report made under another locale.
  cmd=$(sed -n 's/^    \(ssh .*\)$/\1/p' "$readme")
  if [ -z "$cmd" ]; then
    fail "no ssh example in README"
  else
    sshexample "$cmd" "README's $cmd"
  fi

  # The messages it cites, each made as the text tells, with DEVICE as the
  # device; and no other. README cites none today: a message it comes to
  # cite needs a row here, and a run that prints it.
  # message | smartctl's report, where not the sample | its status | command
  : >"$tmp/messages"
  grep -oE '`(tolvane|unscale|check-nvme|cron-tolvane): [^`]*`' "$readme" |
    tr -d '`' >"$tmp/cited"
  while IFS= read -r msg; do
    grep -qF -- "$msg|" "$tmp/messages" ||
      fail "README cites '$msg', which is no message made here"
  done <"$tmp/cited"
  while IFS='|' read -r msg rep st cmd; do
    grep -qxF -- "$msg" "$tmp/cited" || fail "README no longer cites '$msg'"
    dev=$(echo "$cmd" | awk '{ print $NF }')
    case $dev in /dev/*) ;; *) dev=/dev/nvme0 ;; esac
    if [ -n "$rep" ]; then
      STANDIN_REPORT=$rep STANDIN_EXIT=$st PATH=$bin:$PATH \
        "$timeout" 20 sh -c "$cmd" >"$tmp/out" 2>&1
    else
      "$timeout" 20 sh -c "$cmd" >"$tmp/out" 2>&1
    fi
    want=$(echo "$msg" | sed "s|DEVICE|$dev|")
    grep -qF -- "$want" "$tmp/out" ||
      fail "'$cmd' does not say '$want'; it printed: $(cat "$tmp/out")"
  done <"$tmp/messages"

  # The IDs and names of the ATA view that README cites are those that
  # tolvane gives the lines of a report that has them all.
  STANDIN_REPORT=$data/nvme-all-lines.txt PATH=$bin:$PATH \
    "$timeout" 20 tolvane --ata /dev/nvme0 | awk '{ print $1, $2 }' >"$tmp/ids"
  grep -o '`[0-9][0-9]* [A-Za-z][A-Za-z0-9_]*`' "$readme" | tr -d '`' \
    >"$tmp/cited"
  [ -s "$tmp/cited" ] || fail "no ID and name cited in README"
  inoutput "$tmp/cited" "$tmp/ids" \
    "README's IDs and names of the ATA view (tolvane --ata /dev/nvme0, on nvme-all-lines.txt)"

  # The awk lines it gives print a number each: the row they look for is
  # there, under the name they give.
  nawk=0
  for f in "$tmp"/blocks/*; do
    case $(cat "$f") in 'tolvane '*' | awk '*) ;; *) continue ;; esac
    [ "$(wc -l <"$f")" -eq 1 ] || continue
    cmd=$(cat "$f")
    "$timeout" 20 sh -c "$cmd" >"$tmp/out" 2>&1
    grep -qx '[0-9][0-9]*' "$tmp/out" && [ "$(wc -l <"$tmp/out")" -eq 1 ] ||
      fail "README's $cmd, on examples/nvme0.txt, printed '$(cat "$tmp/out")', not a number"
    nawk=$((nawk + 1))
  done
  [ "$nawk" -gt 0 ] || fail "no awk line in README"
}

"case_$name"
exit $failed
