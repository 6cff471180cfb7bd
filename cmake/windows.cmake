# The Windows build, cross-compiled with MinGW-w64 (cmake/toolchain-mingw-x86_64.cmake,
# ./scripts/build-windows.sh) and tested under Wine (./scripts/test-windows.sh).
#
# So far it holds the layers that need no host: the lexical path rules, the profile
# text engine, the string table and the portable toolkit, over the Win32 body of the
# system code page; and their tests. Compiling them here keeps POSIX calls out of the
# shared code. The setup dialog and its resources come from cmake/windows_dialog.cmake;
# the host parts (files, names on disk, processes) follow.

# Only system DLLs: the C++ runtime, libgcc and the threads library go into each program.
add_link_options(-static -static-libgcc -static-libstdc++)

# The host layer, in the layering of src/platform/CMakeLists.txt: each library compiles
# against links to its own folder and the folders below it, so a header included from
# above fails to compile here as it does on Linux. Each lists the files built so far.
set(glimmora_platform_folders base text names profiles)
set(glimmora_platform_sources_base host_path.cpp)
set(glimmora_platform_sources_text windows/code_page.cpp)
set(glimmora_platform_sources_names path_names.cpp)
set(glimmora_platform_sources_profiles profile_text.cpp)
set(glimmora_platform_below_text base)
set(glimmora_platform_below_names text base)
set(glimmora_platform_below_profiles names text base)

set(glimmora_platform_dir ${PROJECT_SOURCE_DIR}/src/platform)
add_library(glimmora_platform INTERFACE)
target_include_directories(glimmora_platform INTERFACE ${PROJECT_SOURCE_DIR}/src)
foreach(folder ${glimmora_platform_folders})
  set(include_root ${PROJECT_BINARY_DIR}/src/platform/include_${folder})
  file(REMOVE_RECURSE ${include_root})
  file(MAKE_DIRECTORY ${include_root}/platform)
  foreach(visible ${folder} ${glimmora_platform_below_${folder}})
    file(CREATE_LINK ${glimmora_platform_dir}/${visible} ${include_root}/platform/${visible}
         SYMBOLIC)
  endforeach()

  list(TRANSFORM glimmora_platform_sources_${folder} PREPEND ${glimmora_platform_dir}/${folder}/
       OUTPUT_VARIABLE sources)
  add_library(glimmora_platform_${folder} STATIC ${sources})
  target_include_directories(glimmora_platform_${folder} PRIVATE ${include_root})
  foreach(below ${glimmora_platform_below_${folder}})
    target_link_libraries(glimmora_platform_${folder} PUBLIC glimmora_platform_${below})
  endforeach()
  target_link_libraries(glimmora_platform_${folder} PRIVATE glimmora_warnings)
  target_link_libraries(glimmora_platform INTERFACE glimmora_platform_${folder})
endforeach()

add_library(glimmora_install STATIC ${PROJECT_SOURCE_DIR}/src/install/string_table.cpp)
target_link_libraries(glimmora_install PUBLIC glimmora_platform PRIVATE glimmora_warnings)
target_compile_definitions(glimmora_install PRIVATE
  GLIMMORA_SUPPORT_EMAIL="${GLIMMORA_SUPPORT_EMAIL}"
  GLIMMORA_WEB_SITE="${GLIMMORA_WEB_SITE}")

include(${CMAKE_CURRENT_LIST_DIR}/windows_dialog.cmake)

if(NOT GLIMMORA_BUILD_TESTS)
  return()
endif()

# GoogleTest built from its source with the cross compiler: Debian ships it for Linux
# only, but its source comes with libgtest-dev.
set(GLIMMORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source folder")
if(NOT EXISTS ${GLIMMORA_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's source is not in ${GLIMMORA_GOOGLETEST_SOURCE}: "
                      "install libgtest-dev (./scripts/build-windows.sh does) or set "
                      "GLIMMORA_GOOGLETEST_SOURCE")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${GLIMMORA_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()

set(glimmora_tests_dir ${PROJECT_SOURCE_DIR}/tests)
add_library(glimmora_test_kit STATIC ${glimmora_tests_dir}/support/windows/test_locales.cpp
                                     ${glimmora_tests_dir}/support/windows/test_main.cpp)
target_include_directories(glimmora_test_kit PUBLIC ${glimmora_tests_dir})
target_link_libraries(glimmora_test_kit PUBLIC glimmora_platform gtest gmock
                      PRIVATE glimmora_warnings)

# One test program per source folder, as on Linux, each run as one ctest test: Wine
# starts a program in a fraction of a second, but not hundreds of times in a row. Its
# main fails a program that runs no test. The program's code page is the system's,
# which Wine takes from the Unix locale it starts in: a suite that has tests for a
# code page runs once under each (its tests for another code page are skipped).
set(glimmora_wine_locale_1252 en_US.UTF-8)
set(glimmora_wine_locale_932 ja_JP.SJIS)
function(glimmora_windows_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 suite "" "" "SOURCES;LIBRARIES;CODE_PAGES")
  list(TRANSFORM suite_SOURCES PREPEND ${glimmora_tests_dir}/${name}/)
  add_executable(${name}_tests ${suite_SOURCES})
  target_link_libraries(${name}_tests PRIVATE ${suite_LIBRARIES} glimmora_test_kit
                        glimmora_warnings)
  target_include_directories(${name}_tests PRIVATE ${glimmora_tests_dir})
  if(NOT suite_CODE_PAGES)
    set(suite_CODE_PAGES 1252)
  endif()
  foreach(code_page ${suite_CODE_PAGES})
    add_test(NAME ${name}_tests_cp${code_page} COMMAND ${name}_tests)
    set_tests_properties(${name}_tests_cp${code_page} PROPERTIES TIMEOUT 300
                         ENVIRONMENT "LC_ALL=${glimmora_wine_locale_${code_page}}")
  endforeach()
endfunction()

glimmora_windows_test_suite(platform
  SOURCES base/bounded_lru_test.cpp base/host_path_test.cpp names/path_names_test.cpp
          profiles/profile_text_test.cpp text/windows/code_page_test.cpp
  LIBRARIES glimmora_platform
  CODE_PAGES 1252 932)
glimmora_windows_test_suite(install
  SOURCES string_table_test.cpp windows/windows_api_test.cpp
  LIBRARIES glimmora_install)
glimmora_add_windows_dialog_tests()
