#!/usr/bin/env bash
# Zuvari build driver.
#   ./build.sh          install what is missing, build, run the main job
#   ./build.sh test     install what is missing, build and run every test
#                       (a Release build, the concurrent tests under TSan,
#                       then an ASan+UBSan build)
#   ./build.sh bench    build the benchmarks and run them
#   ./build.sh fuzz [seconds]
#                       build the fuzz targets with clang and libFuzzer and
#                       run each for the given time (default 60)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

# Debian packages the build, the tests, the reference host and the
# benchmarks use. Installed only when missing.
PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libfribidi-dev unicode-data
  libfreetype-dev fonts-dejavu-core fonts-noto-core
  python3-fonttools libharfbuzz-dev libharfbuzz-bin libpng-dev
  fonts-sil-scheherazade fonts-sil-ezra culmus fonts-hosny-amiri fonts-sil-lateef fonts-sil-harmattan
  fonts-thai-tlwg fonts-lao fonts-khmeros fonts-sil-mondulkiri
  fonts-lohit-deva fonts-lohit-orya fonts-tibetan-machine fonts-sil-padauk
)

# Only for `./build.sh fuzz`: clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-dev)

install_missing() {  # packages...
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

configure_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() {  # dir
  ctest --test-dir "$1" -j "$JOBS" --output-on-failure --timeout 900
}

# Test programs with concurrent tests, and the filter that selects those.
TSAN_TESTS=(
  "test_frame:Guards.*:AllocPool.*"
  "test_fonts:OKAFetch.*"
  "test_fonts_info:InfoTest.ConcurrentLookupsBesideRebuilds"
  "test_host:HostFonts.ConcurrentLayoutCalls"
  "test_keyboard:KeyboardMutex.*"
  "test_composer_fonts:FontBase.TwoThreads*:FontCache.Concurrent*:FontCache.InvalidateWaits*:FontSvr.TwoThreads*"
  "test_encodings_8bit:CodePageRuns.ConcurrentFirstUsesAgree"
  "test_unicode:CharProps.ConcurrentFirstQueriesAgree"
)

configure_tsan() {
  cmake -S "$ROOT" -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZU_TSAN=ON -DZU_BUILD_BENCH=OFF >/dev/null
  local entry target filter
  for entry in "${TSAN_TESTS[@]}"; do
    target=${entry%%:*}
    filter=${entry#*:}
    cmake --build build/tsan -j "$JOBS" --target "$target"
    local bin
    bin=$(find build/tsan/tests -type f -name "$target" -perm -u+x | head -1)
    TSAN_OPTIONS=halt_on_error=1 "$bin" --gtest_filter="$filter"
  done
}

# Runs every fuzz target for $1 seconds from its committed seeds. What a
# target finds stays under build/fuzz: new inputs in corpus/<target>,
# failing ones in found/<target> (mend the fault, then commit the input to
# tests/fuzz/corpus/<target> so that the test command keeps it fixed).
run_fuzzers() {  # seconds
  local seconds=$1 failed=()
  install_missing "${FUZZ_PACKAGES[@]}"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B build/fuzz -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZU_FUZZ=ON -DZU_SANITIZE=ON \
    -DZU_BUILD_BENCH=OFF >/dev/null
  local targets=() f t
  for f in tests/fuzz/fuzz_*.cpp; do
    t=${f##*/fuzz_}
    targets+=("${t%.cpp}")
  done
  for t in "${targets[@]}"; do
    cmake --build build/fuzz -j "$JOBS" --target "fuzz_$t"
  done
  for t in "${targets[@]}"; do
    mkdir -p "build/fuzz/corpus/$t" "build/fuzz/found/$t"
    echo "== fuzz_$t for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "build/fuzz/tests/fuzz/fuzz_$t" "build/fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="build/fuzz/found/$t/" -print_final_stats=1 \
      || failed+=("$t")
  done
  if [ ${#failed[@]} -ne 0 ]; then
    echo "failing inputs found by: ${failed[*]} (see build/fuzz/found/)" >&2
    return 1
  fi
}

mode=${1:-run}
install_missing "${PACKAGES[@]}"
case "$mode" in
  run)
    configure_build build/release -DCMAKE_BUILD_TYPE=Release
    text=${2:-$'office AVATAR T.V. \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 2026'}
    ./build/release/tools/zuvari-shape --direction=auto --show-runs --png=build/zuvari-shape.png \
      /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$text"
    echo "drawn into build/zuvari-shape.png"
    ;;
  test)
    configure_build build/release -DCMAKE_BUILD_TYPE=Release
    run_tests build/release
    # The concurrent tests once more under ThreadSanitizer.
    configure_tsan
    configure_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZU_SANITIZE=ON \
      -DZU_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      run_tests build/asan
    ;;
  bench)
    configure_build build/release -DCMAKE_BUILD_TYPE=Release
    for b in build/release/bench/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  fuzz)
    run_fuzzers "${2:-60}"
    ;;
  *)
    echo "usage: $0 [run|test|bench|fuzz [seconds]]" >&2
    exit 2
    ;;
esac
