#!/bin/sh
# The end-to-end test, with the real smartctl. It boots throw-away VMs with
# an emulated NVMe controller, one of them with an ATA disk too, and runs
# the built tolvane in them. What tolvane printed, and its exit status, must
# be what the tests' second reading gives for the report and the exit status
# that smartctl gave just before in the same VM. e2e/init lists the runs;
# checkio and checkwarn, below, say what is held of them.
#
# usage: e2e.sh [-v|-n] TOLVANE REFTABLE
#   -v  print each real report beside tolvane's table
#   -n  only look for the tools, and boot nothing
#
# Exits 77 when a tool it needs is missing, or 1 when CI=true.
set -u

verbose=0
toolsonly=0
case ${1:-} in
-v) verbose=1 && shift ;;
-n) toolsonly=1 && shift ;;
esac
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: e2e.sh [-v|-n] TOLVANE REFTABLE" >&2
  exit 2
fi
tolvane=$1
# reftable, the tests' second reading, says what tolvane must give for a
# report.
reftable=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# The runs here choose their view by their arguments alone, as in the VM.
unset TOLVANE_TABLE

skip() {
  if [ "${CI:-}" = true ]; then
    echo "e2e: $1: missing, and CI needs it" >&2
    exit 1
  fi
  echo "e2e: skipping: missing $1" >&2
  exit 77
}

# smartctl lives in sbin, which a user's PATH may lack.
PATH=$PATH:/usr/sbin:/sbin
# Every missing tool is named at once, so that one install brings them all.
missing=
lack() {
  missing="$missing${missing:+, }$1"
}
for t in qemu-system-x86_64:qemu-system-x86 busybox:busybox-static \
  smartctl:smartmontools localedef:locales; do
  command -v "${t%%:*}" >/dev/null || lack "${t%%:*} (Debian package ${t#*:})"
done
# Only the cloud kernel has the NVMe driver and the serial ports built in,
# so that the VM needs no modules.
kernel=
for k in /boot/vmlinuz-*-cloud-amd64; do
  [ -r "$k" ] && kernel=$k
done
[ -n "$kernel" ] ||
  lack "/boot/vmlinuz-*-cloud-amd64 (Debian package linux-image-cloud-amd64)"
[ -r /usr/share/i18n/locales/de_DE ] ||
  lack "the de_DE locale source (Debian package locales)"
