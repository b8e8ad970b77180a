# The libraries of the web build, made without anything from the network:
# - nlohmann-json, glm and stb are header-only here; their Debian packages are on the build
#   machine. A folder of links to just those headers stands in for /usr/include, so none of the
#   host's other headers can leak into a WebAssembly compile.
# - Bullet is compiled from its Debian source package (scripts/web.sh unpacks it), once per
#   build folder, from its three all-in-one sources.
# - stb's implementations, compiled into libstb.so on the desktop, are compiled here.
# The targets carry the names the desktop build gets from find_package, so the rest of the tree
# does not tell the two apart.

set(STACKRUN_BULLET_SOURCE "" CACHE PATH "Bullet's source tree (Debian's bullet source package)")
if(NOT EXISTS "${STACKRUN_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "web build: STACKRUN_BULLET_SOURCE must name Bullet's unpacked source tree "
                      "(scripts/web.sh fetches Debian's); got '${STACKRUN_BULLET_SOURCE}'")
endif()

set(host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_include}/GL")
foreach(header nlohmann glm stb GL/glcorearb.h)
  if(NOT EXISTS "/usr/include/${header}")
    message(FATAL_ERROR "web build: /usr/include/${header} is missing (scripts/install-deps.sh)")
  endif()
  file(CREATE_LINK "/usr/include/${header}" "${host_include}/${header}" SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${host_include}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${host_include}")

add_library(stackrun_stb STATIC src/platform/web/stb_implementations.c)
target_include_directories(stackrun_stb SYSTEM PUBLIC "${host_include}/stb")
target_compile_options(stackrun_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS stackrun_stb)

add_library(stackrun_bullet STATIC "${STACKRUN_BULLET_SOURCE}/src/btLinearMathAll.cpp"
                                   "${STACKRUN_BULLET_SOURCE}/src/btBulletCollisionAll.cpp"
                                   "${STACKRUN_BULLET_SOURCE}/src/btBulletDynamicsAll.cpp")
target_include_directories(stackrun_bullet SYSTEM PUBLIC "${STACKRUN_BULLET_SOURCE}/src")
target_compile_options(stackrun_bullet PRIVATE -w)
set(BULLET_INCLUDE_DIRS "${STACKRUN_BULLET_SOURCE}/src")
