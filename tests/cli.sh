#!/bin/sh
# Command-line tests: each runs the built tolvane against a stand-in smartctl
# put first on PATH, and checks its standard output, standard error and exit
# status exactly.
#
# usage: cli.sh [-t SECONDS] [-d DIR] TOLVANE NOARGV RANDREP PROCSTANDIN
#               REFTABLE VERSION CASE
#
# The cases are the functions case_CASE of the topic files in tests/cli/, or
# in DIR with -d; CTest registers each as cli.CASE (see clicases.cmake).
# This script sources the helpers and every topic file, then runs the one
# case.
#
# With -t the case runs under timeout -k: its whole process group gets TERM
# after SECONDS, and KILL 5 s later, and then whatever else it started, so
# that a case ends whatever it blocks or waits for; the case then fails,
# and says so. A case fails too for any process it leaves running.
#
# With TOLVANE_MEMCHECK set to valgrind's path, every run of tolvane is made
# under valgrind's memcheck, and a memory error or leak fails the case.
set -u

topics=
limit=
while getopts d:t: o; do
  case $o in
  d) topics=$OPTARG ;;
  t) limit=$OPTARG ;;
  *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
tolvane=$1
noargv=$2
randrep=$3
procstandin=$4
reftable=$5
version=$6
name=$7

if [ -n "$limit" ]; then
  [ -z "$topics" ] || set -- -d "$topics" "$@"
  # All that the case starts carries the mark, whatever its group or parent
  # becomes.
  TOLVANE_BOUND=$$
  export TOLVANE_BOUND
  timeout -k 5 "$limit" sh "$0" "$@"
  rc=$?
  if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
    echo "FAIL: $name: still running after $limit s, and ended"
    # A run under a timeout of its own sits in a group of its own, which the
    # bound's signals do not reach. grep is not the last command, or the
    # shell that lists /proc would become grep, with the mark.
    for f in $(grep -lzxF "TOLVANE_BOUND=$$" /proc/[0-9]*/environ 2>/dev/null
      :); do
      pid=${f#/proc/}
      kill -s KILL "${pid%/environ}" 2>/dev/null
    done
  fi
  exit $rc
fi

. "$(dirname "$0")/lib.sh"
. "$here/clilib.sh"
# Absolute, for the cases that run this script again from elsewhere.
dir=${topics:-$here/cli}
topics=$(cd "$dir" && pwd) || {
  echo "FAIL: $name: no folder $dir"
  exit 1
}
for f in "$topics"/*.sh; do
  . "$f"
done
# The bound's TERM ends the case by exit, so that lib.sh's trap still
# removes the temporary folder; a case that ignores TERM meets KILL.
trap 'exit 143' TERM

# A case that runs inside another, as devns runs ns_NAME, is named as its
# function is.
case $name in
ns_*) fn=$name ;;
*) fn=case_$name ;;
esac
# A case that no topic file defines must fail, not pass having run nothing.
if ! command -v "$fn" >/dev/null; then
  echo "FAIL: $name: no function $fn in $topics"
  exit 1
fi
"$fn"
lingering
memchecked
exit $failed
