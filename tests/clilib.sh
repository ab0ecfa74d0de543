# Shared by the command-line cases, which tests/cli.sh sources after
# tests/lib.sh: the log of the stand-in's runs, tolvane run under memcheck
# where asked, and the runs and checks that the cases of every topic use.
# It is a file apart from lib.sh because examples.sh and consumers.sh
# source lib.sh too: examples.sh has a run of its own, consumers.sh makes
# its own log folder, and neither must run tolvane under valgrind or hand
# the stand-in a log it did not ask for.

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

# memchecked: fails the case for what memcheck found in any of its runs.
memchecked() {
  [ -n "$memlog" ] || return 0
  for f in "$memlog"/*; do
    [ -s "$f" ] || continue
    fail "memcheck found errors:"
    sed 's/^/  /' "$f"
  done
}

# lingering: fails the case for each process that it started and left
# running, and ends it: every stand-in must end what it starts. They are the
# processes that carry the case's STANDIN_LOG, whoever their parent is now;
# one that is ending is given 5 s to.
lingering() {
  i=0
  # grep fails for a process that ends as it reads: its output counts. It
  # is not the last command, or the shell that lists /proc would become
  # grep, with STANDIN_LOG, and find itself.
  while left=$(grep -lzxF "STANDIN_LOG=$log" /proc/[0-9]*/environ 2>/dev/null
    :)
    [ -n "$left" ] && [ $i -lt 50 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  for f in $left; do
    pid=${f#/proc/}
    pid=${pid%/environ}
    fail "left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    kill -s KILL "$pid" 2>/dev/null
  done
}

hdr='ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED WHEN_FAILED RAW_VALUE'
usage='usage: tolvane [--ata] [-aAcHi] [-d TYPE] [-l TYPE] [-n MODE] [-v ID,FORMAT]\n               [-F TYPE] [-T TYPE] DEVICE\n       tolvane [--ata] -\n'
mk='SMART/Health Information (NVMe Log 0x02)\n'
knodrive='not a drive: tolvane reads block devices and NVMe, SCSI generic and bsg nodes under /dev'

# run ARG...: runs tolvane, bounded in time, keeping what it printed. As
# with every bound of the cases, KILL follows TERM 5 s later, so that a run
# that blocks TERM still ends.
run() {
  "$timeout" -k 5 20 "$tolvane" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
}

# The run that the checks below hold, where a case makes many: its input,
# its view and how it ran. Every failure of the checks, and of started, gone
# and ended, begins with it.
ctx=

# expect_out TEXT: standard output is the lines of TEXT, each ending in a
# newline; TEXT is a printf format.
expect_out() {
  # shellcheck disable=SC2059
  printf "$1" >"$tmp/want"
  same "$tmp/want" "$tmp/out" "${ctx:+$ctx: }standard output differs"
}

# expect_outfile FILE: standard output holds the bytes of FILE.
expect_outfile() {
  same "$1" "$tmp/out" "${ctx:+$ctx: }standard output differs from $1"
}

# expect_err TEXT: standard error is TEXT, a printf format.
expect_err() {
  # shellcheck disable=SC2059
  printf "$1" >"$tmp/wanterr"
  same "$tmp/wanterr" "$tmp/err" "${ctx:+$ctx: }standard error differs"
}

# expect_rc RC: the last run left exit status RC.
expect_rc() {
  [ "$rc" -eq "$1" ] || fail "${ctx:+$ctx: }exit status $rc, want $1"
}

# expect_args ARG...: smartctl was last run with the arguments ARG... alone.
expect_args() {
  printf '%s\n' "$@" >"$tmp/wantargs"
  same "$tmp/wantargs" "$log/args" "${ctx:+$ctx: }smartctl's arguments differ"
  [ "$(cat "$log/argc")" = "$#" ] ||
    fail "${ctx:+$ctx: }smartctl got $(cat "$log/argc") arguments, want $#"
}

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
  ctx=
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
      fail "${ctx:+$ctx: }smartctl or the row did not show within 20 s"
      break
    fi
    sleep 0.1
  done
  spid=$(cat "$log/pid" 2>/dev/null)
  # The row went out while smartctl was still at work.
  printf '%s\n1 A 0x0 1.00 1 0 - - - 1\n' "$hdr" >"$tmp/want"
  same "$tmp/want" "$tmp/out" "${ctx:+$ctx: }the row was held back"
}

# gone PID: PID ended, or fails.
gone() {
  if kill -0 "$1" 2>/dev/null; then
    fail "${ctx:+$ctx: }smartctl ($1) is still running"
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
    fail "${ctx:+$ctx: }still running after $2 s"
    kill -s KILL "$1"
  fi
  wait "$1"
  rc=$?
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
