#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks the layout, then builds the
# example host against that prefix alone and runs it, and runs the installed
# commlog-host, which must find the plug-in in ../lib.
#   install_minimal_host.sh BUILD_DIR EXAMPLE_DIR CXX_COMPILER CXX_FLAGS
set -euo pipefail
build=$1 example=$2 cxx=$3 flags=$4

export QT_QPA_PLATFORM=offscreen

tmp=$(mktemp -d /tmp/commlog-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# run LOG COMMAND...: the command's output goes to LOG and is shown on failure.
run() {
  local log=$1 status=0
  shift
  "$@" >"$log" 2>&1 || status=$?
  ((status == 0)) || { cat "$log" >&2; fail "$* exited with $status"; }
}

run "$tmp/install.log" cmake --install "$build" --prefix "$prefix"

for f in bin/commlog-host bin/commlog-dump bin/lang/zh.lang bin/lang/en.lang \
         bin/filter_log.ini bin/commlog-host.ini \
         lib/libcominfo.so.1 lib/cmake/cominfo/cominfoConfig.cmake lib/pkgconfig/cominfo.pc \
         include/cominfo/X7SDK.h include/cominfo/i18n.h include/cominfo/ObjectPool.h \
         include/cominfo/X7CommObject.h include/cominfo/USysConfigInterface.h \
         include/cominfo/CollectObject.h include/cominfo/CommLog.h include/cominfo/WindowMessage.h; do
  [[ -e $prefix/$f ]] || fail "the install lacks $f"
done
soname=$(readelf -d "$prefix/lib/libcominfo.so.1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libcominfo.so.1 ]] || fail "soname is '$soname', not libcominfo.so.1"
if grep -rqF "$build" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  fail "the installed package files point into the build tree $build"
fi

plugin=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --variable=plugin cominfo)
[[ $plugin == "$prefix/lib/libcominfo.so.1" ]] || fail "pkg-config plugin is '$plugin'"
cflags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags cominfo)
[[ " $cflags " == *" -I$prefix/include/cominfo "* ]] || fail "pkg-config cflags are '$cflags'"

# Nothing but the prefix (and the system's Qt) to build against.
run "$tmp/configure.log" cmake -S "$example" -B "$tmp/example" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
run "$tmp/build.log" cmake --build "$tmp/example"
run "$tmp/example.log" "$tmp/example/minimal-host" -NetTap
grep -q "captured 2 packets" "$tmp/example.log" || { cat "$tmp/example.log" >&2; fail "minimal-host said no success"; }
grep -qF "$prefix/lib/libcominfo.so.1" "$tmp/example/build.ninja" ||
  fail "minimal-host was not given the installed plug-in's path"

run "$tmp/host.log" "$prefix/bin/commlog-host" -NetTap --feed demo --count 3 --do feed \
  --state "$tmp/state.json" --exit
grep -q '"visible"' "$tmp/state.json" || fail "the installed commlog-host wrote no window state"
echo "install, example host and installed commlog-host: ok"
