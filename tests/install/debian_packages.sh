#!/usr/bin/env bash
# Builds the Debian packages as ./run package does (lintian clean included)
# and checks them without touching the system: their control data and
# contents, the example host built against commlog-dev unpacked into a
# temporary root, the manual page, and install and removal in a temporary
# dpkg root.
#   debian_packages.sh SOURCE_DIR OUT_DIR CXX_COMPILER PROJECT_VERSION
set -euo pipefail
src=$1 out=$2 cxx=$3 project_version=$4
source "$(dirname "$0")/scratch.sh"
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[[ $version == "$project_version" ]] ||
  fail "debian/changelog is at $version, the project at $project_version: add a changelog entry"

quietly "$tmp/build-packages.log" "$src/debian/build-packages" "$src" "$out" "${COMMLOG_JOBS:-$(nproc)}"
deb() { echo "$out/${1}_${version}_$(dpkg --print-architecture).deb"; }
for p in commlog commlog-tools commlog-dev commlog-dbgsym commlog-tools-dbgsym; do
  [[ -f $(deb "$p") ]] || fail "no package $p"
done

# Control data.
maintainer=$(dpkg-deb -f "$(deb commlog)" Maintainer)
[[ $maintainer == *@*.* && $maintainer != *localhost* ]] || fail "Maintainer is '$maintainer'"
depends() { dpkg-deb -f "$(deb "$1")" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//'; }
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libc6 libstdc++6; do
  depends commlog | grep -qxF "$p" || fail "commlog does not depend on $p"
done
dpkg-deb -f "$(deb commlog-dev)" Depends | grep -qF "commlog (= $version)" ||
  fail "commlog-dev does not depend on commlog of its own version"
dpkg-deb -e "$(deb commlog)" "$tmp/control"
[[ $(sort "$tmp/control/conffiles") == $'/etc/commlog/commlog-host.ini\n/etc/commlog/filter_log.ini' ]] ||
  fail "the conffiles are: $(cat "$tmp/control/conffiles")"

# Contents, unpacked side by side as an installed system would hold them.
root=$tmp/root
for p in commlog commlog-tools commlog-dev; do dpkg-deb -x "$(deb "$p")" "$root"; done
private=$root/usr/lib/$arch/commlog
for f in usr/bin/commlog-dump usr/lib/$arch/commlog/libcominfo.so.1 usr/lib/$arch/commlog/lang/en.lang \
         usr/include/commlog/CommLog.h usr/include/commlog/WindowMessage.h \
         usr/lib/$arch/cmake/CommLog/CommLogConfig.cmake usr/lib/$arch/pkgconfig/commlog.pc \
         usr/share/man/man1/commlog-host.1.gz usr/share/man/man1/commlog-dump.1.gz \
         usr/share/doc/commlog-dev/examples/minimal-host/main.cpp usr/share/doc/commlog/examples/sample.dat; do
  [[ -e $root/$f ]] || fail "the packages lack /$f"
done
[[ $(readlink "$root/usr/bin/commlog-host") == ../lib/$arch/commlog/commlog-host ]] ||
  fail "/usr/bin/commlog-host links to '$(readlink "$root/usr/bin/commlog-host")'"
for ini in filter_log.ini commlog-host.ini; do
  [[ $(readlink "$private/$ini") == /etc/commlog/$ini ]] || fail "$ini in the private directory is no link to /etc/commlog"
done
for program in usr/bin/commlog-dump usr/lib/$arch/commlog/commlog-host usr/lib/$arch/commlog/libcominfo.so.1; do
  file -L "$root/$program" | grep -q ", stripped" || fail "/$program is not stripped"
done
grep -qx 'prefix=/usr' "$root/usr/lib/$arch/pkgconfig/commlog.pc" || fail "commlog.pc has another prefix"
for module in commlog cominfo; do
  pc() { PKG_CONFIG_PATH=$root/usr/lib/$arch/pkgconfig pkg-config "$@" "$module"; }
  [[ $(pc --modversion) == "$version" ]] && pc --atleast-version="$version" ||
    fail "$module.pc: --modversion says '$(pc --modversion)', not $version"
done

# The host started through /usr/bin finds the plug-in beside its program.
quietly "$tmp/host.log" "$root/usr/bin/commlog-host" -NetTap \
  --feed "replay:$root/usr/share/doc/commlog/examples/sample.dat" --do feed --state "$tmp/state.json" --exit
[[ $(jq -r '.labels.countpos' "$tmp/state.json") == */[1-9]* ]] || fail "the unpacked host logged nothing"

# A host built against the unpacked commlog-dev and its plug-in.
quietly "$tmp/configure.log" cmake -S "$root/usr/share/doc/commlog-dev/examples/minimal-host" -B "$tmp/example" \
  -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
  -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
quietly "$tmp/build.log" cmake --build "$tmp/example"
quietly "$tmp/example.log" "$tmp/example/minimal-host" -NetTap
grep -qF "$private/libcominfo.so.1" "$tmp/example/build.ninja" || fail "minimal-host was not given the packaged plug-in"

zcat -f "$root"/usr/share/doc/commlog/README.md* | grep -q "^# commlog, installed" ||
  fail "commlog's README is not the one for an installed system"

# commlog-tools alone holds every dump its manual page's examples name.
tools=$tmp/tools-root
dpkg-deb -x "$(deb commlog-tools)" "$tools"
mapfile -t named < <(MANWIDTH=200 man -l -P cat "$tools/usr/share/man/man1/commlog-dump.1.gz" 2>/dev/null | grep -oE '/[^ ]+\.dat' | sort -u)
((${#named[@]} > 0)) || fail "commlog-dump's manual page names no sample dump"
for dump in "${named[@]}"; do
  "$tools/usr/bin/commlog-dump" "$tools$dump" | grep -q '^entry 0 ' ||
    fail "commlog-dump's manual page names $dump, which commlog-tools alone does not hold"
done

# man commlog-dump, reached through the manual path as after installing.
MANPATH=$root/usr/share/man man -P cat commlog-dump 2>"$tmp/man.err" | grep -q "commlog-dump - print the packets" ||
  { cat "$tmp/man.err" >&2; fail "man commlog-dump shows no page"; }

# Install into a temporary dpkg root, remove: only the conffiles stay, and
# purging takes them too.
admin=$tmp/dpkg
mkdir -p "$admin/var/lib/dpkg/info" "$admin/var/lib/dpkg/updates"
touch "$admin/var/lib/dpkg/status" "$admin/var/lib/dpkg/available"
left() { find "$admin" -path "$admin/var/lib/dpkg" -prune -o \( -type f -o -type l \) -print | sed "s|^$admin||" | sort; }
quietly "$tmp/dpkg-i.log" dpkg --root="$admin" --force-not-root --force-depends \
  -i "$(deb commlog)" "$(deb commlog-tools)" "$(deb commlog-dev)"
for program in commlog-host commlog-dump; do
  [[ $("$admin/usr/bin/$program" --version) == "$program $version" ]] ||
    fail "the installed $program --version says '$("$admin/usr/bin/$program" --version)'"
done

# The installed host, started as commlog-host, reads /etc/commlog/filter_log.ini.
# The dpkg root's /etc lies over the system's in a mount namespace of this
# test alone, so the package's absolute links resolve into the dpkg root.
if unshare -m true 2>/dev/null; then
  records() {
    quietly "$tmp/installed-host.log" unshare -m bash -c '
      mount -t overlay overlay -o "lowerdir=$1/etc:/etc" /etc &&
        PATH=$1/usr/bin:$PATH commlog-host -NetTap --feed "replay:$2" --do feed --state "$3" --exit' \
      - "$admin" "$admin/usr/share/doc/commlog/examples/sample.dat" "$tmp/installed.json"
    jq -r '.labels.countpos' "$tmp/installed.json" | sed 's|.*/ *||'
  }
  all=$(records)
  logins=$("$admin/usr/bin/commlog-dump" --format json "$admin/usr/share/doc/commlog/examples/sample.dat" |
    grep -c '"FunctionNo":200,' || true)
  printf '[options]\nfunctions=200\n' >"$admin/etc/commlog/filter_log.ini"
  ((all > 0 && logins > 0)) && [[ $(records) == $((all - logins)) ]] ||
    fail "the installed host did not keep function 200 out as /etc/commlog/filter_log.ini says"
  cp "$root/etc/commlog/filter_log.ini" "$admin/etc/commlog/filter_log.ini"
else
  echo "the installed host and /etc/commlog: not checked, a mount namespace needs root"
fi
quietly "$tmp/dpkg-r.log" dpkg --root="$admin" --force-not-root --force-depends -r commlog-dev commlog-tools commlog
[[ $(left) == $'/etc/commlog/commlog-host.ini\n/etc/commlog/filter_log.ini' ]] ||
  fail "after dpkg -r these are left: $(left)"
quietly "$tmp/dpkg-p.log" dpkg --root="$admin" --force-not-root --force-depends -P commlog
[[ -z $(left) ]] || fail "after dpkg -P these are left: $(left)"
echo "Debian packages: lintian clean, contents, example host, man page, install and removal: ok"
