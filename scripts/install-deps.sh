#!/usr/bin/env bash
# Installs the Debian packages Tobrin needs to build, test and run.
# Packages already installed are left alone; apt-get runs only when something is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
    libsodium-dev libbenchmark-dev
    fonts-liberation2 fonts-dejavu-core
    libhunspell-dev hunspell-en-us libexpat1-dev
    qt6-charts-dev libqt6opengl6-dev
    desktop-file-utils appstream libglib2.0-bin shared-mime-info
    postgresql libqt6sql6-psql libpq-dev
    qt6-httpserver-dev qt6-websockets-dev openssl
    libqrencode-dev zbar-tools
    chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
else
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
