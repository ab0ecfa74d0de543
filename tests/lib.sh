# Shared by the command-line test scripts, which source it after setting
# tolvane (the program) and name (the case): the tree's folders, a temporary
# folder, removed at exit, with the stand-in smartctl first on PATH and a
# link to tolvane beside it, and the helpers that check.

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
ex=$top/examples
data=$here/data
case $tolvane in /*) ;; *) tolvane=$PWD/$tolvane ;; esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bin=$tmp/bin
mkdir "$bin"
cp "$here/standin/smartctl" "$bin/smartctl"
# A path without spaces: some consumers hand their command to the shell.
ln -s "$tolvane" "$bin/tolvane"
PATH=$bin:$PATH
export PATH

# Resolved now, for the cases that run with a PATH of their own.
timeout=$(command -v timeout)

failed=0
# printf, not echo: dash's echo would turn a \n that a message shows, as of
# a report's printf format, into the end of the line.
fail() {
  printf 'FAIL: %s: %s\n' "$name" "$*"
  failed=1
}

# unable REASON: the case cannot run on this machine, for REASON: it is
# skipped, but fails under CI, which must run every case.
unable() {
  if [ "${CI:-}" = true ]; then
    printf 'FAIL: %s: %s, and CI needs it\n' "$name" "$1"
    exit 1
  fi
  printf 'skipping: %s\n' "$1"
  exit 77
}

# report TEXT: the stand-in's report, from printf's format TEXT.
report() {
  # shellcheck disable=SC2059
  printf "$1" >"$tmp/report"
  STANDIN_REPORT=$tmp/report
  export STANDIN_REPORT
}

# same WANT GOT WHAT: fails with WHAT and the difference unless the files
# WANT and GOT hold the same bytes.
same() {
  if ! cmp -s "$1" "$2"; then
    fail "$3 (want, got):"
    diff "$1" "$2" | sed 's/^/  /'
  fi
}

# expect FILE TEXT WHAT: FILE holds the lines of TEXT, a printf format.
expect() {
  # shellcheck disable=SC2059
  printf "$2" >"$tmp/want"
  same "$tmp/want" "$1" "$3: $(basename "$1") differs"
}

# expect_status RC WHAT: the last run left exit status RC.
expect_status() {
  [ "$rc" -eq "$1" ] || fail "$2: exit status $rc, want $1"
}
