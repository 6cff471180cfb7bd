# Cross-builds the 32-bit Windows program (i686) with Debian's MinGW-w64. Its tests run
# under Wine only where wine32 (i386) runs, which needs a kernel with 32-bit emulation:
#
#   cmake -S . -B build-windows-i686 --toolchain cmake/toolchain-mingw-i686.cmake
#
# The posix thread model, not win32: GCC 12's win32 model has no std::thread or
# std::mutex, which the host layer uses. Its pthreads library is linked statically
# with the C++ runtime (see cmake/windows.cmake), so the program still needs no DLL
# beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(glimmora_mingw_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
