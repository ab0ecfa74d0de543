# smartctl as a process: one that cannot run, writes without end, lingers,
# warns or dies; signals passed on and ignored; what smartctl inherits; a
# broken or full output; and the descriptors and processes tolvane needs.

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
  ctx="a smartctl without the right to run"
  PATH=$bin run /dev/nvme0
  expect_out "$hdr\n"
  expect_err 'tolvane: cannot run smartctl: Permission denied\n'
  expect_rc 126
  printf 'not a program\n' >"$bin/smartctl"
  chmod 755 "$bin/smartctl"
  ctx="a smartctl that is no program"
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
  ctx="SIGPIPE as it came"
  STANDIN_MODE=forever STANDIN_REPORT=$data/nvme0-after-io.txt run /dev/nvme0
  expect_outfile "$data/nvme0-after-io.out"
  expect_rc 0
  # With SIGPIPE ignored, as some service managers start programs, the tool
  # must still die on the broken pipe.
  ctx="SIGPIPE ignored"
  (trap '' PIPE
   STANDIN_MODE=forever STANDIN_REPORT=$data/nvme0-after-io.txt run /dev/nvme0
   expect_outfile "$data/nvme0-after-io.out"
   expect_rc 0
   exit $failed) || failed=1
  ctx=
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
  ctx="the table to /dev/full"
  "$timeout" -k 5 20 "$tolvane" /dev/nvme0 >/dev/full 2>"$tmp/err"
  rc=$?
  expect_err 'tolvane: write error: No space left on device\n'
  expect_rc 1
  # A closed standard output is a write error too.
  ctx="the table to a closed standard output"
  "$timeout" -k 5 20 "$tolvane" /dev/nvme0 >&- 2>"$tmp/err"
  rc=$?
  expect_err 'tolvane: write error: Bad file descriptor\n'
  expect_rc 1
  # So is one for the usage or the version.
  for a in --help --version; do
    ctx="tolvane $a to /dev/full"
    "$timeout" -k 5 20 "$tolvane" $a >/dev/full 2>"$tmp/err"
    rc=$?
    expect_err 'tolvane: write error: No space left on device\n'
    expect_rc 1
  done
  # A write that fails in the middle of the table ends the run at once,
  # though smartctl has more to say and says it slowly.
  report "${mk}A: 1\n"
  ctx="the table to a reader of one line"
  start=$(date +%s)
  { STANDIN_MODE=trickle "$timeout" -k 5 20 env --ignore-signal=PIPE \
      "$tolvane" /dev/nvme0 2>"$tmp/err"
    echo $? >"$tmp/rc"; } | head -n 1 >"$tmp/out"
  rc=$(cat "$tmp/rc")
  expect_out "$hdr\n"
  expect_err 'tolvane: write error: Broken pipe\n'
  expect_rc 1
  [ $(($(date +%s) - start)) -le 3 ] ||
    fail "a broken output took $(($(date +%s) - start)) s to end the run"
  ctx=
}

# A smartctl that dies of a signal before its section has ended cut the
# report short: the rows read so far go out, then the failure is told.
case_killed() {
  ulimit -c 0
  report "${mk}A: 1\nB: 2\n"
  for s in KILL:9 SEGV:11 TERM:15 ABRT:6; do
    ctx="smartctl killed by SIG${s%:*} within the section"
    STANDIN_MODE=die STANDIN_SIG=${s%:*} run /dev/nvme0
    expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n2 B 0x0 2.00 2 0 - - - 2\n"
    expect_err "tolvane: smartctl: killed by signal ${s#*:}\n"
    expect_rc 1
  done
  # A report without a section at all is cut short too.
  report 'smartctl 7.3\n'
  ctx="smartctl killed by SIGKILL before any section"
  STANDIN_MODE=die STANDIN_SIG=KILL run /dev/nvme0
  expect_out "$hdr\n"
  expect_err 'tolvane: smartctl: killed by signal 9\n'
  expect_rc 1
  # With SIGCHLD ignored by whoever started tolvane, the death still shows.
  report "${mk}A: 1\n"
  ctx="smartctl killed by SIGKILL, SIGCHLD ignored"
  STANDIN_MODE=die STANDIN_SIG=KILL "$timeout" -k 5 20 env --ignore-signal=CHLD \
    "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err 'tolvane: smartctl: killed by signal 9\n'
  expect_rc 1
  # Once the section has ended at its empty line, the table is whole,
  # whatever becomes of smartctl; so is it when smartctl dies of the pipe.
  report "${mk}A: 1\n\nB: 2\n"
  ctx="smartctl killed by SIGKILL after the section"
  STANDIN_MODE=die STANDIN_SIG=KILL run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  expect_rc 0
  report "${mk}A: 1\n"
  ctx="smartctl killed by SIGPIPE"
  STANDIN_MODE=die STANDIN_SIG=PIPE run /dev/nvme0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  expect_rc 0
  # The ATA view's status is then smartctl's, as though it had ended well.
  for s in KILL PIPE; do
    report "${mk}A: 1\n\nB: 2\n"
    [ $s = PIPE ] && report "${mk}A: 1\n"
    ctx="smartctl killed by SIG$s, ATA view"
    STANDIN_MODE=die STANDIN_SIG=$s run --ata /dev/nvme0
    expect_err ''
    expect_rc 0
  done
  ctx=
}

