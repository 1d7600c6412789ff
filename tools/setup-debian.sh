#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need, when any is missing.
set -euo pipefail

packages=(
    juce-modules-source cmake ninja-build g++ pkg-config
    libgtest-dev libbenchmark-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libjack-jackd2-dev jackd2 libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev
    xvfb xauth libgl1-mesa-dri mesa-utils libxtst-dev x11-utils xdotool
    liblo-tools
    # The system's own file dialog, which JUCE opens on Linux (the tuning import's chooser).
    zenity
    # Test data: a real Scala scale file, and a locale that writes decimals with a comma.
    yoshimi-data locales-all
    # The piano recordings packed into the embedded bank.
    musescore-general-soundfont-small
    # FluidSynth, which the piano benchmark measures beside the piano voices.
    libfluidsynth-dev
    # Real drum loops (CC0) for the kit tests.
    sonic-pi-samples
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