# The guest also runs smartctl and tolvane with the options that munin's
# smart_ passes, and with the health check: a sleeping disk is left asleep,
# the report names the model, and it says whether the drive is failing.
readopts="-n standby -i -H"
# The cloud kernel has the PIIX IDE driver, the SCSI disk and SCSI generic
# only as modules: the guest loads these, in this order, to see the ATA
# disk and its sg node.
kmods="scsi_common scsi_mod libata ata_piix sd_mod sg"
kver=${kernel#/boot/vmlinuz-}
# modfile MODULE: prints the path of the kernel's MODULE, if there is one.
modfile() {
  find "/lib/modules/$kver/kernel" -name "$1.ko" | head -n 1
}
nomods=
for m in $kmods; do
  [ -z "$kernel" ] || [ -n "$(modfile "$m")" ] || nomods="$nomods $m.ko"
done
[ -z "$nomods" ] ||
  lack "${nomods# } for $kver (Debian package linux-image-cloud-amd64)"
[ -z "$missing" ] || skip "$missing"
[ $toolsonly -eq 0 ] || exit 0
for x in "$tolvane" "$reftable"; do
  [ -x "$x" ] || {
    echo "e2e: '$x': not an executable" >&2
    exit 1
  }
done

tmp=$(mktemp -d)
# Each pid is a VM's timeout, and stopping it stops the VM too.
cleanup() {
  for p in "$tmp"/*.pid; do
    [ -e "$p" ] && kill "$(cat "$p")" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# A boot, its run and its power-off take 5 to 10 seconds under TCG on an
# idle machine, and each VM keeps a CPU busy. The limit of a VM is 120 s
# times the tasks that each of our CPUs has to run, where that is more
# than one: the load average (the larger of the 1- and 5-minute ones) and
# our two VMs, over nproc. At most 600 s, so that the TIMEOUT of 900 in
# CMakeLists.txt stays above the whole test.
vmtimeout=$(awk -v n="$(nproc)" '{ l = $1 > $2 ? $1 : $2; f = (l + 2) / n
  t = f > 1 ? int(120 * f) : 120; print t < 600 ? t : 600 }' /proc/loadavg)

# put FILE DEST: copies FILE to DEST in the VM's root, with the shared
# libraries that ldd names for it.
put() {
  mkdir -p "$root${2%/*}"
  cp "$1" "$root$2"
  ldd "$1" 2>/dev/null |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i }' |
    while read -r lib; do
      [ -e "$root$lib" ] && continue
      mkdir -p "$root${lib%/*}"
      cp -L "$lib" "$root$lib"
    done
}

root=$tmp/root
mkdir -p "$root/bin" "$root/dev" "$root/etc" "$root/lib/modules" "$root/proc" \
  "$root/sys" "$root/usr/lib/locale"
put "$(command -v busybox)" /bin/busybox
for a in $(busybox --list | grep -vx busybox); do
  ln -s busybox "$root/bin/$a"
done
put "$(command -v smartctl)" /usr/sbin/smartctl
put "$tolvane" /bin/tolvane
cp "$here/init" "$root/init"
chmod 755 "$root/init"
for m in $kmods; do
  cp "$(modfile "$m")" "$root/lib/modules/"
done
echo "$kmods" >"$root/lib/modules/load"
echo "$readopts" >"$root/etc/readopts"
# Paths that are no drive, which tolvane must refuse in the guest: nodes of
# other kinds and a file, named directly, through a link that the guest
# makes, or through /dev/... For these runs the guest puts the smartctl of
# /mark first on PATH, which would leave its arguments behind if it ran.
refused="/dev/mem /dev/ttyS3 /dev/e2e-file /dev/e2e-out /dev/../etc/passwd"
# shellcheck disable=SC2086 # the paths, one word each
printf '%s\n' $refused >"$root/etc/refused"
mkdir "$root/mark"
cat >"$root/mark/smartctl" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$E2E_MARK"
exec /usr/sbin/smartctl "$@"
EOF
chmod 755 "$root/mark/smartctl"
# A user whom smartctl must be refused for: devtmpfs gives the devices to
# root alone.
printf 'root:x:0:0::/:/bin/sh\ne2e:x:1000:1000::/:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\ne2e:x:1000:\n' >"$root/etc/group"
# The locale is compiled where glibc looks for it, so that smartctl in the
# VM really groups digits the German way.
if ! localedef -i de_DE -f UTF-8 "$root/usr/lib/locale/de_DE.UTF-8" \
  >"$tmp/localedef" 2>&1; then
  cat "$tmp/localedef"
  echo "e2e: localedef failed" >&2
  exit 1
fi
(cd "$root" && find . | busybox cpio -o -H newc -R 0:0) \
  >"$tmp/initrd" 2>"$tmp/cpio" || {
  cat "$tmp/cpio"
  exit 1
}

# Use KVM only where a kernel really boots with it: where nested
# virtualisation fails, /dev/kvm opens but the guest never runs.
accel=${E2E_ACCEL:-}
if [ -z "$accel" ]; then
  accel=tcg
  if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    timeout -k 2 15 qemu-system-x86_64 -accel kvm -m 64 -nodefaults \
      -display none -no-reboot -kernel "$kernel" \
      -append "console=ttyS0 panic=-1" -serial "file:$tmp/probe" \
      </dev/null >/dev/null 2>&1
    grep -q 'Linux version' "$tmp/probe" 2>/dev/null && accel=kvm
  fi
fi
echo "e2e: $kernel, accel $accel, each VM killed after ${vmtimeout}s"

# boot NAME MODE [ARG...]: boots a VM in the background that runs the
# checks of MODE on one NVMe controller, with QEMU's further ARGs; wait
# with finish NAME.
boot() {
  vm=$1
  mode=$2
  shift 2
  # On a busy host the guest is slow, not broken. So it gives up on no NVMe
  # command before the VM's own limit, and it skips the timer check, which
  # would find too few ticks in its short wait and panic the kernel.
  args="console=ttyS0 panic=-1 no_timer_check"
  args="$args nvme_core.io_timeout=$vmtimeout nvme_core.admin_timeout=$vmtimeout"
  # The disk behind the controller keeps nothing and reads as zeros: its
  # I/O never waits on the host's own disk, however busy that is.
  timeout -k 5 "$vmtimeout" qemu-system-x86_64 -accel "$accel" -m 256 \
    -nodefaults -nographic -no-reboot \
    -kernel "$kernel" -initrd "$tmp/initrd" -append "$args e2e=$mode" \
    -drive "driver=null-co,size=1G,read-zeroes=on,if=none,id=disk" \
    -device "nvme,id=ctl,serial=e2e-$vm,drive=disk" "$@" \
    -serial "file:$tmp/$vm.console" -serial "file:$tmp/$vm.tar" \
    </dev/null >"$tmp/$vm.qemu" 2>&1 &
  echo $! >"$tmp/$vm.pid"
}

# What the guest says on its console once it has read the healthy
# controller.
kready='e2e: read the healthy controller'

# raise NAME: once NAME's guest has read its healthy controller, raises the
# controller's Critical Warning through QEMU's monitor, as a drive that
# starts to fail does; the guest waits to read it.
raise() {
  until grep -q "$kready" "$tmp/$1.console" 2>/dev/null; do
    [ -e "$tmp/$1.pid" ] || return 0
    sleep 0.2
  done
  at='"path": "/machine/peripheral/ctl"'
  prop='"property": "smart_critical_warning", "value": 4'
  # The pipe is opened for reading too, so that the open never waits on a
  # QEMU that has gone.
  printf '%s\n' '{"execute": "qmp_capabilities"}' \
    "{\"execute\": \"qom-set\", \"arguments\": {$at, $prop}}" 1<>"$tmp/$1.qmp.in"
  # A refusal would leave the guest waiting for the warning until the VM's
  # limit, so the VM is stopped at once.
  until grep -q '"error"' "$tmp/$1.qmp.out"; do
    [ "$(grep -c '"return"' "$tmp/$1.qmp.out")" -lt 2 ] || return 0
    [ -e "$tmp/$1.pid" ] || return 0
    sleep 0.2
  done
  kill "$(cat "$tmp/$1.pid")" 2>/dev/null
}

# finish NAME: waits for the VM and unpacks what it sent into $tmp/NAME.
# The console only matters when something went wrong.
finish() {
  wait "$(cat "$tmp/$1.pid")"
  st=$?
  rm "$tmp/$1.pid"
  mkdir "$tmp/$1"
  if [ $st -ne 0 ]; then
    fail "VM $1: qemu exited with status $st (124: killed after ${vmtimeout}s)"
  elif grep -qs '"error"' "$tmp/$1.qmp.out"; then
    fail "VM $1: stopped, as QEMU's monitor refused to raise the warning"
  elif ! tar -xf "$tmp/$1.tar" -C "$tmp/$1" 2>"$tmp/$1.untar"; then
    fail "VM $1: its results did not arrive whole: $(cat "$tmp/$1.untar")"
  else
    return 0
  fi
  cat "$tmp/$1.qemu"
  [ ! -e "$tmp/$1.qmp.out" ] || cat "$tmp/$1.qmp.out"
  tail -n 30 "$tmp/$1.console"
  return 1
}

hdr='ID# ATTRIBUTE_NAME FLAG VALUE WORST THRESH TYPE UPDATED WHEN_FAILED RAW_VALUE'
knodrive='not a drive: tolvane reads block devices and NVMe, SCSI generic and bsg nodes under /dev'

# besides REPORT TABLE: prints the report's health section beside the
# table, each attribute line next to its row.
besides() {
  awk 'NR == FNR { if (/^SMART\/Health Information/) s = 1; if (s && $0 == "") s = 0
                   if (s) r[++n] = $0; next }
       { printf "%-52s| %s\n", r[FNR], $0 }' "$1" "$2"
}

# rc DIR NAME: prints the exit status that NAME left in the VM.
rc() {
  cat "$tmp/$1/$2.rc"
}

# untimed FILE: writes FILE.untimed, which is FILE with the clock of its
# `Local Time is:` lines masked. tolvane's own smartctl runs a moment after
# the one that its output is held to, and a second may turn in between; the
# label and its spacing still count.
untimed() {
  sed 's/^\(Local Time is: *\).*/\1(masked)/' "$1" >"$1.untimed"
}

# same WANT GOT WHAT: fails with WHAT unless GOT holds what WANT does, but
# for the time.
same() {
  untimed "$1"
  untimed "$2"
  cmp -s "$1.untimed" "$2.untimed" && return
  fail "$3 differs from the tests' reading (want, got):"
  diff "$1.untimed" "$2.untimed" | sed 's/^/  /'
}

# check DIR NAME SMARTNAME ARG...: checks the run NAME of tolvane with the
# ARGs, which came right after smartctl's run SMARTNAME. What it printed on
# either stream, and its exit status, must be exactly what reftable gives
# for smartctl's report and exit status, and what tolvane gives here for
# that report.
check() {
  vm=$1
  d=$tmp/$1
  name=$2
  smart=$3
  shift 3
  for dev; do :; done
  view=
  case " $* " in *" --ata "*) view=--ata ;; esac
  before=$failed
  failed=0
  "$reftable" $view "$d/$smart.out" "$(rc "$vm" "$smart")" "$dev" \
    >"$d/$name.want" 2>"$d/$name.wanterr"
  want=$?
  same "$d/$name.want" "$d/$name.out" "$vm: $name: standard output"
  same "$d/$name.wanterr" "$d/$name.err" "$vm: $name: standard error"
  [ "$(rc "$vm" "$name")" = "$want" ] ||
    fail "$vm: $name: exit status $(rc "$vm" "$name"), want $want"
  # The same report through the program on this side, by way of the
  # stand-in that the command-line tests use, or on standard input.
  if [ "$dev" = - ]; then
    timeout 20 "$tolvane" "$@" <"$d/$smart.out"
  else
    STANDIN_REPORT=$d/$smart.out STANDIN_EXIT=$(rc "$vm" "$smart") \
      PATH=$here/../tests/standin:$PATH timeout 20 "$tolvane" "$@"
  fi >"$d/$name.here" 2>"$d/$name.hereerr"
  st=$?
  untimed "$d/$name.here"
  # The VM's output was masked by same, above.
  if ! cmp -s "$d/$name.here.untimed" "$d/$name.out.untimed" ||
    ! cmp -s "$d/$name.hereerr" "$d/$name.err" || [ "$st" != "$(rc "$vm" "$name")" ]; then
    fail "$vm: $name differs from tolvane here on the same report (exit status $st)"
  fi
  if [ $verbose -eq 1 ] || [ $failed -ne 0 ]; then
    echo
    echo "== $vm: tolvane $* ($name): exit status $(rc "$vm" "$name");" \
      "smartctl ($smart): exit status $(rc "$vm" "$smart")"
    if [ -z "$view" ] && [ "$(wc -l <"$d/$name.out")" -gt 1 ]; then
      besides "$d/$smart.out" "$d/$name.out"
    else
      cat "$d/$name.out"
    fi
    sed 's/^/stderr: /' "$d/$name.err"
  fi
  [ $before -eq 0 ] || failed=1
}

