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
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
