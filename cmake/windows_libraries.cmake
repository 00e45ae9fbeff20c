# The libraries of the Windows build: cross-built from Debian's sources by
# tools/windows/build-libraries.sh (found through the toolchain file's
# QUILLON_WINDOWS_PREFIXES) and linked statically, with the compiler's own
# runtime, so the programs need no DLL beside them. The targets carry the
# names the Linux build gives its libraries, so the rest of the build is the
# same on both systems.
add_link_options(-static)

# SDL2's own CMake package: its pkg-config file would bring SDL2main, which
# the programs, with a main() of their own, do not use.
find_package(SDL2 CONFIG REQUIRED)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)

# A static library and what it needs in turn, from its pkg-config file.
function(quillon_static_module name module)
  pkg_check_modules(${name} REQUIRED ${module})
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_STATIC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${name}_STATIC_CFLAGS_OTHER}"
    INTERFACE_LINK_LIBRARIES "${${name}_STATIC_LDFLAGS}")
endfunction()
quillon_static_module(MPG123 libmpg123)
quillon_static_module(EPOXY epoxy)

set(ZLIB_USE_STATIC_LIBS ON)

# printf and its kin as C99 has them (%zu, %lld), the same text as on Linux.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
