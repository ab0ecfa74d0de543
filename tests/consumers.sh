#!/bin/sh
# Tests of the ATA view with the monitoring plugins that read smartctl's
# table, from Debian's munin-plugins-core: smart_, run as munin-node would,
# with the settings that examples/munin-tolvane.conf gives it, on the built
# tolvane and a stand-in smartctl, and checked for what it reports; smart_
# once through munin itself, munin-node, munin-update and munin-limits, for
# the alarms a failing drive raises; and hddtemp_smartctl, which the example
# leaves on smartctl, for the reasons it gives.
#
# usage: consumers.sh TOLVANE CASE
#
# Exits 77 when the plugins, munin, or the private namespaces that they need
# are not to be had; with CI=true it fails instead.
set -u

tolvane=$1
name=$2

. "$(dirname "$0")/lib.sh"
plugins=/usr/share/munin/plugins
conf=$ex/munin-tolvane.conf
mkdir "$tmp/plugins" "$tmp/state" "$tmp/log" "$tmp/keep"
log=$tmp/log
unshare=$(command -v unshare)
STANDIN_REPORT=$ex/nvme0.txt
export STANDIN_REPORT

skip() {
  if [ "${CI:-}" = true ]; then
    echo "consumers: $1: missing, and CI needs it" >&2
    exit 1
  fi
  echo "consumers: skipping: missing $1" >&2
  exit 77
}

# settings SECTION: the env. lines of SECTION in the example configuration
# as NAME=VALUE lines, the installed tolvane's path made the built one's.
settings() {
  awk -v s="[$1]" -v t="$bin/tolvane" '
    /^\[/ { on = ($0 == s); next }
    on && /^env\./ {
      k = substr($1, 5)
      v = $0
      sub(/^[^ \t]+[ \t]+/, "", v)
      if (v == "/usr/bin/tolvane") v = t
      print k "=" v
    }' "$conf"
}

# munin-node starts a plugin with LC_ALL and LANG of C, a PATH of its own
# (here with the stand-in first), and its folders in MUNIN_LIBDIR and
# MUNIN_PLUGSTATE; these plugins read nothing else of its making.
mpath=$bin:/usr/sbin:/usr/bin:/sbin:/bin

# plugin ENV NAME [ARG]: runs the plugin linked as NAME, with ARG if given,
# in that environment alone, with the NAME=VALUE lines of the file ENV
# added, as munin-node adds the settings; smart_ in a mount namespace of its
# own. The stand-in gets the STANDIN_ settings of the caller's. Keeps what
# it printed.
plugin() {
  set -- "$1" "$tmp/plugins/$2" ${3+"$3"}
  case $2 in
  */smart_*)
    # shellcheck disable=SC2086
    set -- "$1" "$unshare" --mount --propagation private $nsuser \
      /bin/sh "$tmp/devns" "$tmp/keep" "${2##*/smart_}" "$2" ${3+"$3"}
    ;;
  esac
  "$timeout" -k 5 20 env -i PATH="$mpath" LC_ALL=C LANG=C \
    MUNIN_LIBDIR=/usr/share/munin MUNIN_PLUGSTATE="$tmp/state" \
    STANDIN_REPORT="$STANDIN_REPORT" STANDIN_LOG="$log" \
    STANDIN_EXIT="${STANDIN_EXIT:-0}" STANDIN_MODE="${STANDIN_MODE:-}" \
    STANDIN_WHEN="${STANDIN_WHEN:-}" STANDIN_ELSE="${STANDIN_ELSE:-}" \
    STANDIN_VERSION="${STANDIN_VERSION:-}" \
    /bin/sh -c 'while IFS= read -r kv; do export "$kv"; done <"$1"
      shift
      exec "$@"' sh "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
}


# smart_ insists that the drive's node is in /dev (or /dev/disk/by-id), and
# tolvane that it is a drive's. It gets one, a block device, in a /dev of its
# own on a tmpfs in a private mount namespace, with the nodes that its tools
# open; the stand-in never opens the drive. The real nodes are carried
# across one by one on files in $tmp/keep, never by binding the folder, so
# that no removal of $tmp can reach them. The root of a user namespace may
# make no node: it binds one of the host's block devices instead.
cat >"$tmp/devns" <<'EOT'
set -e
keep=$1 drive=$2
shift 2
for n in null zero full random urandom tty; do
  [ -e "/dev/$n" ] || continue
  : >"$keep/$n"
  mount --bind "/dev/$n" "$keep/$n"
