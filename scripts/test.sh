#!/usr/bin/env bash
# Runs the whole test suite against the build that scripts/install.sh made.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORBELL_BUILD_DIR:-$root/build}"

cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# Sanitizer builds, each in a build directory of its own made with clang, and built only as far as
# its tests need: the framework is compiled again in each. setarch -R turns address-space
# randomisation off for them, which clang 14's ThreadSanitizer needs on recent kernels.
no_aslr=(setarch "$(uname -m)" -R)
"${no_aslr[@]}" true 2>/dev/null || no_aslr=()
clang_cmake=(env CC=clang CXX=clang++ cmake -S "$root" -G Ninja -DCMAKE_BUILD_TYPE=Release)

# ThreadSanitizer: audio, state and editor threads on each plug-in at once, editors under Xvfb.
tsan="${build}-tsan"
"${clang_cmake[@]}" -B "$tsan" -DQUORBELL_TSAN=ON -DQUORBELL_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" --parallel "$(nproc)" --target \
    conformance_threads_sorvane conformance_threads_kestrum conformance_threads_ondrel
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "${no_aslr[@]}" ctest --test-dir "$tsan" -R '^conformance_threads_' --output-on-failure

# libFuzzer with AddressSanitizer and UBSan: each plug-in's state loader for a bounded time
# (QUORBELL_FUZZ_SECONDS, default 60), from the committed seeds plus what earlier runs found.
# Inputs reach one byte past the largest state a plug-in takes (64 KiB, common/StoredStateSize.h)
# after the targets' mode byte, so both sides of that bound are tried.
fuzz="${build}-fuzz"
"${clang_cmake[@]}" -B "$fuzz" -DQUORBELL_FUZZ=ON -DQUORBELL_BUILD_TESTS=ON \
    -DQUORBELL_BUILD_BENCHMARKS=OFF
cmake --build "$fuzz" --parallel "$(nproc)" --target quorbell_fuzzers
for plugin in sorvane kestrum ondrel; do
    mkdir -p "$fuzz/corpus/$plugin"
    "${no_aslr[@]}" "$fuzz/fuzz/fuzz_${plugin}_state" \
        -max_total_time="${QUORBELL_FUZZ_SECONDS:-60}" -max_len=65538 -timeout=10 \
        -rss_limit_mb=4096 -dict="$root/fuzz/state.dict" -artifact_prefix="$fuzz/${plugin}-" \
        "$fuzz/corpus/$plugin" "$root/fuzz/corpus"
done

# The same sanitized build also runs the host-call tests through each plug-in's VST 3 module,
# where a read or write past the host's arrays or the framework's input copy, or arithmetic out of
# range, would show: blocks longer than the host announced and the cutting of such blocks on its
# own, process calls that break the rules beside well-formed ones and the check of a call's buses
# on its own, and the other calls a faulty host makes. Only these tests are built there; the others
# run in the main build above.
cmake --build "$fuzz" --parallel "$(nproc)" --target \
    conformance_long_block_tests conformance_block_pieces_tests \
    conformance_malformed_process_tests conformance_arranged_buses_tests \
    conformance_hostile_call_tests
"${no_aslr[@]}" ctest --test-dir "$fuzz" \
    -R '^conformance_(long_block|block_pieces|malformed_process|arranged_buses|hostile_call)_tests$' \
    --output-on-failure
