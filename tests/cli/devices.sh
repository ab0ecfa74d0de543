# Device nodes: what reaches smartctl as one argument, resolved, and what
# is refused as no drive, in a /dev of the tests' own making.

# A device under /dev that a shell would make more of reaches smartctl as
# one argument, and no shell runs.
case_noshell() {
  report ''
  cd "$tmp" || exit 1
  dev='/dev/a b;touch p1 $(touch p2) `touch p3` "q" '\''s'\'' * | touch p4 &&'
  run "$dev"
  expect_args -A "$dev"
  expect_rc 0
  for p in p1 p2 p3 p4; do
    [ ! -e "$tmp/$p" ] || fail "a shell ran: $p exists"
  done
}

# A /dev of the tests' making, for the cases that need nodes of every kind:
# a tmpfs over /dev in a private mount namespace, with nodes, links and
# folders that others may write, and a made-up /proc/devices bound over the
# kernel's to name the majors, so that the real /dev is never touched. The
# case NAME runs the function ns_NAME in there, by cli.sh run again: the
# prefix keeps it from being a case of its own. It needs root, for the
# nodes and the binding, and skips without, or fails under CI=true.
devns() {
  reason=
  unshare=$(command -v unshare)
  if [ "$(id -u)" -ne 0 ]; then
    reason="not root, as the nodes of a /dev of its own need"
  elif [ -z "$unshare" ]; then
    reason="no unshare (package util-linux)"
  elif ! "$unshare" -m --propagation private true 2>"$tmp/err"; then
    reason="no private mount namespace: $(tail -n 1 "$tmp/err")"
  fi
  [ -z "$reason" ] || unable "$reason"
  cat >"$tmp/devices" <<'EOT'
Character devices:
  1 mem
  4 tty
  4 ttyS
 10 misc
 21 sg
 90 twa
 91 twe
 92 twl
240 nvme-generic
241 nvme
242 bsg
249 watchdog

Block devices:
  7 loop
  8 sd
259 blkext
EOT
  cat >"$tmp/devns" <<'EOT'
set -eu
devices=$1
shift
# Nothing mounted here may reach the namespace the tests run in.
mount --make-rprivate /
mount -t tmpfs -o mode=755 tolvane /dev
mount --bind "$devices" /proc/devices
cd /dev
mknod -m 666 null c 1 3
: >.tolvane
mknod sda b 8 0
mknod loop0 b 7 0
mknod nvme0n1 b 259 0
mknod nvme0 c 241 0
mknod ng0n1 c 240 0
mknod sg0 c 21 0
mkdir bsg bus pts
# A devpts of its own: any user makes an entry there by opening its ptmx.
mount -t devpts -o newinstance,ptmxmode=0666 tolvane /dev/pts
mknod bsg/0:0:0:0 c 242 0
mknod twa0 c 90 0
mknod twe0 c 91 0
mknod twl0 c 92 0
mknod watchdog c 249 0
mknod ttyS0 c 4 64
mknod nomajor c 300 0
mkdir -p disk/by-id
ln -s ../../nvme0n1 disk/by-id/nvme-QEMU_e2e
ln -s ../../sda disk/by-id/ata-QEMU_HARDDISK
ln -s disk/by-id byid
: >regular
mkdir dir
ln -s /etc/passwd out
ln -s /etc outdir
ln -s /dev/none dangling
ln -s loopb loopa
ln -s loopa loopb
# Folders that others may write, as /dev/shm, or that a user owns, each
# with a drive's node of root's in it.
mkdir -m 1777 shm
mkdir -m 777 open
mkdir -m 775 grp
mkdir -m 755 user
chown 65534 user
for d in shm open grp user; do
  mknod "$d/sda" b 8 0
done
ln -s /dev/sda shm/link
ln -s shm/sda viashm
exec "$@"
EOT
  "$unshare" -m --propagation private sh "$tmp/devns" "$tmp/devices" \
    sh "$here/cli.sh" -d "$topics" "$bare" "$noargv" "$randrep" \
    "$procstandin" "$reftable" "$version" "ns_$name"
  exit $?
}

# The cases run in devns's /dev alone.
indevns() {
  [ -e /dev/.tolvane ] || {
    echo "FAIL: $name: only for the /dev that devns makes"
    exit 1
  }
}

# What is no drive, or could be changed by others before smartctl opens it,
# is refused with one message, the same whether it exists or not, and
# smartctl never runs: files and folders, nodes of other kinds, links out of
# /dev, anything in a folder that others may write, existing or not, paths
# that leave /dev, loops and paths too long.
case_refused() {
  devns
}

