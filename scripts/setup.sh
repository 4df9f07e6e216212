#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the
# fuzzers need. Does nothing when they are all present already.
set -euo pipefail
packages=(cmake make g++ gcc clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libicu-dev libgmp-dev locales zlib1g-dev
          wamerican wngerman wfrench wspanish)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