# passed DIR NAME SMARTNAME: checks that the ATA view's run NAME passed on
# the report of SMARTNAME byte for byte, but for the time, with smartctl's
# exit status.
passed() {
  untimed "$tmp/$1/$3.out"
  untimed "$tmp/$1/$2.out"
  if ! cmp -s "$tmp/$1/$3.out.untimed" "$tmp/$1/$2.out.untimed" ||
    [ "$(rc "$1" "$2")" != "$(rc "$1" "$3")" ]; then
    fail "$1: $2 is not smartctl's own report and exit status"
  fi
}

# row DIR NAME LINE: checks that the table NAME holds LINE exactly.
row() {
  grep -qxF "$3" "$tmp/$1/$2.out" || fail "$1: $2 has no row '$3'"
}

# checkio: holds the runs of the io VM. The controller after direct I/O,
# read through its controller and namespace devices, under three locales,
# with -d, and on standard input; a link to the namespace, and its
# character node; paths that are no drive; a device that does not exist;
# and the controller read as an ATA disk that sleeps.
checkio() {
  io=$tmp/io
  for t in readio writeio smallio; do
    [ "$(rc io $t)" = 0 ] || fail "io: dd for $t failed: $(cat "$io/$t.err")"
  done
  check io tolvane smartctl /dev/nvme0
  row io tolvane '1 Critical_Warning 0x0 0.00 0 0 - - - 0'
  # The counters that the direct I/O drove past 1,000 carry digit groups in
  # the report and a scale in the table.
  for a in Data_Units_Read Data_Units_Written Host_Read_Commands Host_Write_Commands; do
    line=$(grep "^$(echo "$a" | tr _ ' '):" "$io/smartctl.out")
    echo "$line" | grep -Eq ':  *[0-9]{1,3}(,[0-9]{3})+( |$)' ||
      fail "io: smartctl's report has no digit groups in '$line'"
    grep -Eq "^[0-9]+ ${a}_\(/1000?\) 0x0 " "$io/tolvane.out" ||
      fail "io: tolvane has no scaled row for $a"
  done
  grep -q '_(/1000) ' "$io/tolvane.out" || fail "io: no row is scaled by /1000"
  check io ata smartctl --ata /dev/nvme0

  # The German report groups digits with dots; tolvane's table is the same
  # under that locale, set by LC_ALL or by LANG and LC_NUMERIC, as under C,
  # and so is the German report itself read from standard input, in both
  # views.
  grep -Eq '^Data Units Read: +[0-9]{1,3}(\.[0-9]{3})+ ' "$io/smartctl-de.out" ||
    fail "io: smartctl under de_DE.UTF-8 printed no German digit groups"
  if [ $verbose -eq 1 ]; then
    echo
    echo "== io: smartctl -A under LC_ALL=de_DE.UTF-8 beside tolvane-de"
    besides "$io/smartctl-de.out" "$io/tolvane-de.out"
  fi
  for t in tolvane-de tolvane-lang tolvane-destdin ata-destdin; do
    c=tolvane
    [ "$t" = ata-destdin ] && c=ata
    if [ "$(rc io $t)" != 0 ] || ! cmp -s "$io/$c.out" "$io/$t.out"; then
      fail "io: $t (exit status $(rc io $t)) differs from $c under C:"
      diff "$io/$c.out" "$io/$t.out" | sed 's/^/  /'
    fi
  done

  # The device type is passed on, and smartctl's report is piped in. No I/O
  # runs between these runs and the report they are held to, and smartctl's
  # own commands count as none: every counter is the same, and so is every
  # byte.
  check io tolvane-d smartctl -d nvme /dev/nvme0
  check io tolvane-stdin smartctl -
  check io ata-stdin smartctl --ata -
  for t in tolvane-d tolvane-stdin; do
    cmp -s "$io/tolvane.out" "$io/$t.out" || fail "io: $t differs from tolvane /dev/nvme0"
  done
  cmp -s "$io/ata.out" "$io/ata-stdin.out" ||
    fail "io: ata-stdin differs from tolvane --ata /dev/nvme0"

  check io tolvane-ns smartctl-ns /dev/nvme0n1
  # A link to it reads as the namespace, and smartctl is given the node.
  check io tolvane-link smartctl-ns /dev/disk/by-id/nvme-e2e
  printf '%s\n' -A /dev/nvme0n1 >"$io/link.want"
  cmp -s "$io/link.want" "$io/tolvane-link.args" 2>/dev/null ||
    fail "io: tolvane-link: smartctl got '$(cat "$io/tolvane-link.args" 2>/dev/null)', not the node"
  # The namespace's character node reads as NVMe when smartctl is told so,
  # and without that smartctl says it cannot tell its type.
  check io tolvane-ng smartctl-ng -d nvme /dev/ng0n1
  row io tolvane-ng '1 Critical_Warning 0x0 0.00 0 0 - - - 0'
  check io tolvane-ngauto smartctl-ngauto /dev/ng0n1
  grep -qx '/dev/ng0n1: Unable to detect device type' "$io/smartctl-ngauto.out" ||
    fail "io: smartctl -A /dev/ng0n1 did not say it cannot tell the type"

  # What is no drive is refused in the same words wherever it leads, and
  # smartctl never runs for it.
  i=0
  for d in $refused; do
    i=$((i + 1))
    n=refused$i
    if [ -s "$io/$n.out" ] || [ "$(rc io $n)" != 2 ] ||
      [ "$(cat "$io/$n.err")" != "tolvane: '$d': $knodrive" ]; then
      fail "io: tolvane $d was not refused: exit status $(rc io $n), standard error: $(cat "$io/$n.err")"
    fi
    [ ! -e "$io/$n.args" ] || fail "io: tolvane $d ran smartctl"
  done

  # No such device: smartctl could not open it; tolvane prints the header
  # alone and tells what smartctl said, and the ATA view passes it on.
  st=$(rc io smartctl-missing)
  [ $((st & 2)) -ne 0 ] || fail "io: smartctl -A /dev/nvme1: exit status $st, want bit 1"
  check io tolvane-missing smartctl-missing /dev/nvme1
  printf '%s\n' "$hdr" >"$io/header"
  cmp -s "$io/header" "$io/tolvane-missing.out" ||
    fail "io: tolvane /dev/nvme1 printed more or less than the header"
  check io ata-missing smartctl-missing --ata /dev/nvme1
  passed io ata-missing smartctl-missing

  # Read through a SAT bridge that is not there, and told to leave a
  # sleeping disk be, smartctl says the drive sleeps and reads nothing. The
  # ATA view passes that on, in the form a monitor of ATA disks knows; the
  # default view tells it on standard error.
  st=$(rc io smartctl-sleep)
  if [ "$(tail -n 1 "$io/smartctl-sleep.out")" != 'Device is in SLEEP mode, exit(2)' ] ||
    [ "$st" != 2 ]; then
    fail "io: smartctl -A -d sat -n standby /dev/nvme0: no SLEEP reply with exit status 2 (exit status $st)"
  fi
  check io ata-sleep smartctl-sleep -d sat --ata -n standby /dev/nvme0
  passed io ata-sleep smartctl-sleep
  check io tolvane-sleep smartctl-sleep -d sat -n standby /dev/nvme0
  if [ "$(cat "$io/tolvane-sleep.err")" != 'tolvane: smartctl: Device is in SLEEP mode, exit(2)' ] ||
    [ "$(rc io tolvane-sleep)" != 1 ]; then
    fail "io: tolvane-sleep did not tell smartctl's SLEEP reply with exit status 1"
  fi
}