ns_refused() {
  indevns
  report "${mk}A: 1\n"
  # A terminal, /dev/pts/0, while this case holds it open.
  exec 8<>/dev/pts/ptmx
  ln -s /dev/sda "$tmp/in"
  long=/dev/$(printf '%5000s' '' | tr ' ' a)
  # arguments, each after a space, the device last
  while IFS= read -r args; do
    rm -f "$log/args"
    # The long one cut, as a message would cut it.
    ctx="tolvane$(printf '%.80s' "$args")"
    # shellcheck disable=SC2086
    run $args
    for dev in $args; do :; done
    q=$dev
    [ ${#dev} -le 64 ] || q=$(printf '%.64s' "$dev")...
    expect_out ''
    expect_err "tolvane: '$q': $knodrive\n"
    expect_rc 2
    [ ! -e "$log/args" ] || fail "$ctx: smartctl ran"
  done <<EOF
 /dev/regular
 /dev/dir
 /dev
 /dev/
 /dev/null
 /dev/watchdog
 -d 3ware,0 /dev/watchdog
 /dev/ttyS0
 /dev/nomajor
 /dev/twa0
 -d sat /dev/twa0
 /dev/twe0
 -d cciss,0 /dev/twl0
 /dev/out
 /dev/outdir/passwd
 /dev/outdir/tolvane-none
 /dev/dangling
 /dev/loopa
 /dev/loopa/x
 /dev/null/x
 /dev/shm
 /dev/shm/sda
 /dev/shm/link
 /dev/shm/../sda
 /dev/shm/none
 /dev/shm/none/x
 /dev/open/sda
 /dev/open/none
 /dev/grp/sda
 /dev/grp/none
 /dev/user/sda
 /dev/user/none
 /dev/viashm
 /dev/pts
 /dev/pts/ptmx
 /dev/pts/0
 /dev/pts/7
 -d scsi /dev/pts/7
 /dev/pts/7/x
 /dev/pts/./7
 /dev//pts/7
 /dev/../etc/passwd
 /dev/../root/nonexistent
 /dev/../etc
 /dev/none/../../etc/passwd
 /dev/none/./x
 /etc/passwd
 /tmp/nonexistent
 $tmp/in
 sda
 $long
EOF
  ctx=
}

# Drives' nodes reach smartctl as the path they resolve to: block devices,
# NVMe controllers and namespaces, SCSI generic and bsg nodes, and a 3ware
# controller's own node with its type; a path under /dev that does not
# exist goes to smartctl to tell, as the folder that exists, resolved, and
# the rest as given. Messages name the device as it was given.
case_taken() {
  devns
}

ns_taken() {
  indevns
  expect_passes <<EOF
 /dev/sda| -A /dev/sda
 /dev/loop0| -A /dev/loop0
 /dev/nvme0n1| -A /dev/nvme0n1
 /dev/disk/by-id/nvme-QEMU_e2e| -A /dev/nvme0n1
 -d sat /dev/disk/by-id/ata-QEMU_HARDDISK| -A -d sat /dev/sda
 /dev/byid/ata-QEMU_HARDDISK| -A /dev/sda
 /dev/disk/../sda| -A /dev/sda
 /dev//./sda| -A /dev/sda
 /dev/nvme0| -A /dev/nvme0
 -d nvme /dev/ng0n1| -A -d nvme /dev/ng0n1
 /dev/sg0| -A /dev/sg0
 -d cciss,0 /dev/sg0| -A -d cciss,0 /dev/sg0
 /dev/bsg/0:0:0:0| -A /dev/bsg/0:0:0:0
 -d 3ware,0 /dev/twa0| -A -d 3ware,0 /dev/twa0
 -d 3ware,1 /dev/twe0| -A -d 3ware,1 /dev/twe0
 -d 3ware,127 /dev/twl0| -A -d 3ware,127 /dev/twl0
 /dev/nvme9| -A /dev/nvme9
 -d megaraid,0 /dev/bus/0| -A -d megaraid,0 /dev/bus/0
 /dev/disk/by-id/nvme-gone| -A /dev/disk/by-id/nvme-gone
 /dev/byid/nvme-gone| -A /dev/disk/by-id/nvme-gone
 /dev/disk/../nvme9| -A /dev/nvme9
 /dev/pts/../nvme9| -A /dev/nvme9
 /dev/none/x| -A /dev/none/x
EOF
  ctx=
  # A missing path under a folder that resolves longer than it was named
  # may grow past PATH_MAX: to its last byte it goes on, beyond it is
  # refused.
  rest=$(awk 'BEGIN { s = "gone"; while (length(s) < 4079) s = s "/x"
    print substr(s, 1, 4079) }')
  rm -f "$log/args"
  ctx="a path that resolves to PATH_MAX"
  run "/dev/byid/$rest"
  expect_args -A "/dev/disk/by-id/$rest"
  expect_rc 0
  rm -f "$log/args"
  ctx="a path that resolves past PATH_MAX"
  run "/dev/byid/${rest}x"
  expect_err "tolvane: '$(printf '%.64s' "/dev/byid/$rest")...': $knodrive\n"
  expect_rc 2
  [ ! -e "$log/args" ] || fail "smartctl ran for a path past PATH_MAX"
  report 'smartctl 7.3\n\n=== START OF READ SMART DATA SECTION ===\n'
  ctx="tolvane /dev/byid/ata-QEMU_HARDDISK"
  run /dev/byid/ata-QEMU_HARDDISK
  expect_args -A /dev/sda
  expect_err "tolvane: '/dev/byid/ata-QEMU_HARDDISK': no NVMe health section in smartctl's report\n"
  # /proc/devices, read for a character node, is closed before smartctl
  # starts: with room for the two pipes alone, tolvane still runs.
  procstandin
  [ -z "${ASAN_OPTIONS:-}" ] || ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
  report "${mk}A: 1\n"
  ctx="tolvane /dev/nvme0 with 7 descriptors"
  "$timeout" -k 5 20 sh -c 'exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
    ulimit -n 7 && exec "$1" /dev/nvme0' sh "$tolvane" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  expect_out "$hdr\n1 A 0x0 1.00 1 0 - - - 1\n"
  expect_err ''
  expect_rc 0
  ctx=
}
