#!/usr/bin/env bash
# Starts the standalone program on a display of its own and checks its full screen: it opens full
# screen once; F11, Ctrl+F and Ctrl+Shift+F toggle it; Shift+F11 and a plain F do not. Keys and
# geometry go through the X server (xdotool, xwininfo), as a user's would.
set -u

program="$1"

home=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "${pid}" ]; then
        kill -TERM "${pid}" 2>/dev/null
        for _ in $(seq 1 50); do
            kill -0 "${pid}" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "${pid}" 2>/dev/null
        wait "${pid}" 2>/dev/null
    fi
    rm -rf "${home}"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

HOME="${home}" XDG_CONFIG_HOME="" "${program}" >"${home}/output.log" 2>&1 &
pid=$!

# The program's mapped window; JUCE may replace the first one it made while it starts.
find_window() {
    xdotool search --onlyvisible --name '^PLAXELS$' 2>/dev/null | head -n 1
}

geometry() {
    xwininfo "$@" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                             /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'
}

screen=$(geometry -root)
screen="${screen%%+*}+0+0"

# Waits up to thirty seconds (or $2 tenths) for the window to be full screen (yes) or not (no).
wait_for() {
    for _ in $(seq 1 "${2:-300}"); do
        window=$(find_window)
        if [ -n "${window}" ] && [ "$(geometry -id "${window}")" = "${screen}" ]; then now=yes; else now=no; fi
        [ "${now}" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

window=""
# A loaded machine can take a while to show the first window.
wait_for yes 600 || fail "not full screen at the start: window '${window}' $(geometry -id "${window}") on ${screen}"
sleep 1
wait_for yes || fail "left full screen by itself"

# The screen's centre lies inside the window both full screen and not.
xdotool mousemove $(( ${screen%%x*} / 2 )) $(( $(echo "${screen}" | cut -dx -f2 | cut -d+ -f1) / 2 ))

press() {
    xdotool key "$1"
}

press F11;          wait_for no  || fail "F11 kept full screen"
sleep 1;            wait_for no  || fail "went full screen again by itself"
press F11;          wait_for yes || fail "F11 did not go full screen"
press ctrl+f;       wait_for no  || fail "Ctrl+F kept full screen"
press ctrl+shift+f; wait_for yes || fail "Ctrl+Shift+F did not go full screen"

# A key that must do nothing, then F11: had the first toggled, F11 would toggle it back.
press shift+F11; press F11; wait_for no  || fail "Shift+F11 toggled full screen"
press f;         press F11; wait_for yes || fail "F toggled full screen"

kill -0 "${pid}" 2>/dev/null || fail "the standalone program ended"
echo "full screen at the start and on F11, Ctrl+F and Ctrl+Shift+F only"
