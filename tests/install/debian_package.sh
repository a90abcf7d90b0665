#!/usr/bin/env bash
# Builds the Debian package of this build with CPack and checks its control
# data and contents: the Qt runtime dependencies, the prefix, the conffiles.
#   debian_package.sh BUILD_DIR
set -euo pipefail
build=$1

tmp=$(mktemp -d /tmp/commlog-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$tmp"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == commlog ]] || fail "package name is not commlog"
depends=$(dpkg-deb -f "$deb" Depends)
# One package name a line, versions and alternatives dropped.
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libc6 libstdc++6; do
  grep -qxF "$p" <<<"$names" || fail "Depends lacks $p: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root/opt/commlog
for f in bin/commlog-host bin/commlog-dump bin/lang/zh.lang lib/libcominfo.so.1 \
         include/cominfo/CommLog.h lib/cmake/cominfo/cominfoConfig.cmake; do
  [[ -e $root/$f ]] || fail "the package lacks /opt/commlog/$f"
done
grep -qx "prefix=/opt/commlog" "$root/lib/pkgconfig/cominfo.pc" ||
  fail "cominfo.pc in the package has the wrong prefix: $(grep '^prefix=' "$root/lib/pkgconfig/cominfo.pc")"

# The system's search paths reach into /opt/commlog.
for program in commlog-host commlog-dump; do
  [[ $(readlink "$tmp/root/usr/bin/$program") == /opt/commlog/bin/$program ]] ||
    fail "/usr/bin/$program does not link to /opt/commlog/bin/$program"
done
pc_links=("$tmp"/root/usr/lib/*/pkgconfig/cominfo.pc)
[[ $(readlink "${pc_links[0]}") == /opt/commlog/lib/pkgconfig/cominfo.pc ]] ||
  fail "no pkg-config link in /usr/lib/<multiarch>/pkgconfig"
forwarders=("$tmp"/root/usr/lib/*/cmake/cominfo/cominfoConfig.cmake)
grep -qF 'include("/opt/commlog/lib/cmake/cominfo/cominfoConfig.cmake")' "${forwarders[0]}" ||
  fail "no CMake package forwarder in /usr/lib/<multiarch>/cmake/cominfo"

dpkg-deb -e "$deb" "$tmp/control"
grep -qx /opt/commlog/bin/commlog-host.ini "$tmp/control/conffiles" ||
  fail "commlog-host.ini is not a conffile"
grep -qx /opt/commlog/bin/filter_log.ini "$tmp/control/conffiles" ||
  fail "filter_log.ini is not a conffile"
echo "Debian package $(basename "$deb"): ok; Depends: $depends"
