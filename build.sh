#!/usr/bin/env bash
# Zuvari build driver.
#   ./build.sh          install what is missing, build, run the main job
#   ./build.sh test     install what is missing, build and run every test
#                       (a Release build, the concurrent tests under TSan,
#                       then an ASan+UBSan build)
#   ./build.sh bench    build the benchmarks and run them
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc)

# Debian packages the build, the tests, the reference host and the
# benchmarks use. Installed only when missing.
PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libfribidi-dev unicode-data
  libfreetype-dev fonts-dejavu-core fonts-noto-core
  python3-fonttools libharfbuzz-dev libharfbuzz-bin libpng-dev
  fonts-sil-scheherazade fonts-sil-ezra culmus
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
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
  "test_composer_fonts:FontBase.TwoThreads*:FontCache.Concurrent*:FontCache.InvalidateWaits*"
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

mode=${1:-run}
install_missing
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
  *)
    echo "usage: $0 [run|test|bench]" >&2
    exit 2
    ;;
esac
