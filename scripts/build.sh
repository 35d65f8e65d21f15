#!/usr/bin/env bash
# Installs missing packages, configures once and builds incrementally into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="${QN_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
  # Optimised as users get it, without debug information: a tenth of the disk space and a
  # quarter less build time. A build folder of one's own can take -DCMAKE_BUILD_TYPE=RelWithDebInfo.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "$@"
fi
# QN_WERROR=ON (as CI sets it) makes warnings in our code errors, also in a folder configured before.
if [[ -n "${QN_WERROR:-}" ]]; then
  cmake -S "$root" -B "$build" -DQN_WERROR="$QN_WERROR" >/dev/null
fi
cmake --build "$build"
