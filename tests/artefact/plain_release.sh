#!/bin/bash
# A packager's plain build: cmake -G Ninja -DCMAKE_BUILD_TYPE=Release, nothing else, with GCC
# and with clang, configured: warnings are not errors there (VARNEL_WERROR is off; only the
# presets turn it on), so a compiler or an optimisation level we have not met cannot fail it.
#   plain_release.sh SOURCE_DIR
#
# Configured, not built: what such a build compiles, the presets compile with warnings as errors.
# The native preset is that same Release build (GCC at -O3, where GCC 12 once warned of
# overlapping copies and over-reads that cannot happen), and the sanitizer preset compiles the
# program and the tests with clang, whose warnings do not depend on the optimisation level. The
# two benchmarks GCC's -O3 once warned about, which neither preset builds for the tests (make
# bench does), are compiled here alone, warnings as errors, with both compilers: each by its own
# compile command, which needs neither the packed stores nor the libraries.
set -u
src=$(realpath "$1")
. "$(dirname "$0")/../harness.sh"
new_work_dir
trap remove_work_dir EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

for compiler in g++ clang++; do
  build=$work/$compiler
  if ! cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_CXX_COMPILER="$compiler" >"$work/configure.log" 2>&1; then
    fail "$compiler: the plain configuration failed"
    tail -20 "$work/configure.log" | sed 's/^/  | /'
    continue
  fi
  grep -q '^VARNEL_WERROR:BOOL=OFF$' "$build/CMakeCache.txt" &&
    grep -q -- '-Wall' "$build/build.ninja" && ! grep -q -- '-Werror' "$build/build.ninja" &&
    echo "ok: $compiler: plainly configured, warnings are not errors" ||
    fail "$compiler: a plain configuration makes warnings errors"
  # The compiler's flags of a Release build, and the assertions kept on.
  grep -q -- '-O3' "$build/build.ninja" && ! grep -q -- '-DNDEBUG' "$build/build.ninja" &&
    echo "ok: $compiler: Release at -O3, assertions on" ||
    fail "$compiler: the plain Release build's flags: $(grep -m1 -o 'FLAGS = .*' "$build/build.ninja")"

  cmake -DVARNEL_WERROR=ON "$build" >"$work/configure.log" 2>&1 || fail "$compiler: reconfiguring"
  mapfile -t commands < <(python3 - "$build/compile_commands.json" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith(("/bench/install_vs_tar.cpp", "/bench/store_bench.cpp")):
        print(entry["directory"] + "\t" + entry["command"])
PY
  )
  if [ ${#commands[@]} -ne 2 ]; then
    fail "$compiler: found ${#commands[@]} of the 2 benchmarks' compile commands"
    continue
  fi
  for entry in "${commands[@]}"; do
    source_file=$(grep -o '[^ ]*bench/[a-z_]*\.cpp' <<<"$entry" | tail -1)
    if (cd "${entry%%$'\t'*}" && eval "${entry#*$'\t'}") >"$work/build.log" 2>&1 &&
      ! grep -q 'warning:' "$work/build.log"; then
      echo "ok: $compiler -O3: ${source_file##*/} without a warning"
    else
      fail "$compiler -O3: warnings in ${source_file##*/}"
      grep -E 'warning:|error:' "$work/build.log" | head -10 | sed 's/^/  | /'
    fi
  done
done
exit $failed
