#!/usr/bin/env bash
# By hand, not in CI: how much of one core the editor costs, thread by thread, under a private Xvfb
# with the editor at 1280 x 860. Each case starts a fresh program, lets it settle, then reads the
# CPU time of every task of the process (procfs) over the measuring time and prints the share of
# one core of the message thread, the GL render thread, Mesa's GL worker threads, the other
# threads and the whole process, beside the X server's and, in the UI test host, the GL frames
# per second. Sections (all when none is named):
#   silent      the UI test host's editor page and the standalone program with the transport
#               stopped, Silent Mode off, on (pulsing) and on with HX_UITEST_FREEZE=1 (target:
#               the message thread well under 2 %)
#   frame-cap   the idle editor with its GL frames paced to the display and unpaced
#               (HX_PLAXELS_TEST_UNPACED_GL=1), side by side, with the sphere and with the plane alone
#   background  the idle editor with the visual background's `enabled` on and off
#   layer       the editor after a bar played by its `play` and `blocks` steps, once the software
#               layer's effects have died out, and the `editor-playing` page on a dense document
#               (4 x 64 plaxels), each with `enabled` on and off
#   sound       the SOUND tab shown with the transport stopped (its timer at 12 Hz), on the
#               `editor-playing` page with a note of each colour, and there with the chord lane
#               playing a chord every bar strummed half a beat apart (target: stopped well under 2 %)
# usage: tools/measure-editor-idle-cpu.sh [BUILD_FOLDER] [SECTION...]
#        (after tools/build.sh; needs xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."

build="build"
if [ $# -gt 0 ] && [ -d "$1" ]; then
    build="$1"
    shift
fi
sections=("$@")
[ ${#sections[@]} -eq 0 ] && sections=(silent frame-cap background layer sound)

host="${build}/tests/ui/plaxels_ui_host"
standalone="${build}/PLAXELS_artefacts/Release/Standalone/PLAXELS"
settle_seconds=5
measure_seconds=20
# The software layer's waveforms fade by 0.993 a tick: below 0.01 about 22 s after the last note.
layer_settle_seconds=30
ticks_per_second=$(getconf CLK_TCK)
step_seconds=0.05
# The Silent Mode button, left of its label, in window coordinates of a 1280 x 860 editor.
silent_x=1206
silent_y=28
# The SOUND tab's button in the top bar.
sound_x=635
sound_y=28

for file in "${host}" "${standalone}"; do
    [ -x "${file}" ] || { echo "missing ${file}: run tools/build.sh first" >&2; exit 1; }
done

# shellcheck source=tools/private-xvfb.sh
source tools/private-xvfb.sh
program_pid=""
home=""
report=$(mktemp)
cleanup() {
    [ -n "${program_pid}" ] && kill "${program_pid}" 2>/dev/null || true
    stop_private_xvfb
    rm -rf "${home}" "${report}"
}
trap cleanup EXIT
start_private_xvfb

# One line per task of the process: its kind and its user plus system time in clock ticks. The
# name in a stat line is in parentheses and may hold spaces ("OpenGL Renderer"): the fields are
# counted after it.
task_ticks() {
    local pid="$1" task tid name kind
    for task in /proc/"${pid}"/task/*; do
        tid=${task##*/}
        name=$(cat "${task}/comm" 2>/dev/null) || continue
        case "${name}" in
            "OpenGL Renderer") kind=render ;;
            llvmpipe-*) kind=workers ;;
            *) kind=other ;;
        esac
        [ "${tid}" = "${pid}" ] && kind=message
        sed 's/.*) //' "${task}/stat" 2>/dev/null | awk -v tid="${tid}" -v kind="${kind}" '{ print tid, kind, $12 + $13 }'
    done
}

