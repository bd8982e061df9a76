#!/usr/bin/env bash
# Installs every package that building, running, testing, benchmarking and packaging need on
# Debian 12. Safe to run again: it installs only what is missing.
set -euo pipefail
packages=(
  # The build.
  build-essential cmake ninja-build pkg-config
  # The editor and the tool: Qt 6 Widgets and FluidSynth (libjack-jackd2-dev named, or apt
  # picks libjack-dev for libfluidsynth-dev and removes libjack-jackd2-0), ALSA.
  qt6-base-dev libfluidsynth-dev libjack-jackd2-dev libasound2-dev
  # What the editor reads at every start: the music font, the text font, the soundfont.
  fonts-noto-core fonts-liberation timgm6mb-soundfont
  # Lyric text: encodings and hyphenation.
  libuchardet-dev libhyphen-dev libexttextcat-dev libexttextcat-data
  # Hyphenation dictionaries of the languages most karaoke is sung in.
  hyphen-en-us hyphen-en-gb hyphen-de hyphen-fr hyphen-es hyphen-it hyphen-pt-br hyphen-pt-pt
  hyphen-nl hyphen-pl hyphen-ru hyphen-sv hyphen-da hyphen-no hyphen-cs hyphen-hu hyphen-ro
  hyphen-uk
  # Karaoke videos and discs: FFmpeg's libraries (H.264, AAC, MP4) and LAME for the MP3.
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev libmp3lame-dev
  # The song library's cache: SQLite through Qt SQL.
  libqt6sql6-sqlite libsqlite3-dev
  # The tests: GoogleTest, the independent .KAR reader, the real window under Xvfb.
  libgtest-dev libgmock-dev python3 python3-mido xvfb xauth imagemagick x11-utils
  # The tests' independent reader of videos, CD+G files and subtitles.
  ffmpeg
  # The fuzz targets.
  clang-14 libclang-rt-14-dev
  # The benchmarks: Google Benchmark, and portSMF as the load benchmark's reference reader.
  libbenchmark-dev libportsmf-dev
  # The installed editor: the icon's PNG sizes, the .desktop check, the .deb (dpkg-shlibdeps).
  librsvg2-bin desktop-file-utils dpkg-dev file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
