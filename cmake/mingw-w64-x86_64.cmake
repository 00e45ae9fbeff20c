# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX threads,
# so std::thread works). Used for our own Windows build and for the
# libraries it is built on (tools/windows/build-libraries.sh).
#
# Libraries are searched for in the mingw-w64 tree and in the prefixes
# listed in QUILLON_WINDOWS_PREFIXES (":"-separated, as a CMake variable or
# in the environment), never in the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLON_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLON_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLON_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLON_MINGW}-windres)
set(CMAKE_AR ${QUILLON_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLON_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT QUILLON_WINDOWS_PREFIXES AND DEFINED ENV{QUILLON_WINDOWS_PREFIXES})
  set(QUILLON_WINDOWS_PREFIXES "$ENV{QUILLON_WINDOWS_PREFIXES}")
endif()
string(REPLACE ":" ";" QUILLON_WINDOWS_PREFIXES "${QUILLON_WINDOWS_PREFIXES}")
# try_compile projects see the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLON_WINDOWS_PREFIXES)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLON_MINGW} ${QUILLON_WINDOWS_PREFIXES})
set(CMAKE_PREFIX_PATH ${QUILLON_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the .pc files of those prefixes alone.
set(QUILLON_PKG_CONFIG_PATH)
foreach(prefix ${QUILLON_WINDOWS_PREFIXES})
  list(APPEND QUILLON_PKG_CONFIG_PATH ${prefix}/lib/pkgconfig ${prefix}/share/pkgconfig)
endforeach()
string(REPLACE ";" ":" QUILLON_PKG_CONFIG_PATH "${QUILLON_PKG_CONFIG_PATH}")
set(ENV{PKG_CONFIG_LIBDIR} "${QUILLON_PKG_CONFIG_PATH}")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_EXECUTABLE /usr/bin/pkg-config CACHE FILEPATH "")

