#!/usr/bin/gawk -f
# The conversion that tolvane does, written as the awk script a user would
# otherwise keep: reads a smartctl -A report and prints its health section as
# the attribute table. Doubles carry the scaled value; the raw value is kept
# as a string of digits, since a double would round it past 2^53.
#
# usage: smartctl -A DEVICE | gawk -f tolvane.awk

BEGIN {
	kmax = "9223372036854775807"
	# The separators of digit groups in other locales than C.
	nseps = split("\\.| |'|\302\240|\342\200\257|\342\200\231|\331\254", seps, "|")
	print "ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED WHEN_FAILED RAW_VALUE"
}

# hexdec(h): the decimal digits of the hexadecimal h, by schoolbook
# multiplication on a string, capped at kmax.
function hexdec(h,    d, i, j, c, out) {
	d = "0"
	for (i = 1; i <= length(h); i++) {
		c = index("0123456789abcdef", tolower(substr(h, i, 1))) - 1
		out = ""
		for (j = length(d); j >= 1; j--) {
			c += substr(d, j, 1) * 16
			out = (c % 10) out
			c = int(c / 10)
		}
		for (; c > 0; c = int(c / 10))
			out = (c % 10) out
		d = out
		sub(/^0+/, "", d)
		if (d == "")
			d = "0"
		if (length(d) > 19 || (length(d) == 19 && d > kmax))
			return kmax
	}
	return d
}

# grouped(s): the digits of the number at the start of s where another
# locale grouped them, 1 to 3 digits, the first not 0, then groups of 3,
# each after one separator, the same throughout; "" where it did not.
function grouped(s,    k, d, rest) {
	# Most values hold no group: one pattern, compiled once, spares them
	# those made of each separator, which gawk compiles anew each time.
	if (s !~ /^[1-9][0-9]?[0-9]?(\.|[ ]|'|\302\240|\342\200\257|\342\200\231|\331\254)[0-9][0-9][0-9]/)
		return ""
	for (k = 1; k <= nseps; k++) {
		if (!match(s, "^[1-9][0-9]?[0-9]?(" seps[k] "[0-9][0-9][0-9])+"))
			continue
		d = substr(s, 1, RLENGTH)
		rest = substr(s, RLENGTH + 1)
		if (rest ~ /^[0-9]/ || rest ~ ("^" seps[k] "[0-9]"))
			return ""
		gsub(seps[k], "", d)
		return d
	}
	return ""
}

{
	if ((i = index($0, "\000")) > 0)
		$0 = substr($0, 1, i - 1)
	sub(/ +$/, "")
}

index($0, "SMART/Health Information") == 1 { insec = 1; next }

!insec { next }

$0 == "" { exit }

(c = index($0, ":")) > 0 {
	name = substr(substr($0, 1, c - 1), 1, 255)
	gsub(/[ .]/, "_", name)
	rest = substr($0, c + 1)
	sub(/^[ \t]+/, "", rest)
	if (substr(rest, 1, 2) == "0x") {
		match(substr(rest, 3), /^[0-9a-fA-F]+/)
		raw = RLENGTH > 0 ? hexdec(substr(rest, 3, RLENGTH)) : "0"
	} else {
		if ((raw = grouped(rest)) == "") {
			match(rest, /^[0-9,]+/)
			raw = RLENGTH > 0 ? substr(rest, 1, RLENGTH) : ""
			gsub(/,/, "", raw)
		}
		sub(/^0+/, "", raw)
		if (raw == "")
			raw = "0"
		else if (length(raw) > 19 || (length(raw) == 19 && raw > kmax))
			raw = kmax
	}
	v = raw + 0
	ex = 0
	while (v > 100) {
		v /= 10
		ex++
	}
	if (ex > 3)
		name = name "_(/1e" ex ")"
	else if (ex > 0)
		name = name "_(/" (10 ^ ex) ")"
	printf "%d %s 0x0 %.2f %d 0 - - - %s\n", ++nrows, name, v, int(v), raw
}
