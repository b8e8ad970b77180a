# Toolchain for the web build: Debian's emscripten, WebAssembly + WebGL 2. Used through the
# "web" preset (cmake --preset web), which also turns the desktop window, the tests and the
# benchmarks off; scripts/web.sh drives it.
#
# Debian's emscripten works offline only with NODE_PATH pointing at Debian's node modules; CMake
# cannot hand an environment to the compiler, so the caller exports it (web.sh does).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Exceptions stay on: content errors are thrown and caught at load time, as on the desktop.
# Its standard library keeps coroutines under std::experimental (src/platform/compat/coroutine.h
# maps them), which the compiler flags as deprecated at every co_await.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -Wno-deprecated-experimental-coroutine")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
