#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, Bullet, SQLite) for WebAssembly from Debian's own
# source packages, into build/web-deps/prefix. Nothing is fetched from outside Debian's archive:
# the sources come through a private apt list (the system's apt state is left alone) and the
# toolchain is Debian's emscripten with its prebuilt system libraries. Cached: a library whose
# stamp exists is not built again.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
SRC=$DEPS/src
APT=$DEPS/apt
JOBS=${JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
EMULATOR="/usr/bin/node;--no-experimental-fetch"
mkdir -p "$PREFIX" "$SRC" "$APT/lists/partial"

# The archive and suite the machine's own apt sources name, as a deb-src line.
archive_line() {
  local uri suite
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
    suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  else
    read -r uri suite < <(awk '$1 == "deb" {print $2, $3; exit}' /etc/apt/sources.list)
  fi
  echo "deb-src ${uri:-http://deb.debian.org/debian} ${suite:-bookworm} main"
}

apt_opts=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
          -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "APT::Get::Only-Source=true"
          -o "Debug::NoLocking=true")

fetch_source() { # package, directory glob
  local pkg=$1 glob=$2
  if compgen -G "$SRC/$glob" >/dev/null; then return; fi
  if [ ! -f "$APT/updated" ]; then
    archive_line > "$APT/sources.list"
    mkdir -p "$APT/cache/archives/partial"
    apt-get "${apt_opts[@]}" update -qq
    touch "$APT/updated"
  fi
  (cd "$SRC" && apt-get "${apt_opts[@]}" source -qq "$pkg")
}

build_sdl() {
  [ -f "$DEPS/sdl2.stamp" ] && return
  fetch_source libsdl2 'libsdl2-*/'
  local dir; dir=$(ls -d "$SRC"/libsdl2-*/ | head -1)
  emcmake cmake -S "$dir" -B "$DEPS/build-sdl2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_CROSSCOMPILING_EMULATOR="$EMULATOR" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DCMAKE_C_FLAGS="-fwasm-exceptions" >/dev/null
  cmake --build "$DEPS/build-sdl2" -j"$JOBS" >/dev/null
  cmake --install "$DEPS/build-sdl2" >/dev/null
  touch "$DEPS/sdl2.stamp"
}

# The libraries' own installs leave out the two umbrella headers of src/.
bullet_headers() {
  local dir; dir=$(ls -d "$SRC"/bullet-*/ | head -1)
  cp "$dir"/src/btBulletDynamicsCommon.h "$dir"/src/btBulletCollisionCommon.h "$PREFIX/include/bullet/"
}

build_bullet() {
  [ -f "$DEPS/bullet.stamp" ] && { bullet_headers; return; }
  fetch_source bullet 'bullet-*/'
  local dir; dir=$(ls -d "$SRC"/bullet-*/ | head -1)
  emcmake cmake -S "$dir" -B "$DEPS/build-bullet" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_CROSSCOMPILING_EMULATOR="$EMULATOR" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF -DBULLET2_MULTITHREADING=OFF \
    -DCMAKE_CXX_FLAGS="-fwasm-exceptions" >/dev/null
  cmake --build "$DEPS/build-bullet" -j"$JOBS" --target BulletDynamics BulletCollision LinearMath BulletSoftBody >/dev/null
  for lib in BulletDynamics BulletCollision LinearMath BulletSoftBody; do
    cmake --install "$DEPS/build-bullet/src/$lib" >/dev/null
  done
  bullet_headers
  touch "$DEPS/bullet.stamp"
}

build_sqlite() {
  [ -f "$DEPS/sqlite.stamp" ] && return
  fetch_source sqlite3 'sqlite3-*/'
  local dir; dir=$(ls -d "$SRC"/sqlite3-*/ | head -1)
  mkdir -p "$DEPS/build-sqlite-host"
  # Debian's source has no amalgamation: make sqlite3.c with the host's tools first.
  if [ ! -f "$DEPS/build-sqlite-host/sqlite3.c" ]; then
    (cd "$DEPS/build-sqlite-host" && "$dir/configure" --disable-tcl >/dev/null && make -j"$JOBS" sqlite3.c >/dev/null)
  fi
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  emcc -O2 -fwasm-exceptions -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c \
    "$DEPS/build-sqlite-host/sqlite3.c" -o "$DEPS/build-sqlite-host/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$DEPS/build-sqlite-host/sqlite3.o"
  cp "$DEPS/build-sqlite-host/sqlite3.h" "$DEPS/build-sqlite-host/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null \
    || cp "$DEPS/build-sqlite-host/sqlite3.h" "$PREFIX/include/"
  touch "$DEPS/sqlite.stamp"
}

# Header-only libraries: copies of just their headers, so the web build never searches /usr/include.
copy_headers() {
  [ -f "$DEPS/headers.stamp" ] && return
  mkdir -p "$PREFIX/include"
  cp -r /usr/include/glm "$PREFIX/include/"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/include/stb "$PREFIX/include/"
  touch "$DEPS/headers.stamp"
}

copy_headers
build_sqlite
build_bullet
build_sdl
echo "web-deps: SDL2, Bullet, SQLite and headers ready in $PREFIX"
