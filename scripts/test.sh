#!/usr/bin/env bash
# Builds and runs every test: the plain build, the ASan + UBSan build, the
# threaded tests under TSan, and each fuzz target for a bounded time.
# FUZZ_SECONDS (default 30) sets the time of each fuzz target; JOBS (default:
# the number of cores) the parallel jobs of the builds and of ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh --browser-test

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
passed=0
failed=0

# ctest prints "NN% tests passed, F tests failed out of T"; the counts are
# gathered so that one closing line speaks for every build.
run_ctest() {
  local dir=$1; shift
  local log="$dir/ctest.log"
  set +e
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local line
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -1 || true)
  local f=0 t=0
  if [ -n "$line" ]; then
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  fi
  if [ "$rc" -ne 0 ]; then
    # Failed tests are already counted; a run that failed without naming a
    # failed test (ctest itself broke, no summary) counts as one failure.
    if [ "$f" -eq 0 ]; then
      failed=$((failed + 1))
    fi
    echo "test: ctest failed in $dir"
    echo "$passed passed, $failed failed"
    exit 1
  fi
}

# Every build compiles through ccache: a second run rebuilds only what
# changed, and the four builds of one run share one cache. The cache is
# ccache's own (CCACHE_DIR, else ~/.cache/ccache); paths are taken relative
# to the repository so that another clone of it hits the same entries.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# configure DIR "TARGET..." [cmake options...]
configure() {
  local dir=$1 targets=$2; shift 2
  # A build directory made with another compiler cannot be switched over.
  local cxx=${CXX:-c++}
  if [ -f "$dir/CMakeCache.txt" ] &&
     ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$(basename "$cxx")\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$jobs" --target $targets
}

# Formatting is checked first and counted like a test: a tree that differs
# from .clang-format fails the command, but the builds still run and report.
echo "== format"
if scripts/format.sh --check; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

echo "== plain build"
configure build all
run_ctest build

# The ASan + UBSan build is clang's, so that the fuzz targets are built in
# it from the same instrumented objects as the tests, not in a build of
# their own.
echo "== ASan + UBSan build, with the fuzz targets"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CC=clang CXX=clang++ configure build-asan "all_tests all_fuzzers" \
  -DTT_SANITIZE=address -DTT_FUZZ=ON -DTT_BUILD_BENCH=OFF
run_ctest build-asan

echo "== TSan build (threaded tests)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
configure build-tsan all_tests -DTT_SANITIZE=thread -DTT_BUILD_BENCH=OFF
run_ctest build-tsan -L threaded

echo "== fuzz targets (${fuzz_seconds}s each)"
for fuzzer in build-asan/fuzz/*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  if [ -d "tests/fuzz/corpus/$name" ]; then
    cp -r "tests/fuzz/corpus/$name/." "$work/"
  fi
  echo "fuzz: $name"
  if "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="build-asan/fuzz-$name-" -print_final_stats=1 "$work" >"build-asan/$name.log" 2>&1; then
    passed=$((passed + 1))
    grep -E "^(stat::number_of_executed_units|Done)" "build-asan/$name.log" || true
  else
    failed=$((failed + 1))
    tail -60 "build-asan/$name.log"
    echo "fuzz: $name found a fault (artifact in build-asan/)"
  fi
  rm -rf "$work"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