done
blk=
for b in /dev/*; do
  [ -b "$b" ] && [ ! -L "$b" ] && blk=$b && break
done
[ -z "$blk" ] || { : >"$keep/.blk"; mount --bind "$blk" "$keep/.blk"; }
mount -t tmpfs -o mode=755 tolvane /dev
for n in "$keep"/*; do
  : >"/dev/${n##*/}"
  mount --bind "$n" "/dev/${n##*/}"
done
if ! mknod "/dev/$drive" b 259 0 2>/dev/null; then
  : >"/dev/$drive"
  mount --bind "$keep/.blk" "/dev/$drive"
fi
exec "$@"
EOT

# needsmart: smart_, its python3, and a namespace to run it in, as root or as
# the root of a user namespace, whose option is left in nsuser.
needsmart() {
  [ -x "$plugins/smart_" ] ||
    skip "munin's smart_ plugin (Debian package munin-plugins-core)"
  [ -x /usr/bin/python3 ] || skip "python3, for smart_ (Debian package python3)"
  [ -n "$unshare" ] || skip "unshare (Debian package util-linux)"
  for nsuser in '' --map-root-user; do
    # shellcheck disable=SC2086
    if "$timeout" -k 5 20 "$unshare" --mount --propagation private $nsuser \
      /bin/sh "$tmp/devns" "$tmp/keep" nvme0 test -b /dev/nvme0 2>"$tmp/err"; then
      ln -s "$plugins/smart_" "$tmp/plugins/smart_nvme0"
      ln -s "$plugins/smart_" "$tmp/plugins/smart_sdb"
      ln -s "$plugins/smart_" "$tmp/plugins/smart_sda"
      return
    fi
  done
  skip "a private mount namespace for smart_'s /dev/nvme0 ($(tail -n 1 "$tmp/err"))"
}

needhddtemp() {
  [ -x "$plugins/hddtemp_smartctl" ] ||
    skip "munin's hddtemp_smartctl plugin (Debian package munin-plugins-core)"
  /usr/bin/perl -I/usr/share/munin -MMunin::Plugin -e 1 2>/dev/null ||
    skip "Munin::Plugin, for hddtemp_smartctl (Debian package munin-common)"
  ln -s "$plugins/hddtemp_smartctl" "$tmp/plugins/hddtemp_smartctl"
}

# fields: the fields that smart_ should make of tolvane's ATA table of the
# stand-in's report, read apart from the plugin by the layout's columns (the
# name in 5 to 27, VALUE in 38 to 40), and tolvane's exit status, which
# smart_ takes for smartctl's.
fields() {
  "$timeout" -k 5 20 "$tolvane" --ata /dev/nvme0 >"$tmp/table"
  st=$?
  awk -v st="$st" '
    on && $0 != "" {
      n = substr($0, 5, 23)
      sub(/ +$/, "", n)
      print n ".value " substr($0, 38, 3)
    }
    /^ID# ATTRIBUTE_NAME / { on = 1 }
    END { print "smartctl_exit_status.value " st }' "$tmp/table" >"$tmp/fields"
}

# smart ENV WHY: runs smart_ on the stand-in's report with the settings in
# ENV, and holds its fields against tolvane's table.
smart() {
  plugin "$1" smart_nvme0
  fields
  set -- "$1" "$2 (smart_nvme0, on ${STANDIN_REPORT##*/})"
  same "$tmp/fields" "$tmp/out" \
    "$2: the fields differ from the rows of tolvane --ata's table"
  expect "$tmp/err" '' "$2"
  expect_status 0 "$2"
}

