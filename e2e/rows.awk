# The attribute table that the conversion rules give for a smartctl report,
# worked out here apart from the program's code so that the two can be held
# against each other. It reads the forms real reports hold: decimal numbers
# with digit groups, and 0x numbers.
BEGIN {
  print "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED WHEN_FAILED RAW_VALUE"
}
/^SMART\/Health Information/ { insec = 1; next }
!insec { next }
{ sub(/ +$/, "") }
$0 == "" { exit }
{
  c = index($0, ":")
  if (c == 0)
    next
  name = substr(substr($0, 1, c - 1), 1, 255)
  gsub(/[ .]/, "_", name)
  rest = substr($0, c + 1)
  sub(/^[ \t]+/, "", rest)
  raw = 0
  if (rest ~ /^0x[0-9a-fA-F]/) {
    match(rest, /^0x[0-9a-fA-F]+/)
    for (i = 3; i <= RLENGTH; i++)
      raw = raw * 16 + index("0123456789abcdef", tolower(substr(rest, i, 1))) - 1
  } else if (match(rest, /^[0-9][0-9,]*/)) {
    digits = substr(rest, 1, RLENGTH)
    gsub(/,/, "", digits)
    raw = digits + 0
  }
  v = raw
  div = 1
  ex = 0
  while (v > 100) {
    v /= 10
    div *= 10
    ex++
  }
  scale = ex == 0 ? "" : ex <= 3 ? "_(/" div ")" : "_(/1e" ex ")"
  printf "%d %s%s 0x0 %.2f %d 0 - - - %d\n", ++n, name, scale, v, int(v), raw
}
