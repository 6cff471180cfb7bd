# Cross-builds the Windows program (x86_64) with Debian's MinGW-w64 and runs what it
# builds under Wine:
#
#   cmake -S . -B build-windows --toolchain cmake/toolchain-mingw-x86_64.cmake
#
# The posix thread model, not win32: GCC 12's win32 model has no std::thread or
# std::mutex, which the host layer uses. Its pthreads library is linked statically
# with the C++ runtime (see cmake/windows.cmake), so the program still needs no DLL
# beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(glimmora_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${glimmora_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${glimmora_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${glimmora_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${glimmora_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and gtest run the test programs through Wine (scripts/test-windows.sh keeps one
# wineserver warm for them). /usr/bin/wine starts 64-bit programs in wine64.
find_program(GLIMMORA_WINE wine)
if(GLIMMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIMMORA_WINE})
endif()
