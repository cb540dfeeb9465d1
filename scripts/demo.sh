#!/usr/bin/env bash
# Sets the machine up, builds the player and runs the demo game against the sample content.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec ./build/default/apps/player/quarn_player "$@"
