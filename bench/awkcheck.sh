#!/bin/sh
# Checks that the awk conversion prints what tolvane prints: on a generated
# report of a few thousand lines, and on a small report of the edge cases.
#
# usage: awkcheck.sh TOLVANE GEN STANDIN AWKSCRIPT
set -u

tolvane=$1
gen=$2
standin=$3
script=$4

if ! command -v gawk >/dev/null 2>&1; then
  echo "awkcheck: gawk is missing (Debian package gawk)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cp "$standin" "$tmp/bin/smartctl"
PATH=$tmp/bin:$PATH
export PATH

failed=0

# same REPORT: tolvane and the awk script print the same on REPORT.
same() {
  BENCH_REPORT=$1 timeout 60 "$tolvane" /dev/nvme0 >"$tmp/want" ||
    { echo "FAIL: tolvane failed on $1"; failed=1; return; }
  timeout 60 gawk -f "$script" "$1" >"$tmp/got" ||
    { echo "FAIL: the awk script failed on $1"; failed=1; return; }
  if ! cmp -s "$tmp/want" "$tmp/got"; then
    echo "FAIL: the awk script differs from tolvane on $1 (tolvane, awk):"
    diff "$tmp/want" "$tmp/got" | head -20 | sed 's/^/  /'
    failed=1
  fi
}

"$gen" 5000 7 "$tmp/gen.txt" || exit 1
[ "$(wc -l <"$tmp/gen.txt")" -eq 5005 ] || { echo "FAIL: generated report has $(wc -l <"$tmp/gen.txt") lines"; exit 1; }
same "$tmp/gen.txt"

n300=$(printf '%300s' '' | tr ' ' n)
z120=$(printf '%120s' '' | tr ' ' 0)
printf '%s\n' 'x: 1' ' SMART/Health Information' \
  'SMART/Health Information (NVMe Log 0x02)' \
  'A: 0' 'no colon' '	' 'B.c d: 2:3' 'C:	,,1,2,3,' \
  'SMART/Health Information again' \
  'D: 9,223,372,036,854,775,807' 'E: 9223372036854775808' 'F: 99999999999999999999' \
  'G: 0x7fffffffffffffff' 'H: 0x8000000000000000' 'I: 0xAbC' 'J: 0x' 'K: 0X10' \
  'L: 9007199254740993' 'M: 100' 'N: 101' 'O: 1000' 'P: 10000' 'Q: 99995' \
  'R: -5' 'S: x' 'W: 1000001' "$n300: 2147483648 hours" "T: ${z120}12345678" \
  'U: 1 Celsius   ' 'V: 1234 ' 'X: 52.301.128' 'Y: 1 229 [629 Mo]' \
  "Y2: 1'229'000" "$(printf 'Y3: 12\342\200\257345\302\240678')" \
  'Y4: 9.999.999.999.999.999.999' 'Z: 1.234.5' 'Z2: 12.5' 'Z3: 0.123' \
  'Z4: 1.2345' '   ' 'after: 1' >"$tmp/edges.txt"
same "$tmp/edges.txt"
# The empty line must end the section in both, and something must have been
# converted: an awk script that printed only the header would pass above if
# tolvane did too.
[ "$(wc -l <"$tmp/got")" -eq 34 ] || { echo "FAIL: edges gave $(wc -l <"$tmp/got") lines, want 34"; failed=1; }

[ "$failed" -eq 0 ] && echo "awkcheck: the awk script agrees with tolvane"
exit $failed
