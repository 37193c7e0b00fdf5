#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds against the installed tree alone: the
# embedding example through pkg-config (with cc and c++ directly) and through find_package, and
# the filters from their sources over the support library. Every build runs and must give the
# expected output.
#
# Environment (set by the CTest test): BUILD_DIR, SOURCE_DIR, GENERATOR, BUILD_TYPE, LIBDIR,
# CC, CXX, CFLAGS, CXXFLAGS, LDFLAGS, VERSION.
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
demo_dir=$SOURCE_DIR/examples/include_demo
expected=$demo_dir/include_demo.expected
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs a program on an input file and compares its standard output with a file; standard error
# must stay empty and the exit status 0.
expect_output() {
  local name=$1 input=$2 expected_file=$3
  shift 3
  local status=0
  "$@" <"$input" >"$work/out" 2>"$work/err" || status=$?
  if [ $status -ne 0 ]; then
    fail "$name ended with status $status: $(cat "$work/err")"
  elif [ -s "$work/err" ]; then
    fail "$name wrote on standard error: $(cat "$work/err")"
  elif ! cmp -s "$work/out" "$expected_file"; then
    fail "$name wrote other output than $expected_file:"
    diff "$expected_file" "$work/out" | head -20 || true
  else
    echo "ok: $name"
  fi
}

# Runs a filter on an input file and compares what it writes with what the build's own filter
# writes on the same input.
expect_same_as_built() {
  local name=$1 built=$2 input=$3
  shift 3
  "$built" <"$input" >"$work/built.out"
  local status=0
  "$@" <"$input" >"$work/out" 2>"$work/err" || status=$?
  if [ $status -ne 0 ] || [ -s "$work/err" ] || ! cmp -s "$work/out" "$work/built.out"; then
    fail "$name differs from $built (status $status): $(cat "$work/err")"
  else
    echo "ok: $name"
  fi
}

needs_shared_runtime() {
  local name=$1 program=$2 wanted=$3
  if readelf -d "$program" | grep -q "NEEDED.*\[libtablescan\.so\.${VERSION%%.*}\]"; then
    [ "$wanted" = yes ] || fail "$name loads libtablescan.so although it should not"
  else
    [ "$wanted" = no ] || fail "$name does not load libtablescan.so"
  fi
}

if [ ! -f "$expected" ]; then
  echo "FAIL: $expected is missing"
  exit 1
fi

# --- Install ------------------------------------------------------------------------------------
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$work/install.log"
lib=$prefix/$LIBDIR
for file in bin/wordtally bin/moreecho bin/tokentag bin/tablescan-rules \
  "$LIBDIR/libtablescan.a" "$LIBDIR/libtablescan.so" "$LIBDIR/libtablescan.so.${VERSION%%.*}" \
  "$LIBDIR/libtablescan.so.$VERSION" "$LIBDIR/libtablescan_support.a" \
  include/tablescan/scanner.h include/tablescan/buffer.h include/tablescan/internal.h \
  include/tablescan/table_set.hpp include/tablescan/token_loop.hpp \
  include/tablescan/finish_output.h include/tablescan/filter_arguments.h \
  include/tablescan/rules.hpp \
  "$LIBDIR/pkgconfig/tablescan.pc" "$LIBDIR/pkgconfig/tablescan-support.pc" \
  "$LIBDIR/cmake/tablescan/tablescanConfig.cmake" \
  "$LIBDIR/cmake/tablescan/tablescanConfigVersion.cmake" \
  "$LIBDIR/cmake/tablescan/tablescanRules.cmake" share/man/man1/tablescan-rules.1 \
  share/man/man1/wordtally.1 share/man/man1/moreecho.1 share/man/man1/tokentag.1 \
  share/man/man3/tablescan.3; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ ! -e "$lib/libtablescan_support.so" ] || fail "the support library is installed shared"
[ "$(readlink "$lib/libtablescan.so")" = "libtablescan.so.${VERSION%%.*}" ] ||
  fail "libtablescan.so does not link to libtablescan.so.${VERSION%%.*}"

printf 'hello, world\n' >"$work/hello.in"
printf ', \n2 words 10 chars\n' >"$work/hello.expected"
expect_output "installed wordtally" "$work/hello.in" "$work/hello.expected" "$prefix/bin/wordtally"

# DESTDIR stages the same tree below it, for the prefix given.
DESTDIR=$work/stage cmake --install "$BUILD_DIR" --prefix /opt/tablescan >/dev/null
[ -x "$work/stage/opt/tablescan/bin/tokentag" ] || fail "DESTDIR: bin/tokentag is not staged"
grep -qx 'prefix=/opt/tablescan' "$work/stage/opt/tablescan/$LIBDIR/pkgconfig/tablescan.pc" ||
  fail "DESTDIR: tablescan.pc does not name the prefix /opt/tablescan"

