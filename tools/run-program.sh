#!/usr/bin/env bash
# Builds and starts the standalone program (under a private Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh
exec tools/with-display.sh build/PLAXELS_artefacts/Release/Standalone/PLAXELS "$@"
