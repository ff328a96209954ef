#!/usr/bin/env bash
# Installs what is missing, builds the game in the optimised configuration and
# runs its main job on the sample data. The job runs in build/run, where its
# log ("HYL9.log") and anything else it writes land; data/ is only read.
# Extra arguments go to the game (see app/main.cpp); without any, the job tours
# the sample levels: SAMPLE, its internal chunk ROOM, then the baked SAMPLEB.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DARVENNE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
mkdir -p build/run
cd build/run
if [ "$#" -eq 0 ]; then
  set -- -level DATA:/LEVELS/SAMPLE/SAMPLE.QLM -chunk DATA:/LEVELS/SAMPLE/ROOM.QLM \
    -level DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM
fi
exec ../release/app/hyl -root "$(cd ../../data && pwd)" "$@"
