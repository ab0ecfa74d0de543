#!/bin/sh
# Tests of the command-line tests' own tools, not of tolvane: cli.sh, which
# runs a case within its bound, and clicases.cmake, by whose rule CTest
# finds the cases. Each runs them on topic files of its own making.
#
# usage: cliharness.sh CMAKE TOLVANE CASE
set -u

cmake=$1
tolvane=$2
name=$3

. "$(dirname "$0")/lib.sh"
topics=$tmp/topics
mkdir "$topics"

# runner CASE OPTION...: runs cli.sh with OPTION... on the case CASE of the
# topic files here, bounded in time, keeping what it printed. The cases here
# run no program, so only tolvane's path is real.
runner() {
  c=$1
  shift
  TMPDIR=$tmp "$timeout" -k 5 30 sh "$here/cli.sh" "$@" -d "$topics" "$tolvane" \
    none none none none 0 "$c" >"$tmp/out" 2>"$tmp/err"
  rc=$?
}

# alive PID: PID runs, and is no zombie that waits to be reaped.
alive() {
  st=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$st" ] && [ "${st%% *}" != Z ]
}

# A case is ended at its bound, whatever it blocks, with all that it
# started, and fails saying so; one that ends within its bound keeps its own
# status.
case_bound() {
  cat >"$topics/bound.sh" <<'EOF'
# Ignores TERM, as do the sleeps it starts, and would wait for them; one
# sleeps under a timeout of its own, in a group of its own.
case_deaf() {
  trap '' TERM
  sleep 300 &
  echo $! >>"$HARNESS/pids"
  timeout 300 sleep 300 &
  echo $! >>"$HARNESS/pids"
  echo $$ >>"$HARNESS/pids"
  sleep 300
}

# Takes TERM as it comes.
case_slow() {
  echo "$tmp" >"$HARNESS/tmp"
  sleep 300
}

case_quick() {
  fail "quick failed"
}

case_skips() {
  unable "no such tool"
}
EOF
  start=$(date +%s)
  HARNESS=$tmp runner deaf -t 1
  took=$(($(date +%s) - start))
  expect_status 137 "a case that ignores TERM"
  expect "$tmp/out" 'FAIL: deaf: still running after 1 s, and ended\n' \
    "a case that ignores TERM"
  # TERM after 1 s, KILL 5 s later.
  [ "$took" -le 9 ] || fail "a case that ignores TERM ended after $took s"
  [ "$(wc -l <"$tmp/pids")" -eq 3 ] || fail "the case did not start"
  while read -r pid; do
    if alive "$pid"; then
      fail "$pid outlived its case's bound"
      kill -s KILL "$pid"
    fi
  done <"$tmp/pids"
  # Nor does the sleep that the timeout started, whose pid the case never
  # knew: nothing that carries the case's HARNESS does. grep is not the last
  # command, or the shell that lists /proc would become grep, and find
  # itself.
  for f in $(grep -lzxF "HARNESS=$tmp" /proc/[0-9]*/environ 2>/dev/null; :); do
    pid=${f#/proc/}
    pid=${pid%/environ}
    fail "$pid outlived its case's bound: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
    kill -s KILL "$pid"
  done
  start=$(date +%s)
  HARNESS=$tmp runner slow -t 1
  took=$(($(date +%s) - start))
  expect_status 124 "a case that takes TERM"
  expect "$tmp/out" 'FAIL: slow: still running after 1 s, and ended\n' \
    "a case that takes TERM"
  [ "$took" -le 4 ] || fail "a case that takes TERM ended after $took s"
  [ ! -e "$(cat "$tmp/tmp")" ] || fail "a case ended by TERM left its folder"
  # the case | its status | what it printed
  while IFS='|' read -r c st out; do
    CI= runner "$c" -t 20
    expect_status "$st" "case $c"
    expect "$tmp/out" "$out" "case $c"
  done <<EOF
quick|1|FAIL: quick: quick failed\n
skips|77|skipping: no such tool\n
EOF
}

# The cases are the functions case_NAME of the topic files, whatever their
# number and file; a function of another prefix runs only when named whole,
# as a case runs it inside itself. A line that begins with case_ and defines
# no case, or a case defined twice, stops the configuration.
case_found() {
  cat >"$topics/a.sh" <<'EOF'
case_alpha() {
  fail "alpha ran"
}

# Run only inside a case.
ns_beta() {
  fail "beta ran"
}
EOF
  cat >"$topics/b.sh" <<'EOF'
case_gamma2() { :; }
EOF
  "$cmake" -DTOPICS="$topics" -P "$here/clicases.cmake" >"$tmp/names" \
    2>"$tmp/err"
  rc=$?
  expect_status 0 "clicases.cmake on a.sh and b.sh"
  expect "$tmp/names" 'alpha\ngamma2\n' "clicases.cmake on a.sh and b.sh"
  # the case | its status | what it printed
  while IFS='|' read -r c st out; do
    runner "$c"
    expect_status "$st" "case $c"
    expect "$tmp/out" "$out" "case $c"
  done <<EOF
alpha|1|FAIL: alpha: alpha ran\n
gamma2|0|
ns_beta|1|FAIL: ns_beta: beta ran\n
beta|1|FAIL: beta: no function case_beta in $topics\n
EOF
  # Each line alone in a third file.
  while IFS= read -r line; do
    printf '%s\n' "$line" >"$topics/c.sh"
    "$cmake" -DTOPICS="$topics" -P "$here/clicases.cmake" >"$tmp/names" \
      2>"$tmp/err"
    rc=$?
    expect_status 1 "clicases.cmake on '$line'"
    grep -q 'c\.sh' "$tmp/err" || fail "'$line': no file named in: $(cat "$tmp/err")"
  done <<'EOF'
case_Upper() {
case_two_words() {
case_spaced () {
  case_indented() {
case_
case_alpha() {
EOF
}

if ! command -v "case_$name" >/dev/null; then
  echo "FAIL: $name: no such case"
  exit 1
fi
"case_$name"
exit $failed
