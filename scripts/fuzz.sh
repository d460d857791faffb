#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each for a while,
# starting from the seeds in fuzz/corpus/. Fails when any target reports a
# finding; the input that shows it is kept in build-fuzz/findings/.
#   scripts/fuzz.sh                  every target for 30 s
#   scripts/fuzz.sh 3600             every target for an hour
#   scripts/fuzz.sh 3600 fuzz_header one target (or several) for an hour
# New inputs the fuzzer finds collect in build-fuzz/corpus/, so a later run
# goes on from there.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(fuzz_convert fuzz_ini fuzz_switches fuzz_header fuzz_reply_capture
           fuzz_http_response)
fi

bash scripts/install-deps.sh
dir=build-fuzz
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DVELDIN_FUZZ=ON \
  -DVELDIN_TESTS=OFF -DVELDIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j2 --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/findings"
failed=()
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  max_len=4096
  # Reads must also cross the 32768-byte receive block on their own.
  [ "$name" = reply_capture ] && max_len=70000
  echo "== $target: $seconds s"
  if ! "$dir/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" \
      -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/$name-" \
      "$corpus" "fuzz/corpus/$name" >"$dir/findings/$name.log" 2>&1; then
    failed+=("$target")
    grep -E "FINDING|detail|ERROR|SUMMARY|Test unit written" \
      "$dir/findings/$name.log" || tail -n 20 "$dir/findings/$name.log"
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$dir/findings/$name.log" || true
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (logs and inputs in $dir/findings/)" >&2
  exit 1
fi
echo "fuzz: no findings"
