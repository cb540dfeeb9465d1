#!/usr/bin/env bash
# Sets the machine up, builds the player (with the sample game and package it serves) and runs
# the demo game against the sample content.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target quarn_player
exec ./build/default/apps/player/quarn_player "$@"
