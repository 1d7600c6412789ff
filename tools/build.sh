#!/usr/bin/env bash
# Configures and builds the project into build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/setup-debian.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