case_smart() {
  needsmart
  settings 'smart_nvme*' >"$tmp/env"
  STANDIN_REPORT=$ex/nvme0.txt
  smart "$tmp/env" "sample"
  same "$data/nvme0-munin-smart.out" "$tmp/out" \
    "sample (smart_nvme0, on nvme0.txt): smart_'s output differs from nvme0-munin-smart.out"
  printf '%s\n' -A -H -n standby -i /dev/nvme0 >"$tmp/wantargs"
  same "$tmp/wantargs" "$log/args" \
    "sample (smart_nvme0, on nvme0.txt): smartctl's arguments differ"

  STANDIN_REPORT=$data/nvme0-after-io.txt
  smart "$tmp/env" "after io"

  # A drive behind a bridge: its type reaches smartctl.
  STANDIN_REPORT=$ex/nvme0.txt
  settings 'smart_sdb' >"$tmp/envb"
  plugin "$tmp/envb" smart_sdb
  what="bridge (smart_sdb with [smart_sdb]'s settings, on nvme0.txt)"
  same "$data/nvme0-munin-smart.out" "$tmp/out" \
    "$what: smart_'s output differs from nvme0-munin-smart.out"
  printf '%s\n' -A -H -d sntjmicron -n standby -i /dev/sdb >"$tmp/wantargs"
  same "$tmp/wantargs" "$log/args" "$what: smartctl's arguments differ"

  # The view chosen by the environment, as the example says.
  { grep -v '^smartargs=' "$tmp/env"; echo smartargs=-H; echo TOLVANE_TABLE=ata; } >"$tmp/envt"
  STANDIN_REPORT=$ex/nvme0.txt
  smart "$tmp/envt" "TOLVANE_TABLE=ata"
  what="TOLVANE_TABLE=ata (smart_nvme0, on nvme0.txt)"
  same "$data/nvme0-munin-smart.out" "$tmp/out" \
    "$what: smart_'s output differs from nvme0-munin-smart.out"
  printf '%s\n' -A -H -n standby -i /dev/nvme0 >"$tmp/wantargs"
  same "$tmp/wantargs" "$log/args" "$what: smartctl's arguments differ"

  # With no health section the table is empty, and smart_ reports the fields
  # it read last as unknown: none may read as a value of 0.
  STANDIN_REPORT=$data/nvme1-missing.txt
  plugin "$tmp/env" smart_nvme0
  what="no health section (smart_nvme0, on nvme1-missing.txt)"
  sed 's/\.value .*/.value U/' "$data/nvme0-munin-smart.out" >"$tmp/want"
  same "$tmp/want" "$tmp/out" \
    "$what: smart_'s output differs from nvme0-munin-smart.out's fields, each U"
  expect "$tmp/err" '' "$what"
  expect_status 0 "$what"
}