# --- pkg-config ---------------------------------------------------------------------------------
export PKG_CONFIG_PATH=$lib/pkgconfig
read -r -a cflags <<<"$CFLAGS"
read -r -a cxxflags <<<"$CXXFLAGS"
read -r -a ldflags <<<"$LDFLAGS"
[ "$(pkg-config --modversion tablescan)" = "$VERSION" ] || fail "pkg-config: wrong version"
[ "$(pkg-config --variable=prefix tablescan)" = "$prefix" ] ||
  fail "pkg-config: the prefix is not $prefix"
read -r -a pc_cflags <<<"$(pkg-config --cflags tablescan)"
read -r -a pc_libs <<<"$(pkg-config --libs tablescan)"
read -r -a pc_support <<<"$(pkg-config --cflags --libs tablescan-support)"

# Consumers include tablescan/... only: no folder that the package puts on the include path holds
# headers itself, which would shadow a consumer's own of the same names. A consumer's buffer.h,
# searched after the package's folders, must still be the one found.
for flag in $(pkg-config --cflags-only-I tablescan tablescan-support); do
  dir=${flag#-I}
  if compgen -G "$dir/*.h" >/dev/null || compgen -G "$dir/*.hpp" >/dev/null; then
    fail "pkg-config puts $dir, which holds headers, on the include path"
  fi
done
mkdir "$work/own"
printf '#define OWN_BUFFER_H 1\n' >"$work/own/buffer.h"
printf '#include <buffer.h>\n#ifndef OWN_BUFFER_H\n#error "buffer.h is not the own one"\n#endif\n' \
  >"$work/own/uses_own.c"
"$CC" "${cflags[@]}" "${pc_support[@]}" -I"$work/own" -fsyntax-only "$work/own/uses_own.c" ||
  fail "pkg-config: the package's headers shadow a consumer's buffer.h"

mkdir "$work/pc"
objects=()
for source in "$demo_dir"/*.c "$demo_dir"/*.cpp; do
  object=$work/pc/$(basename "$source").o
  case $source in
  *.c) "$CC" "${cflags[@]}" "${pc_cflags[@]}" -c "$source" -o "$object" ;;
  *.cpp) "$CXX" -std=c++20 "${cxxflags[@]}" "${pc_cflags[@]}" -c "$source" -o "$object" ;;
  esac
  objects+=("$object")
done
"$CXX" "${ldflags[@]}" "${objects[@]}" "${pc_libs[@]}" -o "$work/pc/demo"
needs_shared_runtime "pkg-config demo" "$work/pc/demo" yes
expect_output "pkg-config demo" /dev/null "$expected" env LD_LIBRARY_PATH="$lib" "$work/pc/demo"

"$CXX" -std=c++20 "${cxxflags[@]}" "${ldflags[@]}" "$SOURCE_DIR"/programs/tokentag/*.cpp \
  "${pc_support[@]}" -o "$work/pc/tokentag"
expect_same_as_built "pkg-config tokentag" "$BUILD_DIR/programs/tokentag" \
  "$SOURCE_DIR/samples/sample.txt" env LD_LIBRARY_PATH="$lib" "$work/pc/tokentag"

# --- find_package -------------------------------------------------------------------------------
if ! cmake -S "$SOURCE_DIR/tests/install/consumer" -B "$work/cmake" -G "$GENERATOR" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DTABLESCAN_VERSION="$VERSION" -DDEMO_DIR="$demo_dir" -DPROGRAMS_DIR="$SOURCE_DIR/programs" \
  >"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log"
  fail "find_package: configuring failed"
elif ! cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log"
  fail "find_package: building failed"
else
  needs_shared_runtime "find_package demo (static)" "$work/cmake/demo_static" no
  needs_shared_runtime "find_package demo (shared)" "$work/cmake/demo_shared" yes
  expect_output "find_package demo (static)" /dev/null "$expected" "$work/cmake/demo_static"
  expect_output "find_package demo (shared)" /dev/null "$expected" "$work/cmake/demo_shared"
  for program in tokentag wordtally; do
    expect_same_as_built "find_package $program" "$BUILD_DIR/programs/$program" \
      "$SOURCE_DIR/samples/sample.txt" "$work/cmake/$program"
  done
fi

# The examples' own project, which builds on its own against an installed package: its scanners
# from rules run the installed tablescan-rules through the package's tablescan_rules().
if ! { cmake -S "$SOURCE_DIR/examples" -B "$work/examples" -G "$GENERATOR" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" &&
  cmake --build "$work/examples" && ctest --test-dir "$work/examples" --output-on-failure; } \
  >"$work/examples.log" 2>&1; then
  cat "$work/examples.log"
  fail "examples/ does not build and pass against the installed package"
else
  echo "ok: examples/ against the installed package"
fi

# A version of another major must not be accepted.
mkdir "$work/version"
cat >"$work/version/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(version_check NONE)
find_package(tablescan $((${VERSION%%.*} + 1)) CONFIG QUIET)
if(tablescan_FOUND)
  message(FATAL_ERROR "a request for major $((${VERSION%%.*} + 1)) found tablescan $VERSION")
endif()
EOF
cmake -S "$work/version" -B "$work/version/build" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/version.log" 2>&1 || { cat "$work/version.log"; fail "the version file accepts another major"; }

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the installed tree builds and runs"
