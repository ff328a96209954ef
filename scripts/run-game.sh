#!/usr/bin/env bash
# Installs what is missing, builds the game in the optimised configuration and
# runs its main job on the sample data. The job runs in build/run, where its
# log ("HYL9.log") and anything else it writes land; data/ is only read.
# Extra arguments go to the game (see app/main.cpp); without any, the job tours
# the sample level in its baked form, as the game reads its levels: SAMPLEB,
# then its internal chunk ROOM. The build bakes data/'s XML sample levels with
# tools/levelconvert; data/ keeps the baked files, and a test checks they are
# the build's (`cmake --build build/release --target update_baked_levels`
# refreshes them after a sample level changed).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVENNE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
mkdir -p build/run
cd build/run
if [ "$#" -eq 0 ]; then
  set -- -level DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM -chunk DATA:/LEVELS/SAMPLEB/ROOM.QLM
fi
exec ../release/app/hyl -root "$(cd ../../data && pwd)" "$@"