# A failing drive raises munin's alarms as an ATA disk would: its Pre-fail
# field drops below the critical limit that smart_ sets from THRESH, and the
# exit status field, whose warning limit is 1, carries smartctl's bits, with
# bit 4 for the failing attribute where smartctl made its health check. A
# drive that cannot be read is seen as such, as smartctl's own failure.
case_smartfail() {
  needsmart
  settings 'smart_nvme*' >"$tmp/env"
  sed 's/^\(Available Spare: *\).*/\13%/' "$ex/nvme0.txt" >"$tmp/spare.txt"
  # why | report | smartctl's status | fields that must be printed | limits
  while IFS='|' read -r why rep st fields limits; do
    rm -f "$tmp/state"/*
    STANDIN_REPORT=$rep STANDIN_EXIT=$st plugin "$tmp/env" smart_nvme0
    on=${rep##*/}
    case $rep in "$tmp"/*) on="$on, made from nvme0.txt" ;; esac
    what="$why (smart_nvme0, on $on, smartctl's status $st)"
    expect_status 0 "$what"
    printf "$fields" | while IFS= read -r f; do
      grep -qxF "$f" "$tmp/out" || echo "$f"
    done >"$tmp/missing"
    [ ! -s "$tmp/missing" ] ||
      fail "$what: smart_ printed no $(cat "$tmp/missing"), but: $(cat "$tmp/out")"
    STANDIN_REPORT=$rep STANDIN_EXIT=$st plugin "$tmp/env" smart_nvme0 config
    what="$why (smart_nvme0 config, on $on, smartctl's status $st)"
    expect_status 0 "$what"
    printf "$limits" | while IFS= read -r f; do
      grep -qxF "$f" "$tmp/out" || echo "$f"
    done >"$tmp/missing"
    [ ! -s "$tmp/missing" ] ||
      fail "$what: smart_'s config has no $(cat "$tmp/missing")"
  done <<EOT
healthy|$ex/nvme0.txt|0|Critical_Warning.value 100\nAvailable_Reservd_Space.value 100\nsmartctl_exit_status.value 0\n|Critical_Warning.critical 010:\nAvailable_Reservd_Space.critical 009:\nsmartctl_exit_status.warning 1\n
critical warning|$data/nvme0-health-warning-0x04.txt|8|Critical_Warning.value 000\nsmartctl_exit_status.value 24\n|Critical_Warning.critical 010:\nsmartctl_exit_status.warning 1\n
spare below its threshold|$tmp/spare.txt|0|Available_Reservd_Space.value 003\nsmartctl_exit_status.value 0\n|Available_Reservd_Space.critical 009:\n
EOT

  # smartctl's failure is smart_'s: it says so, and no field reads as 0.
  rm -f "$tmp/state"/*
  STANDIN_REPORT=$ex/nvme0.txt plugin "$tmp/env" smart_nvme0
  { grep -v '^MUNIN_DEBUG=' "$tmp/env"; echo MUNIN_DEBUG=1; } >"$tmp/envd"
  STANDIN_REPORT=$data/nvme1-missing.txt STANDIN_EXIT=2 plugin "$tmp/envd" smart_nvme0
  what="missing device (smart_nvme0 with MUNIN_DEBUG=1, on nvme1-missing.txt, smartctl's status 2)"
  grep -q 'smartctl cannot access S.M.A.R.T values on drive nvme0. Command exited with code 2' \
    "$tmp/err" || fail "$what: smart_ did not see the failure: $(cat "$tmp/err")"
  grep -q '\.value [0-9]' "$tmp/out" && fail "$what: a field has a value: $(cat "$tmp/out")"
  expect_status 0 "$what"
}

# An ATA disk reads through tolvane as it reads through smartctl itself:
# one setting serves every drive of a host.
case_smartata() {
  needsmart
  settings 'smart_nvme*' >"$tmp/env"
  { grep -v '^smartpath=' "$tmp/env"; echo "smartpath=$bin/smartctl"; } >"$tmp/envs"
  for st in 0 16; do
    rm -f "$tmp/state"/*
    STANDIN_REPORT=$data/ata-sda-smartctl-7.3.txt STANDIN_EXIT=$st \
      plugin "$tmp/envs" smart_nvme0
    cp "$tmp/out" "$tmp/direct"
    rm -f "$tmp/state"/*
    STANDIN_REPORT=$data/ata-sda-smartctl-7.3.txt STANDIN_EXIT=$st \
      plugin "$tmp/env" smart_nvme0
    what="smartctl's status $st (smart_nvme0, on ata-sda-smartctl-7.3.txt)"
    same "$tmp/direct" "$tmp/out" "$what: smart_ reads tolvane otherwise than smartctl"
    grep -qx "Airflow_Temperature_Cel.value 069" "$tmp/out" ||
      fail "$what, through tolvane: no Airflow_Temperature_Cel field: $(cat "$tmp/out")"
    grep -qx "smartctl_exit_status.value $st" "$tmp/out" ||
      fail "$what, through tolvane: no exit status $st"
  done
  # munin's default smartargs, -a, reach smartctl, so that an ATA disk read
  # with the view chosen by the environment keeps its health check and the
  # bits of its logs.
  { grep -v '^smartargs=' "$tmp/env"; echo TOLVANE_TABLE=ata; } >"$tmp/envd"
  { grep -v '^smartpath=' "$tmp/envd"; echo "smartpath=$bin/smartctl"; } >"$tmp/envds"
  rm -f "$tmp/state"/*
  STANDIN_REPORT=$data/ata-sda-health.txt STANDIN_EXIT=64 plugin "$tmp/envds" smart_sda
  cp "$tmp/out" "$tmp/direct"
  rm -f "$tmp/state"/*
  STANDIN_REPORT=$data/ata-sda-health.txt STANDIN_EXIT=64 plugin "$tmp/envd" smart_sda
  what="default smartargs (smart_sda, TOLVANE_TABLE=ata, on ata-sda-health.txt, smartctl's status 64)"
  same "$tmp/direct" "$tmp/out" "$what: smart_ reads tolvane otherwise than smartctl"
  printf '%s\n' -A -a -n standby -i /dev/sda >"$tmp/wantargs"
  same "$tmp/wantargs" "$log/args" "$what, through tolvane: smartctl's arguments differ"
  grep -qx "smartctl_exit_status.value 64" "$tmp/out" ||
    fail "$what, through tolvane: no exit status 64: $(cat "$tmp/out")"
}

# A counter that passes a power of ten must not rename its field: munin
# would start a new line in the graph and end the old one.
case_smartnames() {
  needsmart
  settings 'smart_nvme*' >"$tmp/env"
  sed 's/\.value .*//' "$data/nvme0-munin-smart.out" >"$tmp/names"
  STANDIN_REPORT=$tmp/report
  for n in 0 9 10 99 100 999 1,000 99,999 100,000 2,147,483,648 \
    9,223,372,036,854,775,807 99,999,999,999,999,999,999; do
    # Every decimal value in the section becomes n.
    sed '/^SMART\/Health/,$ { /: *0x/ !s/^\([^:]*: *\)[0-9][0-9,]*/\1'"$n"'/; }' \
      "$ex/nvme0.txt" >"$tmp/report"
    grep -q "^Power On Hours: *$n\$" "$tmp/report" ||
      fail "$n: bad fixture: nvme0.txt with every value $n"
    smart "$tmp/env" "all values $n"
    sed 's/\.value .*//' "$tmp/out" >"$tmp/got"
    same "$tmp/names" "$tmp/got" \
      "all values $n (smart_nvme0, on nvme0.txt with every value $n): field names differ from nvme0-munin-smart.out's"
    [ "$failed" -eq 0 ] || break
  done
}

