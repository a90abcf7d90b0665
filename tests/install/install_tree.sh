#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses the install as a host
# developer and an operator would: the layout, the example host built with
# find_package(CommLog) alone, pkg-config, the earlier CMake name, and the
# host started through bin/ reading its filter from etc/.
#   install_tree.sh BUILD_DIR SOURCE_DIR LIBDIR CXX_COMPILER CXX_FLAGS PROJECT_VERSION
set -euo pipefail
build=$1 src=$2 libdir=$3 cxx=$4 flags=$5 version=$6
source "$(dirname "$0")/scratch.sh"
prefix=$tmp/prefix
private=$prefix/$libdir/commlog

quietly "$tmp/install.log" cmake --install "$build" --prefix "$prefix"

for f in bin/commlog-dump "$libdir"/commlog/commlog-host "$libdir"/commlog/libcominfo.so.1 \
         "$libdir"/commlog/lang/zh.lang "$libdir"/commlog/lang/en.lang \
         etc/commlog/filter_log.ini etc/commlog/commlog-host.ini \
         include/commlog/X7SDK.h include/commlog/i18n.h include/commlog/ObjectPool.h \
         include/commlog/X7CommObject.h include/commlog/USysConfigInterface.h \
         include/commlog/CollectObject.h include/commlog/CommLog.h include/commlog/WindowMessage.h \
         "$libdir"/cmake/CommLog/CommLogConfig.cmake "$libdir"/cmake/cominfo/cominfoConfig.cmake \
         "$libdir"/pkgconfig/commlog.pc "$libdir"/pkgconfig/cominfo.pc \
         share/man/man1/commlog-host.1 share/man/man1/commlog-dump.1 \
         share/doc/commlog/host-cli.md share/doc/commlog/sdk/sdk.md share/doc/commlog/examples/sample.dat \
         share/commlog-tools/sample.dat \
         share/doc/commlog/sdk/examples/minimal-host/main.cpp; do
  [[ -e $prefix/$f ]] || fail "the install lacks $f"
done
module=$("$prefix/bin/commlog-host" --help | sed -n 's/^ *--module PATH .*default \([^ ]*\) beside the program$/\1/p')
[[ -n $module && -f $private/$module ]] || fail "the default --module '$module' is not in $private"
[[ ! -e $prefix/lib/libcominfo.so && ! -e $private/libcominfo.so ]] ||
  fail "a libcominfo.so link was installed: the plug-in is loaded by path, not linked"

# Relative links that resolve inside the prefix.
for link in bin/commlog-host:"$libdir"/commlog/commlog-host \
            "$libdir"/commlog/filter_log.ini:etc/commlog/filter_log.ini \
            "$libdir"/commlog/commlog-host.ini:etc/commlog/commlog-host.ini; do
  from=$prefix/${link%%:*} to=$prefix/${link#*:}
  [[ -L $from && $(readlink "$from") != /* ]] || fail "${link%%:*} is no relative link"
  [[ $(readlink -f "$from") == "$(readlink -f "$to")" ]] || fail "${link%%:*} does not lead to ${link#*:}"
done

# The installed README is an admin's: nothing of the checkout, no picture,
# and each page and path it names is in the install.
readme=$prefix/share/doc/commlog/README.md
! grep -nE '\./run|build/|!\[|\]\(' "$readme" || fail "the installed README speaks of the checkout or links a file"
for page in $(grep -oE '\b[a-z-]+\.md\b' "$readme" | grep -vx README.md | sort -u); do
  [[ -f $prefix/share/doc/commlog/$page ]] || fail "the installed README names $page, which is not installed"
done
for path in $(grep -oE '/usr/share/[a-z/-]+\.dat' "$readme" | sort -u); do
  [[ -f $prefix/${path#/usr/} ]] || fail "the installed README names $path, which is not installed"
done

soname=$(readelf -d "$private/libcominfo.so.1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ $soname == libcominfo.so.1 ]] || fail "soname is '$soname', not libcominfo.so.1"
if grep -rqF "$build" "$prefix/$libdir/cmake" "$prefix/$libdir/pkgconfig"; then
  fail "the installed package files point into the build tree $build"
fi

# pkg-config, under both names: the project's version, the headers' flags
# and Qt Core's, the plug-in's path, and no library of ours to link.
for module in commlog cominfo; do
  pc() { PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config "$@" "$module"; }
  [[ $(pc --modversion) == "$version" ]] || fail "$module: --modversion says '$(pc --modversion)', not $version"
  pc --atleast-version="$version" && ! pc --atleast-version="${version%%.*}.999" ||
    fail "$module: --atleast-version does not compare with $version"
  [[ $(pc --variable=plugin) == "$private/libcominfo.so.1" ]] || fail "$module: plugin is '$(pc --variable=plugin)'"
  [[ " $(pc --cflags) " == *" -I$prefix/include/commlog "* ]] || fail "$module: cflags are '$(pc --cflags)'"
  [[ " $(pc --libs) " == *" -lQt6Core "* && $(pc --libs) != *cominfo* ]] || fail "$module: libs are '$(pc --libs)'"
done

# The example host, built against the prefix alone.
quietly "$tmp/configure.log" cmake -S "$src/examples/minimal-host" -B "$tmp/example" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
quietly "$tmp/build.log" cmake --build "$tmp/example"
quietly "$tmp/example.log" "$tmp/example/minimal-host" -NetTap
grep -q "captured 2 packets" "$tmp/example.log" || { cat "$tmp/example.log" >&2; fail "minimal-host said no success"; }
grep -qF "$private/libcominfo.so.1" "$tmp/example/build.ninja" ||
  fail "minimal-host was not given the installed plug-in's path"

# Hosts that ask for the earlier name get the same plug-in.
mkdir "$tmp/old-name"
cat >"$tmp/old-name/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(old-name LANGUAGES CXX)
find_package(cominfo 1 REQUIRED)
get_target_property(plugin cominfo::plugin IMPORTED_LOCATION)
get_target_property(headers cominfo::headers INTERFACE_INCLUDE_DIRECTORIES)
message(STATUS "plugin=${plugin} headers=${headers}")
CMAKE
quietly "$tmp/old-name.log" cmake -S "$tmp/old-name" -B "$tmp/old-name/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
grep -qF "plugin=$private/libcominfo.so.1 headers=$prefix/include/commlog" "$tmp/old-name.log" ||
  { cat "$tmp/old-name.log" >&2; fail "find_package(cominfo) does not give the installed plug-in and headers"; }

# The host started through bin/ reads etc/commlog/filter_log.ini: keeping
# function 200 out of the log leaves exactly the sample's other packets.
sample=$prefix/share/doc/commlog/examples/sample.dat
records() {
  quietly "$tmp/host.log" "$prefix/bin/commlog-host" -NetTap --feed "replay:$sample" --do feed \
    --state "$tmp/state.json" --exit
  jq -r '.labels.countpos' "$tmp/state.json" | sed 's|.*/ *||'
}
all=$(records)
logins=$("$prefix/bin/commlog-dump" --format json "$sample" | grep -c '"FunctionNo":200,' || true)
((all > 0 && logins > 0)) || fail "the replay of the sample kept $all records, $logins of them logins"
printf '[options]\nfunctions=200\n' >"$prefix/etc/commlog/filter_log.ini"
[[ $(records) == $((all - logins)) ]] ||
  fail "with function 200 filtered out the log holds $(records) records, not $((all - logins))"
echo "install tree, example host, pkg-config, the earlier name and the host's filter: ok"
