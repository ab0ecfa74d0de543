# Sizes and memory: long lines and large numbers, and memory that stays
# bounded however long a line or a message, from smartctl or on standard
# input.

case_longlines() {
  for len in 998 999 1000 70000; do
    pad=$((len - 9))
    { printf "$mk"
      printf 'Long:%*s1234\n' "$pad" ''
      printf 'Next: 5\n'; } >"$tmp/report"
    ctx="a line of $len bytes, default view"
    [ "$(head -2 "$tmp/report" | tail -1 | wc -c)" -eq $((len + 1)) ] || fail "$ctx: bad fixture"
    STANDIN_REPORT=$tmp/report run /dev/nvme0
    expect_out "$hdr\n1 Long_(/100) 0x0 12.34 12 0 - - - 1234\n2 Next 0x0 5.00 5 0 - - - 5\n"
  done
  ctx="a name of 300 bytes, default view"
  n300=$(printf '%300s' '' | tr ' ' n)
  n255=$(printf '%255s' '' | tr ' ' n)
  report "${mk}${n300}: 2147483648 hours\n"
  run /dev/nvme0
  expect_out "$hdr\n1 ${n255}_(/1e8) 0x0 21.47 21 0 - - - 2147483648\n"
  ctx=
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

# needtime: the cases that measure peak memory run the bare binary under
# GNU time; without it they skip, or fail under CI.
needtime() {
  tolvane=$bare
  gnutime=/usr/bin/time
  [ -x "$gnutime" ] || unable "no $gnutime (package time)"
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
    ctx="a gigabyte of lines '$msg', tolvane $*"
    STANDIN_MODE=repeat STANDIN_FILL=$msg STANDIN_BYTES=1000000000 \
      STANDIN_EXIT=2 "$timeout" -k 5 240 "$gnutime" -f '%x %M' -o "$tmp/peak" \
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
  ctx=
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
    ctx="the report '$rep' with a line of $bytes bytes of '$fill', then '$tail'"
    STANDIN_MODE=fill STANDIN_FILL=$fill STANDIN_BYTES=$bytes STANDIN_TAIL=$tail \
      "$timeout" -k 5 240 "$gnutime" -f %M -o "$tmp/peak" "$tolvane" /dev/nvme0 \
      >"$tmp/out" 2>"$tmp/err"
    rc=$?
    expect_out "$hdr\n$want"
    expect_rc 0
    peak=$(tail -n 1 "$tmp/peak")
    # Sanitizers keep shadow memory of their own.
    if [ -z "${ASAN_OPTIONS:-}" ] && [ "$peak" -gt 4096 ]; then
      fail "$ctx: peak memory $peak KiB"
    fi
  done <<EOF
x: 1\n|n|1000000000|\n${mk}A: 5\n|1 A 0x0 5.00 5 0 - - - 5\n
${mk}|n|1000000000|: 5\nB: 6\n|1 ${n255} 0x0 5.00 5 0 - - - 5\n2 B 0x0 6.00 6 0 - - - 6\n
${mk}A:|\t|1000000000|0x2a\n|1 A 0x0 42.00 42 0 - - - 42\n
${mk}A: |0|5000000000|42\nB: 1\n|1 A 0x0 42.00 42 0 - - - 42\n2 B 0x0 1.00 1 0 - - - 1\n
${mk}A: 1\n| |1000000000|\nB: 2\n|1 A 0x0 1.00 1 0 - - - 1\n
EOF
  ctx=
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
    fail "${ctx:+$ctx: }peak memory ${last} KiB"
  fi
  [ "${last:-1}" -eq "${first:-0}" ] ||
    fail "${ctx:+$ctx: }memory grew from ${first} KiB to ${last} KiB while the line streamed"
}

# A line without end: tolvane reads on, its memory flat.
case_endless() {
  tolvane=$bare
  report "${mk}A: 1\nB: "
  ctx="a line without end, default view, through smartctl"
  STANDIN_MODE=fill STANDIN_FILL=0 "$tolvane" /dev/nvme0 >"$tmp/out" 2>"$tmp/err" &
  flat $!
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  ctx=
}

# Standard input is read in the same bounded memory: a 5 GB line, and one
# without end.
case_stdinhuge() {
  needtime
  report "${mk}A: "
  ctx="a line of 5 GB, default view, on standard input"
  STANDIN_MODE=fill STANDIN_FILL=0 STANDIN_BYTES=5000000000 \
    STANDIN_TAIL='42\nB: 1\n' smartctl |
    "$timeout" -k 5 240 "$gnutime" -f %M -o "$tmp/peak" "$tolvane" - \
      >"$tmp/out" 2>"$tmp/err"
  expect_out "$hdr\n1 A 0x0 42.00 42 0 - - - 42\n2 B 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  peak=$(tail -n 1 "$tmp/peak")
  if [ -z "${ASAN_OPTIONS:-}" ] && [ "$peak" -gt 4096 ]; then
    fail "$ctx: peak memory $peak KiB"
  fi
  ctx="a line without end, ATA view, on standard input"
  mkfifo "$tmp/fifo"
  STANDIN_MODE=fill STANDIN_FILL=0 smartctl >"$tmp/fifo" &
  "$tolvane" --ata - <"$tmp/fifo" >"$tmp/out" 2>"$tmp/err" &
  flat $!
  wait
  ctx=
}