# withopts SUFFIX STATUS RESULT: checks the warn VM's runs with $readopts.
# smartctl, as smartctl-optsSUFFIX, must have printed the information
# section and the health check, with RESULT and exit status STATUS. Both
# views of tolvane with those options must hold to its report, and the
# default view must give, to the byte and the exit status, what it gave
# without them.
withopts() {
  w=$tmp/warn
  odev=/dev/nvme0
  [ "$1" != -sda ] || odev=/dev/sda
  st=$(rc warn "smartctl-opts$1")
  if ! grep -q '^=== START OF INFORMATION SECTION ===$' "$w/smartctl-opts$1.out" ||
    ! grep -qxF "SMART overall-health self-assessment test result: $3" "$w/smartctl-opts$1.out" ||
    [ "$st" != "$2" ]; then
    fail "warn: smartctl -A $readopts $odev: want the information section, health check $3 and exit status $2 (exit status $st)"
  fi
  # shellcheck disable=SC2086 # the options, one word each
  check warn "ata-opts$1" "smartctl-opts$1" --ata $readopts "$odev"
  # shellcheck disable=SC2086
  check warn "tolvane-opts$1" "smartctl-opts$1" $readopts "$odev"
  for f in out err rc; do
    cmp -s "$w/tolvane$1.$f" "$w/tolvane-opts$1.$f" ||
      fail "warn: tolvane $readopts $odev differs from tolvane $odev ($f)"
  done
  # With -a, and with -H -l error, the health check and the log pass as
  # smartctl printed them, and the exit status has the bits that smartctl
  # gives an ATA disk. An ATA disk's report passes as smartctl's own.
  for n in all log; do
    grep -qxF "SMART overall-health self-assessment test result: $3" "$w/smartctl-$n$1.out" ||
      fail "warn: smartctl-$n$1: no health check $3"
  done
  check warn "ata-all$1" "smartctl-all$1" --ata -a "$odev"
  check warn "ata-log$1" "smartctl-log$1" --ata -H -l error "$odev"
  if [ "$1" = -sda ]; then
    passed warn ata-all-sda smartctl-all-sda
    passed warn ata-log-sda smartctl-log-sda
  fi
}

