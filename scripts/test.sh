#!/usr/bin/env bash
# Runs the whole test suite against the build that scripts/install.sh made.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORBELL_BUILD_DIR:-$root/build}"

cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
