#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb started for it (see
# private-xvfb.sh for the server's arguments and what happens when it does not answer).
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

# shellcheck source=tools/private-xvfb.sh
source "$(dirname "$0")/private-xvfb.sh"
trap stop_private_xvfb EXIT
start_private_xvfb
"$@"
