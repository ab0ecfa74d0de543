#!/bin/sh
# Command-line tests: each runs the built tolvane against a stand-in smartctl
# put first on PATH, and checks its standard output, standard error and exit
# status exactly.
#
# usage: cli.sh TOLVANE NOARGV RANDREP PROCSTANDIN REFTABLE VERSION CASE
#
# The cases are the functions case_CASE of the topic files in tests/cli/,
# which CTest registers as cli.CASE (see clicases.cmake); this script
# sources the helpers and every topic file, then runs the one case.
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
. "$here/clilib.sh"
for f in "$here"/cli/*.sh; do
  . "$f"
done

# A case that runs inside another, as devns runs ns_NAME, is named as its
# function is.
case $name in
ns_*) fn=$name ;;
*) fn=case_$name ;;
esac
# A case that no topic file defines must fail, not pass having run nothing.
if ! command -v "$fn" >/dev/null; then
  echo "FAIL: $name: no function $fn in $here/cli/"
  exit 1
fi
"$fn"
memchecked
exit $failed
