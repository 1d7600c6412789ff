#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb started for it (with the
# extra server arguments in HX_XVFB_ARGS, such as "-extension GLX").
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

# Xvfb picks a free display number itself and writes it to the file once it accepts clients: a
# number chosen here could be taken by another Xvfb starting at the same moment, and two
# parallel tests would then share one pointer and one screen.
display_file=$(mktemp)
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp ${HX_XVFB_ARGS:-} 3>"${display_file}" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "${xvfb_pid}" 2>/dev/null || true; rm -f "${display_file}"' EXIT

for _ in $(seq 1 300); do
    [ -s "${display_file}" ] && break
    sleep 0.1
done

export DISPLAY=":$(head -n 1 "${display_file}")"
"$@"
