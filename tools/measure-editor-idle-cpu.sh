#!/usr/bin/env bash
# By hand, not in CI: how much of one core the editor costs while nothing plays. Under a private
# Xvfb it opens the editor at 1280 x 860 in the UI test host and in the standalone program, with
# the transport stopped, for Silent Mode off, on (pulsing) and on with HX_UITEST_FREEZE=1; after a
# settling time it reads the process's CPU time (procfs) over the measuring time and prints its
# share of one core beside the X server's. Target: well under 2 % in every case.
# usage: tools/measure-editor-idle-cpu.sh [BUILD_FOLDER] (after tools/build.sh; needs xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
host="${build}/tests/ui/plaxels_ui_host"
standalone="${build}/PLAXELS_artefacts/Release/Standalone/PLAXELS"
settle_seconds=5
measure_seconds=20
ticks_per_second=$(getconf CLK_TCK)
# The Silent Mode button, left of its label, in window coordinates of a 1280 x 860 editor.
silent_x=1206
silent_y=28

for file in "${host}" "${standalone}"; do
    [ -x "${file}" ] || { echo "missing ${file}: run tools/build.sh first" >&2; exit 1; }
done

# shellcheck source=tools/private-xvfb.sh
source tools/private-xvfb.sh
program_pid=""
home=""
cleanup() {
    [ -n "${program_pid}" ] && kill "${program_pid}" 2>/dev/null || true
    stop_private_xvfb
    rm -rf "${home}"
}
trap cleanup EXIT
start_private_xvfb

# User plus system time of a process in clock ticks (fields 14 and 15 of its stat line).
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# The largest visible window of a process: the standalone program's main window.
main_window() {
    local best="" best_area=0 id width height
    for id in $(xdotool search --sync --onlyvisible --pid "$1"); do
        eval "$(xdotool getwindowgeometry --shell "${id}")"
        width=${WIDTH}
        height=${HEIGHT}
        if [ $((width * height)) -gt "${best_area}" ]; then
            best="${id}"
            best_area=$((width * height))
        fi
    done
    echo "${best}"
}

start_program() {
    local program="$1" mode="$2" freeze=""
    [ "${mode}" = "frozen" ] && freeze=1
    home=$(mktemp -d)

    if [ "${program}" = "test host" ]; then
        local actions="wait 600000"
        [ "${mode}" != "off" ] && actions="click ${silent_x},${silent_y};${actions}"
        HOME="${home}" HX_UITEST_FREEZE="${freeze}" "${host}" --page=editor --size=1280x860 \
            "--actions=${actions}" --report >/dev/null 2>&1 &
        program_pid=$!
        sleep 1
    else
        HOME="${home}" XDG_CONFIG_HOME="" HX_UITEST_FREEZE="${freeze}" "${standalone}" >/dev/null 2>&1 &
        program_pid=$!
        local window
        window=$(main_window "${program_pid}")
        sleep 1

        if [ "${mode}" != "off" ]; then
            # The editor lies inside the window's own frame, under its title bar.
            eval "$(xdotool getwindowgeometry --shell "${window}")"
            local border=$(((WIDTH - 1280) / 2))
            xdotool mousemove --window "${window}" $((border + silent_x)) $((HEIGHT - border - 860 + silent_y)) click 1
        fi

        xdotool mousemove 1919 1079
    fi
}

stop_program() {
    kill "${program_pid}" 2>/dev/null || true
    wait "${program_pid}" 2>/dev/null || true
    program_pid=""
    rm -rf "${home}"
    home=""
}

share() {
    awk -v ticks="$1" -v hz="${ticks_per_second}" -v seconds="$2" 'BEGIN { printf "%5.2f %%", 100 * ticks / hz / seconds }'
}

printf "%-11s %-12s %9s %9s\n" "program" "Silent Mode" "editor" "Xvfb"
for program in "test host" "standalone"; do
    for mode in off on frozen; do
        start_program "${program}" "${mode}"
        sleep "${settle_seconds}"

        program_before=$(cpu_ticks "${program_pid}")
        xvfb_before=$(cpu_ticks "${xvfb_pid}")
        started=$(date +%s.%N)
        sleep "${measure_seconds}"
        program_after=$(cpu_ticks "${program_pid}")
        xvfb_after=$(cpu_ticks "${xvfb_pid}")
        elapsed=$(awk -v a="${started}" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')

        label="${mode}"
        [ "${mode}" = "on" ] && label="on, pulsing"
        printf "%-11s %-12s %9s %9s\n" "${program}" "${label}" \
            "$(share $((program_after - program_before)) "${elapsed}")" \
            "$(share $((xvfb_after - xvfb_before)) "${elapsed}")"
        stop_program
    done
done