# checkwarn: holds the runs of the warn VM. The controller before and after
# its Critical Warning was raised, with munin's options, with -a and with
# -H -l error; the controller read by a user without the rights to it; the
# ATA disk, and its SCSI generic and bsg nodes; and the device types with
# which smartctl writes, refused.
checkwarn() {
  w=$tmp/warn
  check warn tolvane smartctl /dev/nvme0
  check warn ata smartctl --ata /dev/nvme0
  row warn tolvane '1 Critical_Warning 0x0 0.00 0 0 - - - 0'
  row warn ata ' 14 Critical_Warning        0x0003   100   100   010    Pre-fail  Always       -       0'
  withopts "" 0 PASSED
  row warn ata-opts 'Device Model:                       QEMU NVMe Ctrl'

  check warn tolvane-fail smartctl-fail /dev/nvme0
  check warn ata-fail smartctl-fail --ata /dev/nvme0
  row warn tolvane-fail '1 Critical_Warning 0x0 4.00 4 0 - - - 4'
  row warn ata-fail ' 14 Critical_Warning        0x0003   000   000   010    Pre-fail  Always   FAILING_NOW 4'
  withopts -fail 8 FAILED!
  row warn ata-opts-fail ' 14 Critical_Warning        0x0003   000   000   010    Pre-fail  Always   FAILING_NOW 4'
  [ "$(rc warn ata-opts-fail)" = 24 ] ||
    fail "warn: ata-opts-fail: exit status $(rc warn ata-opts-fail), want 8 + 16"
  # smartctl -A alone adds no bit for a failing attribute, and nor does the
  # ATA view. With the health check, -H, the report read on standard input
  # gets bit 4 in the ATA view.
  st=$(rc warn smartctl-fail)
  [ "$(rc warn ata-fail)" = "$st" ] ||
    fail "warn: ata-fail: exit status $(rc warn ata-fail), want smartctl's $st"
  check warn ata-health smartctl-health --ata -
  row warn ata-health ' 14 Critical_Warning        0x0003   000   000   010    Pre-fail  Always   FAILING_NOW 4'
  [ "$(rc warn ata-health)" = 16 ] ||
    fail "warn: ata-health: exit status $(rc warn ata-health), want 16"

  st=$(rc warn smartctl-user)
  if ! grep -q ' failed: Permission denied$' "$w/smartctl-user.out" ||
    [ $((st & 2)) -eq 0 ]; then
    fail "warn: smartctl as a user was not refused the device (exit status $st)"
  fi
  check warn tolvane-user smartctl-user /dev/nvme0
  check warn ata-user smartctl-user --ata /dev/nvme0
  passed warn ata-user smartctl-user

  for m in $kmods; do
    [ "$(rc warn "insmod-$m")" = 0 ] || {
      fail "warn: insmod $m: $(cat "$w/insmod-$m.err"), so no ATA disk"
      return
    }
  done
  st=$(rc warn smartctl-sda)
  if ! grep -q '^ID# ATTRIBUTE_NAME  ' "$w/smartctl-sda.out" ||
    [ $((st & 7)) -ne 0 ]; then
    fail "warn: smartctl read no attributes of the ATA disk (exit status $st)"
  fi
  check warn tolvane-sda smartctl-sda /dev/sda
  check warn ata-sda smartctl-sda --ata /dev/sda
  passed warn ata-sda smartctl-sda
  withopts -sda 0 PASSED
  grep -q '^Power mode is: *ACTIVE or IDLE$' "$w/smartctl-opts-sda.out" ||
    fail "warn: smartctl -A $readopts /dev/sda checked no power mode"
  passed warn ata-opts-sda smartctl-opts-sda
  # Its SCSI generic and bsg nodes read as the disk does.
  for n in sg:/dev/sg0 bsg:/dev/bsg/0:0:0:0; do
    dev=${n#*:}
    n=${n%%:*}
    grep -q '^ID# ATTRIBUTE_NAME  ' "$w/smartctl-$n.out" ||
      fail "warn: smartctl read no attributes of the ATA disk at $dev (exit status $(rc warn "smartctl-$n"))"
    check warn "tolvane-$n" "smartctl-$n" "$dev"
    check warn "ata-$n" "smartctl-$n" --ata "$dev"
    passed warn "ata-$n" "smartctl-$n"
  done
  # These are refused, with the reason or as no drive, and smartctl never
  # runs.
  sectors='smartctl writes sectors of the disk to reach the disks behind it'
  for n in jmb:"jmb39x,0,force" jmbq:"jmb39x-q,1,s62,force" \
    jms:"jms56x,0,force" scsitty:; do
    t=${n#*:}
    n=${n%%:*}
    want="tolvane: -d: with '$t' $sectors; smartctl run by your own rights can still give tolvane a report: smartctl -A -d TYPE DEVICE | tolvane -"
    [ -n "$t" ] || want="tolvane: '/dev/ttyS3': $knodrive"
    if [ -s "$w/$n.out" ] || [ "$(rc warn $n)" != 2 ] ||
      [ "$(head -n 1 "$w/$n.err")" != "$want" ]; then
      fail "warn: $n was not refused: exit status $(rc warn $n), standard error: $(cat "$w/$n.err")"
    fi
    [ ! -e "$w/$n.args" ] || fail "warn: $n ran smartctl: $(cat "$w/$n.args")"
  done
  cmp -s "$tmp/ata.was" "$tmp/ata.img" ||
    fail "warn: the ATA disk's sectors changed: $(cmp "$tmp/ata.was" "$tmp/ata.img")"
}

# The rows worked out here must first agree with the expected tables of the
# fixtures that smartctl printed on such a controller.
for f in nvme0-after-io nvme0-health-warning-0x04 nvme1-missing; do
  "$reftable" "$here/../tests/data/$f.txt" >"$tmp/$f.rows"
  cmp -s "$tmp/$f.rows" "$here/../tests/data/$f.out" ||
    fail "reftable disagrees with tests/data/$f.out"
  "$reftable" --ata "$here/../tests/data/$f.txt" >"$tmp/$f.ata"
  cmp -s "$tmp/$f.ata" "$here/../tests/data/$f.ata" ||
    fail "reftable --ata disagrees with tests/data/$f.ata"
done

# Boot both at once: each VM keeps one host core busy. The second gets the
# ATA disk, on the PIIX IDE controller of QEMU's default machine, and a
# monitor on a pipe that raise writes to; QEMU writes its answers to a
# file.
boot io io
mkfifo "$tmp/warn.qmp.in"
: >"$tmp/warn.qmp.out"
# The ATA disk is a file of the host's. Its first sectors, where smartctl's
# jmb39x and jms56x types write, are random: if they are unchanged after
# the VM, nothing wrote to them.
{ head -c 65536 /dev/urandom; head -c $((4 * 1024 * 1024 - 65536)) /dev/zero; } \
  >"$tmp/ata.img"
cp "$tmp/ata.img" "$tmp/ata.was"
boot warn warn \
  -drive "file=$tmp/ata.img,format=raw,if=none,id=ata" \
  -device "ide-hd,drive=ata,bus=ide.0" \
  -chardev "pipe,id=qmp,path=$tmp/warn.qmp" -mon "chardev=qmp,mode=control"
raise warn &
echo $! >"$tmp/raise.pid"
finish io && checkio
finish warn
st=$?
wait "$(cat "$tmp/raise.pid")"
rm "$tmp/raise.pid"
[ $st -ne 0 ] || checkwarn

[ $failed -eq 0 ] && echo "e2e: ok"
exit $failed
