# What the MinGW-w64 toolchain files share, once `glimmora_mingw_triplet` names the
# compiler (x86_64-w64-mingw32, i686-w64-mingw32).
set(CMAKE_C_COMPILER ${glimmora_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${glimmora_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${glimmora_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${glimmora_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and gtest run the test programs through Wine (scripts/test-windows.sh keeps one
# wineserver warm for them).
find_program(GLIMMORA_WINE wine)
if(GLIMMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIMMORA_WINE})
endif()
