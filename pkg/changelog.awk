# Writes CHANGELOG.md as a Debian changelog: each "## VERSION - YYYY-MM-DD"
# section becomes an entry signed by the maintainer, its "- " items the
# entry's "* " items. The text above the first section is for readers of the
# Markdown and is left out. Lines are kept within 80 columns, as Debian asks.
#
# usage: awk -f changelog.awk name=PACKAGE maintainer='NAME <MAIL>' FILE

function fault(msg) {
  printf "changelog.awk: %s:%d: %s\n", FILENAME, FNR, msg >"/dev/stderr"
  failed = 1
  exit 1
}

# Debian wants each entry later than the one before it: entries of one day
# are a minute apart, from midnight, in the order they were made.
BEGIN {
  for (i = ARGC - 1; i > 0 && ARGV[i] ~ /=/; i--)
    ;
  while (i > 0 && (getline l <ARGV[i]) > 0)
    if (l ~ /^## /)
      ndays[dayof(l)]++
  close(ARGV[i])
}

function dayof(l, f) {
  split(l, f, " ")
  return f[4]
}

# The trailer's date, as RFC 2822 writes it, k minutes after midnight UTC;
# the weekday by Sakamoto's method, since awk has no calendar.
function date(ymd, k, p, y, m, d, w) {
  split(ymd, p, "-")
  y = p[1] + 0
  m = p[2] + 0
  d = p[3] + 0
  if (m < 1 || m > 12 || d < 1 || d > 31)
    fault("no such date: " ymd)
  w = y - (m < 3)
  w = (w + int(w / 4) - int(w / 100) + int(w / 400) + \
      substr("032503514624", m, 1) + d) % 7
  return sprintf("%s, %02d %s %d %02d:%02d:00 +0000",
      substr("SunMonTueWedThuFriSat", w * 3 + 1, 3), d,
      substr("JanFebMarAprMayJunJulAugSepOctNovDec", m * 3 - 2, 3), y,
      int(k / 60), k % 60)
}

function trailer() {
  printf "\n -- %s  %s\n", maintainer, when
}

# The entry's lines are indented by two more columns than the Markdown's, so
# a line that fitted there may not here. put prints LINE broken at its last
# blank within 80 columns; the words left over are kept in carry, to go on
# before the next line of the same item or paragraph. A word longer than a
# line stays whole.
function put(line, i) {
  carry = ""
  while (length(line) > 80) {
    for (i = 81; i > length(ind) + 1 && substr(line, i, 1) != " "; i--)
      ;
    if (i <= length(ind) + 1)
      break
    carry = substr(line, i + 1) (carry == "" ? "" : " " carry)
    line = substr(line, 1, i - 1)
    sub(/ +$/, "", line)
  }
  print line
}

# flush: the words left over at the end of an item or paragraph, on lines of
# their own.
function flush() {
  while (carry != "") {
    sub(/^ +/, "", carry)
    put(ind carry)
  }
}

/^## / {
  if ($0 !~ /^## [0-9][0-9A-Za-z.+~]* - [0-9]+-[0-9][0-9]-[0-9][0-9]$/)
    fault("not \"## VERSION - YYYY-MM-DD\": " $0)
  if (when != "") {
    flush()
    trailer()
    print ""
  }
  when = date($4, ndays[$4] - ++seen[$4])
  printf "%s (%s) unstable; urgency=medium\n\n", name, $2
  text = blank = 0
  ind = "  "
  next
}
when == "" { next }
/^[ \t]*$/ {
  flush()
  blank = 1
  ind = "  "
  next
}
{
  if (/^- /)
    flush()
  if (blank && text)
    print ""
  blank = 0
  text = 1
  if (sub(/^- /, "* "))
    ind = "    "
  line = $0
  if (carry != "") {
    sub(/^[ \t]+/, "", line)
    line = ind carry " " line
  } else
    line = "  " line
  put(line)
}
END {
  if (failed)
    exit 1
  if (when == "")
    fault("no \"## VERSION - YYYY-MM-DD\" section")
  flush()
  trailer()
}
