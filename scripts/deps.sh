# Sourced by the set-up commands: makes sure the Debian packages the game needs are present.
# As root it installs what is missing; otherwise it prints the one apt-get line to run and fails.
RR_PACKAGES="build-essential cmake ninja-build pkg-config git
  libbullet-dev libsdl2-dev libsdl2-ttf-dev libgl-dev libgl1-mesa-dri libpng-dev fonts-dejavu-core
  libsqlite3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libfmt-dev nlohmann-json3-dev libcli11-dev
  libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  clang libclang-rt-14-dev"

rr_ensure_packages() {
    local missing=()
    local p
    for p in $RR_PACKAGES "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "installing: ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "missing Debian packages; run this first:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

rr_jobs() {
    local n
    n=$(nproc 2>/dev/null || echo 2)
    echo "$n"
}

# rr_build DIR [cmake options...]: configure once, then build everything in DIR.
rr_build() {
    local dir=$1
    shift
    cmake -S "$RR_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(rr_jobs)"
}