process_ticks() {
    sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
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

# The host with a script: its steps, then the settling wait, then the frame count over the
# measuring time (and a little more, so that the host is still there when the script reads it).
start_host() {
    local page="$1" steps="$2" settle="$3"
    shift 3
    home=$(mktemp -d)
    env HOME="${home}" "$@" "${host}" --page="${page}" --size=1280x860 --after=3000 --report \
        "--actions=${steps}wait $((settle * 1000)); count-frames; wait $((measure_seconds * 1000))" >"${report}" 2>/dev/null &
    program_pid=$!
    # The host's own start, then its steps, 50 ms apart.
    local count
    count=$(awk -F';' '{ print NF - 1 }' <<<"${steps}")
    sleep "$(awk -v n="${count}" -v s="${step_seconds}" -v settle="${settle}" 'BEGIN { print 1 + n * s + settle }')"
}

start_standalone() {
    local mode="$1" freeze=""
    [ "${mode}" = "frozen" ] && freeze=1
    home=$(mktemp -d)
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
    sleep "${settle_seconds}"
}

stop_program() {
    kill "${program_pid}" 2>/dev/null || true
    wait "${program_pid}" 2>/dev/null || true
    program_pid=""
    rm -rf "${home}"
    home=""
}

share() {
    awk -v ticks="$1" -v hz="${ticks_per_second}" -v seconds="$2" 'BEGIN { printf "%6.2f %%", 100 * ticks / hz / seconds }'
}

# Measures the running program and prints its line; the host's frame rate comes with its report.
measure() {
    local label="$1" before after xvfb_before xvfb_after started elapsed fps="-"
    before=$(task_ticks "${program_pid}")
    xvfb_before=$(process_ticks "${xvfb_pid}")
    started=$(date +%s.%N)
    sleep "${measure_seconds}"
    after=$(task_ticks "${program_pid}")
    xvfb_after=$(process_ticks "${xvfb_pid}")
    elapsed=$(awk -v a="${started}" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')

    if [ "${program}" = "host" ]; then
        wait "${program_pid}" 2>/dev/null || true
        fps=$(awk '$1 == "glFramesPerSecond" { print $2 }' "${report}")
    fi

    # A task's ticks over the time: its later count less its earlier one (0 for a new task).
    local -A used=([message]=0 [render]=0 [workers]=0 [other]=0)
    local tid kind ticks
    declare -A first=()
    while read -r tid kind ticks; do first[${tid}]=${ticks}; done <<<"${before}"
    while read -r tid kind ticks; do
        used[${kind}]=$((used[${kind}] + ticks - ${first[${tid}]:-0}))
    done <<<"${after}"
    local total=$((used[message] + used[render] + used[workers] + used[other]))

    printf "%-34s %9s %9s %9s %9s %9s %9s %6s\n" "${label}" "$(share "${used[message]}" "${elapsed}")" \
        "$(share "${used[render]}" "${elapsed}")" "$(share "${used[workers]}" "${elapsed}")" \
        "$(share "${used[other]}" "${elapsed}")" "$(share "${total}" "${elapsed}")" \
        "$(share $((xvfb_after - xvfb_before)) "${elapsed}")" "${fps:--}"
    stop_program
}

# A case in the host: label, page, steps (each followed by ';'), settling time, environment.
host_case() {
    program=host
    start_host "$2" "$3" "$4" "${@:5}"
    measure "$1"
}

# 4 x 64 plaxels across the plane, each lane in its own band.
dense_steps() {
    local lane i steps=""
    for lane in 0 1 2 3; do
        for i in $(seq 0 63); do
            steps+="add-plaxel $(awk -v i="${i}" 'BEGIN { printf "%.4f", (i % 16) / 16 + 0.005 }'),"
            steps+="$(awk -v lane="${lane}" -v i="${i}" 'BEGIN { printf "%.4f", lane / 4 + int (i / 16) / 16 + 0.005 }'),0.05,0.05,${lane};"
        done
    done
    echo "${steps}"
}

printf "%-34s %9s %9s %9s %9s %9s %9s %6s\n" "case" "message" "render" "GL work" "other" "process" "Xvfb" "fps"
for section in "${sections[@]}"; do
    case "${section}" in
        silent)
            for mode in off on frozen; do
                freeze=""
                [ "${mode}" = "frozen" ] && freeze=1
                steps=""
                [ "${mode}" != "off" ] && steps="click ${silent_x},${silent_y};"
                label="${mode}"
                [ "${mode}" = "on" ] && label="on, pulsing"
                host_case "test host, Silent Mode ${label}" editor "${steps}" "${settle_seconds}" HX_UITEST_FREEZE="${freeze}"
            done
            for mode in off on frozen; do
                program=standalone
                start_standalone "${mode}"
                label="${mode}"
                [ "${mode}" = "on" ] && label="on, pulsing"
                measure "standalone, Silent Mode ${label}"
            done
            ;;
        frame-cap)
            host_case "idle editor, frames paced" editor "" "${settle_seconds}"
            host_case "idle editor, frames unpaced" editor "" "${settle_seconds}" HX_PLAXELS_TEST_UNPACED_GL=1
            # Software GL draws the sphere slower than the display's rate: the plane alone shows the cap.
            host_case "idle editor, plane alone, paced" editor "visual showSphere=0;" "${settle_seconds}"
            host_case "idle editor, plane alone, unpaced" editor "visual showSphere=0;" "${settle_seconds}" HX_PLAXELS_TEST_UNPACED_GL=1
            ;;
        background)
            host_case "idle editor, enabled on" editor "" "${settle_seconds}"
            host_case "idle editor, enabled off" editor "visual enabled=0;" "${settle_seconds}"
            ;;
        layer)
            played="add-plaxel 0.02,0.2,0.1,0.2,0;add-plaxel 0.27,0.35,0.1,0.2,1;add-plaxel 0.52,0.5,0.1,0.2,2;"
            played+="add-plaxel 0.77,0.65,0.1,0.2,3;play;blocks 256;"
            host_case "after a bar, enabled on" editor "${played}" "${layer_settle_seconds}"
            host_case "after a bar, enabled off" editor "visual enabled=0;${played}" "${layer_settle_seconds}"
            dense=$(dense_steps)
            host_case "playing 4 x 64 plaxels, enabled on" editor-playing "${dense}" "${settle_seconds}"
            host_case "playing 4 x 64 plaxels, enabled off" editor-playing "visual enabled=0;${dense}" "${settle_seconds}"
            ;;
        sound)
            shown="click ${sound_x},${sound_y};"
            notes="add-plaxel 0.02,0.2,0.2,0.2,0;add-plaxel 0.27,0.35,0.2,0.2,1;add-plaxel 0.52,0.5,0.2,0.2,2;"
            notes+="add-plaxel 0.77,0.65,0.2,0.2,3;"
            host_case "SOUND tab, stopped" editor "${shown}" "${settle_seconds}"
            host_case "SOUND tab, playing" editor-playing "${notes}${shown}" "${settle_seconds}"
            host_case "SOUND tab, playing, slow strum" editor-playing "${notes}chord-mode 1;chord-ticks 24;${shown}" "${settle_seconds}"
            ;;
        *)
            echo "unknown section ${section}" >&2
            exit 2
            ;;
    esac
done