# An ATA disk asleep stays asleep behind smart_ through tolvane: the
# stand-in answers as smartctl does for a disk in standby where it is asked
# with `-n standby`, and otherwise wakes the disk, reads it and leaves a
# mark. smart_ then reports the fields it read last as unknown, as it does
# with smartctl itself, given what tolvane passes on: the example's
# smartargs without --ata.
case_smartasleep() {
  needsmart
  settings 'smart_nvme*' >"$tmp/env"
  sed -e "s|^smartpath=.*|smartpath=$bin/smartctl|" -e 's/^smartargs=--ata */smartargs=/' \
    "$tmp/env" >"$tmp/envs"
  grep -q '^smartargs=--ata' "$tmp/env" || fail "the example's smartargs do not begin with --ata"
  for via in smartctl tolvane; do
    envf=$tmp/env
    [ "$via" = smartctl ] && envf=$tmp/envs
    rm -f "$tmp/state"/* "$log/else"
    # Awake, the disk gives the fields that smart_ keeps; asleep, their U.
    STANDIN_REPORT=$data/ata-sda-info.txt plugin "$envf" smart_sda
    cp "$tmp/out" "$tmp/awake.$via"
    grep -q '^Raw_Read_Error_Rate\.value 100$' "$tmp/out" ||
      fail "$via, awake (smart_sda, on ata-sda-info.txt): no Raw_Read_Error_Rate field: $(cat "$tmp/out")"
    STANDIN_MODE=when STANDIN_WHEN='* -n standby *' \
      STANDIN_REPORT=$data/ata-sda-standby.txt STANDIN_EXIT=2 \
      STANDIN_ELSE=$data/ata-sda-info.txt plugin "$envf" smart_sda
    cp "$tmp/out" "$tmp/asleep.$via"
    what="$via, asleep (smart_sda, on ata-sda-standby.txt, smartctl's status 2)"
    [ ! -e "$log/else" ] ||
      fail "$what: smartctl was run without -n standby, and woke the disk: $(tr '\n' ' ' <"$log/args")"
    sed 's/\.value .*/.value U/' "$tmp/awake.$via" >"$tmp/want"
    same "$tmp/want" "$tmp/out" \
      "$what: smart_'s output is not its fields of ata-sda-info.txt, each U"
    expect "$tmp/err" '' "$what"
    expect_status 0 "$what"
  done
  same "$tmp/awake.smartctl" "$tmp/awake.tolvane" \
    "awake (smart_sda, on ata-sda-info.txt): smart_ reads tolvane otherwise than smartctl"
  same "$tmp/asleep.smartctl" "$tmp/asleep.tolvane" \
    "asleep (smart_sda, on ata-sda-standby.txt): smart_ reads tolvane otherwise than smartctl"
}

# The graph's description names the drive's model, which smart_ reads from
# the information section that its -i asks for: an NVMe drive's as an ATA
# disk's.
case_smartmodel() {
  needsmart
  settings 'smart_nvme*' >"$tmp/env"
  # why | report | drive | model
  while IFS='|' read -r why rep drive model; do
    rm -f "$tmp/state"/*
    STANDIN_REPORT=$rep plugin "$tmp/env" "smart_$drive" config
    what="$why (smart_$drive config, on ${rep##*/})"
    grep -qF "graph_info This graph shows the value of all S.M.A.R.T attributes of drive $drive ($model). " \
      "$tmp/out" || fail "$what: the graph names no model $model: $(grep graph_info "$tmp/out")"
    expect "$tmp/err" '' "$what"
    expect_status 0 "$what"
    printf '%s\n' -A -H -n standby -i "/dev/$drive" >"$tmp/wantargs"
    same "$tmp/wantargs" "$log/args" "$what: smartctl's arguments differ"
  done <<EOT
an NVMe drive|$data/nvme0-info.txt|nvme0|QEMU NVMe Ctrl
an ATA disk|$data/ata-sda-info.txt|sda|QEMU ATA DISK
EOT
}