# A signal that stops tolvane stops smartctl too, and then tolvane dies of
# it; one that was ignored at the start stays ignored.
case_signals() {
  tolvane=$bare
  ulimit -c 0
  for s in TERM:15 HUP:1 INT:2 QUIT:3 USR1:10 USR2:12 ALRM:14; do
    # A shell starts background jobs with SIGINT ignored; env undoes it.
    ctx="SIG${s%:*} to tolvane"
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
    ctx="SIG$first, then SIG$second, to tolvane; smartctl deaf to SIG$first"
    started deaf --default-signal="$first" --default-signal="$second"
    kill -s "$first" "$tpid"
    sleep 0.3
    kill -0 "$tpid" 2>/dev/null || fail "$ctx: tolvane did not wait for smartctl"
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
  ctx="SIGTERM and SIGINT together to a stopped tolvane; smartctl deaf to SIGINT"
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
  ctx="SIGTERM to tolvane after the section"
  started hang --default-signal=TERM
  startend=
  kill -s TERM "$tpid"
  ended "$tpid" 5
  expect_rc 143
  gone "$spid"
  # tolvane waits for smartctl to end, however long it takes to.
  rm -f "$log/done"
  ctx="SIGTERM to tolvane, smartctl slow to stop"
  started slowstop --default-signal=TERM
  kill -s TERM "$tpid"
  ended "$tpid" 5
  expect_rc 143
  [ -e "$log/done" ] || fail "$ctx: tolvane ended before smartctl did"
  for s in TERM USR1; do
    ctx="SIG$s to tolvane, which started with it ignored"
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
  ctx=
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
    state=open
    [ -z "$end" ] || state=ended
    ctx="tolvane${opt:+ $opt}, the section $state, a reader that does '$reader'"
    # shellcheck disable=SC2086
    { STANDIN_DELAY=0.5 STANDIN_MODE=hang "$timeout" -k 5 20 "$tolvane" $opt \
        /dev/nvme0 2>"$tmp/err"
      echo $? >"$tmp/rc"; } | sh -c "$reader"
    rc=$(cat "$tmp/rc")
    expect_rc 141
    expect_err ''
    [ -s "$log/spid" ] || fail "$ctx: smartctl never ran"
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
    { STANDIN_DELAY=0.5 STANDIN_MODE=hang "$timeout" -k 5 20 \
        env --$how-signal=PIPE "$tolvane" --ata /dev/nvme0 2>"$tmp/err"
      echo $? >"$tmp/rc"; } | true
    rc=$(cat "$tmp/rc")
    ctx="SIGPIPE ${how}ed"
    expect_err 'tolvane: write error: Broken pipe\n'
    expect_rc 1
    gone "$(cat "$log/spid")"
  done
  ctx=
}

# A smartctl that writes more than a pipe holds after the signal cannot
# hold tolvane: the pipe is closed before the wait, and timeout(1), as the
# manual page advises, ends it.
case_flood() {
  tolvane=$bare
  for s in TERM:15 INT:2; do
    ctx="SIG${s%:*} to tolvane"
    started flood --default-signal="${s%:*}"
    kill -s "${s%:*}" "$tpid"
    ended "$tpid" 1
    expect_rc $((128 + ${s#*:}))
    gone "$spid"
  done
  rm -f "$log/pid"
  report "${mk}A: 1\n"
  ctx="tolvane under timeout 2"
  start=$(date +%s)
  STANDIN_MODE=flood "$timeout" -k 5 2 "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err" &
  ended $! 4
  expect_rc 124
  [ $(($(date +%s) - start)) -le 3 ] || fail "timeout 2 took $(($(date +%s) - start)) s"
  ctx=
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
  "$timeout" -k 5 5 "$tolvane" /dev/nvme0 <&- 2>&- >"$tmp/out"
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
  STANDIN_MODE=write "$timeout" -k 5 5 env --block-signal=PIPE "$tolvane" /dev/nvme0 \
    >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_rc 0
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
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
    ctx="${closed:+descriptors $closed closed, }a limit of $lim descriptors"
    "$timeout" -k 5 20 sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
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
  ctx=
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
  "$timeout" -k 5 20 "$@" prlimit --nproc=1 /proc/self/fd/9 /dev/nvme0 \
    9<"$tolvane" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n"
  expect_err 'tolvane: fork: Resource temporarily unavailable\n'
  expect_rc 1
}