# needmunin: munin-node, munin-update and munin-limits, as root, with
# smart_ and what they need; writes the script that runs them, $tmp/munin.
needmunin() {
  needsmart
  if [ "$(id -u)" -ne 0 ] || [ -n "$nsuser" ]; then
    skip "root, for munin-update and munin-limits, which run as the munin user"
  fi
  id munin >/dev/null 2>&1 || skip "the munin user (Debian package munin)"
  for f in /usr/sbin/munin-node /usr/share/munin/munin-update /usr/share/munin/munin-limits; do
    [ -x "$f" ] || skip "$f (Debian packages munin-node, munin)"
  done
  for d in /etc/munin /var/lib/munin /var/lib/munin-node; do
    [ -d "$d" ] || skip "$d, where munin is installed (Debian packages munin-node, munin)"
  done
  command -v ip >/dev/null || skip "ip, for the loopback (Debian package iproute2)"
  command -v setpriv >/dev/null || skip "setpriv (Debian package util-linux)"
  mkdir "$tmp/conf.d"
  printf '[smart_*]\nenv.PATH %s\n' "$mpath" >"$tmp/conf.d/standin"
  # munin TMP: sets munin up in the namespaces that devns made, with the
  # settings in TMP/conf.d, polls once and leaves munin-limits' states and
  # alert in TMP. munin-node stays in the foreground, so that it ends with
  # the namespace. The stand-in behaves as STANDIN_MODE says.
  cat >"$tmp/munin" <<'EOT'
set -e
t=$1
ip link set lo up
for d in /etc/munin /var/lib/munin /var/lib/munin-node; do
  mount -t tmpfs -o mode=755 tolvane "$d"
done
chown munin:munin /var/lib/munin
mkdir /etc/munin/plugins /etc/munin/plugin-conf.d
ln -s /usr/share/munin/plugins/smart_ /etc/munin/plugins/smart_nvme0
cp "$t/conf.d"/* /etc/munin/plugin-conf.d/
cat >/etc/munin/munin-node.conf <<'EOC'
log_file /var/lib/munin/munin-node.log
pid_file /var/lib/munin/munin-node.pid
background 0
setsid 0
user root
group root
host_name localhost
allow ^127\.0\.0\.1$
host 127.0.0.1
port 4949
EOC
cat >/etc/munin/munin.conf <<'EOC'
dbdir /var/lib/munin
htmldir /var/lib/munin/www
logdir /var/lib/munin
rundir /var/lib/munin
contact.alerts.command cat >>/var/lib/munin/alerts && touch /var/lib/munin/alerts.done
contact.alerts.always_send warning critical
[localhost]
  address 127.0.0.1
EOC
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin STANDIN_LOG="$STANDIN_LOG" \
  STANDIN_MODE="$STANDIN_MODE" STANDIN_WHEN="$STANDIN_WHEN" \
  STANDIN_REPORT="$STANDIN_REPORT" STANDIN_EXIT="$STANDIN_EXIT" \
  STANDIN_ELSE="$STANDIN_ELSE" /usr/sbin/munin-node --foreground &
i=0
until perl -MIO::Socket::INET -e 'exit !IO::Socket::INET->new("127.0.0.1:4949")'; do
  i=$((i + 1))
  [ "$i" -lt 100 ] || { echo "munin-node did not listen"; exit 1; }
  sleep 0.1
done
setpriv --reuid=munin --regid=munin --init-groups /usr/share/munin/munin-update
setpriv --reuid=munin --regid=munin --init-groups /usr/share/munin/munin-limits
# munin-limits hands its alerts to the command on a pipe and exits without
# waiting for it: where it had any to send, the command's end is awaited.
if grep -q ';state \(warning\|critical\)$' /var/lib/munin/limits; then
  i=0
  until [ -e /var/lib/munin/alerts.done ]; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || { echo "munin-limits' alert command did not end"; exit 1; }
    sleep 0.1
  done
fi
cp /var/lib/munin/limits "$t/limits"
[ ! -e /var/lib/munin/alerts ] || cp /var/lib/munin/alerts "$t/alerts"
EOT
}

# pollmunin WHY REPORT STATUS STATES: one poll by munin, the stand-in
# printing REPORT and exiting STATUS (as STANDIN_MODE and STANDIN_ELSE
# say): the fields' states that are not ok, each "NAME STATE" after a
# newline in STATES, printf's form, must be munin-limits', each with its
# alert. WHY names the run.
pollmunin() {
  rm -f "$tmp/limits" "$tmp/alerts" "$log/else"
  STANDIN_LOG=$log STANDIN_REPORT=$2 STANDIN_EXIT=$3 \
    STANDIN_MODE=${STANDIN_MODE:-} STANDIN_WHEN=${STANDIN_WHEN:-} \
    STANDIN_ELSE=${STANDIN_ELSE:-} \
    "$timeout" -k 5 60 "$unshare" --mount --net --pid --fork --kill-child \
    --propagation private /bin/sh "$tmp/devns" "$tmp/keep" nvme0 \
    /bin/sh "$tmp/munin" "$tmp" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  what="$1"
  expect_status 0 "$what: munin"
  if [ "$rc" -ne 0 ]; then
    echo "  $what: munin's output, then its standard error:"
    sed 's/^/  /' "$tmp/out"
    echo "  --"
    sed 's/^/  /' "$tmp/err"
    return
  fi
  # Only fields that munin saw have a state, ok or not.
  grep -q ';smart_nvme0;Temperature_Celsius;state ok$' "$tmp/limits" ||
    fail "$what: munin-limits saw no Temperature_Celsius: $(cat "$tmp/limits")"
  sed -n 's/^localhost;localhost;smart_nvme0;\([^;]*\);state \(.*\)$/\1 \2/p' \
    "$tmp/limits" | grep -v ' ok$' | sort >"$tmp/got"
  # shellcheck disable=SC2059
  printf "$4" | sort >"$tmp/want"
  same "$tmp/want" "$tmp/got" "$what: munin-limits' states differ"
  while read -r f s; do
    s=$(echo "$s" | tr '[:lower:]' '[:upper:]')
    grep -q "^	${s}s: .*$f is " "$tmp/alerts" 2>/dev/null ||
      fail "$what: no alert for $f: $(cat "$tmp/alerts" 2>/dev/null)"
  done <"$tmp/want"
}

# munin's own alarms, from munin-node running smart_ with the example's
# settings file as it is (tolvane's path made the built one's, and the
# stand-in first on the plugin's PATH), through munin-update's poll to
# munin-limits' states and alert. The stand-in answers with the health
# check, and its exit status, only where smartctl was asked for it (-H);
# otherwise with the same report without it, which smartctl exits 0 for.
# It all runs in private mount, network and PID namespaces: munin's
# folders, /dev and the loopback are theirs, and nothing outlives them.
case_limits() {
  needmunin
  sed "s|/usr/bin/tolvane|$bin/tolvane|" "$conf" >"$tmp/conf.d/tolvane"
  # A drive near the end of its rated life, and one whose spare threshold
  # is reserved.
  for u in 98 99 100; do
    sed "s/^\(Percentage Used: *\).*/\1$u%/" "$data/nvme0-health-passed.txt" \
      >"$tmp/used$u.txt"
  done
  sed 's/^\(Available Spare: *\).*/\1100%/
    s/^\(Available Spare Threshold: *\).*/\1255%/' \
    "$data/nvme0-health-passed.txt" >"$tmp/reserved.txt"
  # A spare at its threshold, the drive's warning 0, and below it: smart_
  # takes THRESH for the lowest value that is fine, as it does for an ATA
  # disk, where smartctl fails a row at its THRESH; so just below, only the
  # exit status warns.
  for sp in 10 9 3; do
    sed "s/^\(Available Spare: *\).*/\1$sp%/
      s/^\(Available Spare Threshold: *\).*/\110%/" \
      "$data/nvme0-health-passed.txt" >"$tmp/spare$sp.txt"
  done
  STANDIN_MODE=when
  STANDIN_WHEN='* -H *'
  # why | report | smartctl's status | the fields' states that are not ok
  while IFS='|' read -r why rep st states; do
    sed '/^SMART overall-health/,/^$/d' "$rep" >"$tmp/nohealth.txt"
    STANDIN_ELSE=$tmp/nohealth.txt
    on=${rep##*/}
    case $rep in "$tmp"/*) on="$on, made from nvme0-health-passed.txt" ;; esac
    pollmunin "$why (munin on $on, smartctl's status $st)" "$rep" "$st" "$states"
    [ ! -e "$log/else" ] ||
      fail "$what: smartctl was run without -H: $(tr '\n' ' ' <"$log/args")"
  done <<EOT
a healthy drive|$data/nvme0-health-passed.txt|0|
critical warning 0x04|$data/nvme0-health-warning-0x04.txt|8|Critical_Warning critical\nsmartctl_exit_status warning\n
98% of its life used|$tmp/used98.txt|0|
99% of its life used|$tmp/used99.txt|0|smartctl_exit_status warning\n
all of its life used|$tmp/used100.txt|0|Media_Wearout_Indicator critical\nsmartctl_exit_status warning\n
a reserved spare threshold|$tmp/reserved.txt|0|
the spare at its threshold|$tmp/spare10.txt|0|
the spare just below its threshold|$tmp/spare9.txt|0|smartctl_exit_status warning\n
the spare below its threshold|$tmp/spare3.txt|0|Available_Reservd_Space critical\nsmartctl_exit_status warning\n
EOT
}

# The logs' verdict reaches munin's alarms: with smart_'s own -a, which
# asks smartctl for the logs, and the view chosen by the environment, a
# drive whose newest self-test failed, or whose error log holds an error of
# its own, warns through the exit status, as an ATA disk does; a failure
# that a newer extended test outdated, and invalid commands that a driver
# sent, do not. The stand-in replays smartctl's own runs of 7.4 and 7.5,
# which print the NVMe self-test log (Debian 12's 7.3 prints none).
case_logs() {
  needmunin
  printf '[smart_nvme*]\nuser root\nenv.smartpath %s\nenv.TOLVANE_TABLE ata\n' \
    "$bin/tolvane" >"$tmp/conf.d/tolvane"
  logs=$data/logs
  # why | report | the fields' states that are not ok
  while IFS='|' read -r why f states; do
    pollmunin "$why (munin with smartargs -a, on logs/$f.txt)" \
      "$logs/$f.txt" 0 "$states"
    printf '%s\n' -A -a -n standby -i /dev/nvme0 >"$tmp/wantargs"
    same "$tmp/wantargs" "$log/args" "$what: smartctl's arguments differ"
  done <<EOT
the newest self-test failed|7.4-st-fail7-a|smartctl_exit_status warning\n
the newest, extended, self-test failed|7.5-st-fail6-a|smartctl_exit_status warning\n
a failure that an extended test outdated|7.5-st-fail-then-ext-ok-a|
a test that passed|7.4-st-short-ok-a|
invalid fields in commands only|7.5-el-invalid-field-a|
a read error|7.4-el-device-a|smartctl_exit_status warning\n
EOT
}

# hddtemp_smartctl, left on smartctl as the example says, reads an NVMe
# drive's temperature itself, and sends --nocheck=standby to smartctl, as it
# does not to tolvane, whose --version is not smartctl's. A drive's own
# arguments reach smartctl through tolvane too, for a host that keeps the
# plugin on it with the view set in its environment, as an earlier example
# did. The PATH holds no hdparm, which the plugin would ask about a drive
# /dev/sd* through tolvane on a host that has it: only the tools that the
# plugin and the stand-in run.
case_hddtemp() {
  needhddtemp
  mkdir "$tmp/tools"
  for t in sh cat env; do
    ln -s "$(command -v "$t")" "$tmp/tools/$t"
  done
  mpath=$bin:$tmp/tools
  STANDIN_VERSION=$data/smartctl-version.txt
  # why | the plugin's smartctl | drive | its args_ | report | output |
  # smartctl's arguments
  while IFS='|' read -r why prog drive args rep out sargs; do
    { echo "smartctl=$prog"
      echo "drives=$drive"
      [ -z "$args" ] || echo "args_$drive=$args"
      echo TOLVANE_TABLE=ata; } >"$tmp/env"
    rm -f "$log/args"
    STANDIN_REPORT=$rep plugin "$tmp/env" hddtemp_smartctl
    what="$why (hddtemp_smartctl, on ${rep##*/})"
    expect "$tmp/out" "$out\n" "$what"
    expect "$tmp/err" '' "$what"
    expect_status 0 "$what"
    echo "$sargs" | tr ' ' '\n' >"$tmp/wantargs"
    same "$tmp/wantargs" "$log/args" "$what: smartctl's arguments differ"
  done <<EOT
NVMe, smartctl itself|$bin/smartctl|nvme0||$ex/nvme0.txt|nvme0.value 41|-A --nocheck=standby /dev/nvme0
NVMe, through tolvane|$bin/tolvane|nvme0||$ex/nvme0.txt|nvme0.value 41|-A /dev/nvme0
a drive's args, smartctl itself|$bin/smartctl|sda|-v 190,temp10x|$data/ata-sda-v190.txt|sda.value 3.1|-A --nocheck=standby -v 190,temp10x /dev/sda
a drive's args, through tolvane|$bin/tolvane|sda|-v 190,temp10x|$data/ata-sda-v190.txt|sda.value 3.1|-A -v 190,temp10x /dev/sda
EOT
}

"case_$name"
exit $failed
