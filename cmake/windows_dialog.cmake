# The Windows program's front end: the setup dialog (src/shell/windows), and the
# resources it is made from (res/windows): the dialog template, the window icon, the
# version resource and the manifest. Included by cmake/windows.cmake; the program links
# glimmora_shell_windows and glimmora_resources.

enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/version_fields.cmake)

set(GLIMMORA_ICON_FILE ${PROJECT_SOURCE_DIR}/res/icons/glimmora-setup.ico)
set(GLIMMORA_MANIFEST_FILE ${PROJECT_BINARY_DIR}/generated/glimmora-setup.manifest)
configure_file(${PROJECT_SOURCE_DIR}/res/windows/glimmora-setup.manifest
               ${GLIMMORA_MANIFEST_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/windows/glimmora-setup.rc.in
               ${PROJECT_BINARY_DIR}/generated/glimmora-setup.rc @ONLY)

# An object library, so that the resources go into each program that links it though no
# code refers to them (an archive's member would be left out).
add_library(glimmora_resources OBJECT ${PROJECT_BINARY_DIR}/generated/glimmora-setup.rc)
target_include_directories(glimmora_resources PRIVATE ${PROJECT_SOURCE_DIR}/res/windows)
# The resource compiler reads the icon and the manifest itself: a change to either
# makes the resources again.
set_source_files_properties(${PROJECT_BINARY_DIR}/generated/glimmora-setup.rc PROPERTIES
  OBJECT_DEPENDS "${GLIMMORA_ICON_FILE};${GLIMMORA_MANIFEST_FILE};${PROJECT_SOURCE_DIR}/res/windows/resource_ids.h")

add_library(glimmora_shell_windows STATIC
  ${PROJECT_SOURCE_DIR}/src/shell/windows/box_text.cpp
  ${PROJECT_SOURCE_DIR}/src/shell/windows/elide.cpp
  ${PROJECT_SOURCE_DIR}/src/shell/windows/installer_dlg.cpp
  ${PROJECT_SOURCE_DIR}/src/shell/windows/run_dialog.cpp)
target_include_directories(glimmora_shell_windows PUBLIC ${PROJECT_SOURCE_DIR}/res/windows)
target_link_libraries(glimmora_shell_windows PUBLIC glimmora_install comctl32
                      PRIVATE glimmora_warnings)

# The dialog's tests (cmake/windows.cmake calls this with the test kit at hand): its
# resources, the text of its boxes, and the dialog run for real with stand-ins for the
# procedure, which needs a display (scripts/test-windows.sh starts Xvfb). And a program
# to look at the dialog with: glimmora_dialog_demo.exe.
function(glimmora_add_windows_dialog_tests)
  set(dir ${PROJECT_SOURCE_DIR}/tests/shell/windows)
  # The Windows build does not build the procedure's runner, the file error and the
  # process folder yet: the test programs bring the first two, and the window's stop
  # request and the note line of their own. Once the host layer's process folder is
  # built, they link the real ones and this goes.
  set(bridge "")
  if(NOT TARGET glimmora_platform_process)
    add_library(glimmora_dialog_test_bridge STATIC
      ${PROJECT_SOURCE_DIR}/src/install/procedure_runner.cpp
      ${PROJECT_SOURCE_DIR}/src/install/framework_text.cpp
      ${PROJECT_SOURCE_DIR}/src/platform/files/file_error.cpp
      ${dir}/host_bridge.cpp)
    # The Windows C runtime has no EDQUOT: a value that no error number takes.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/files/file_error.cpp
                                PROPERTIES COMPILE_DEFINITIONS EDQUOT=-2)
    target_link_libraries(glimmora_dialog_test_bridge PUBLIC glimmora_install
                          PRIVATE glimmora_warnings)
    set(bridge glimmora_dialog_test_bridge)
  endif()

  glimmora_windows_test_suite(shell
    SOURCES windows/box_text_test.cpp windows/box_watcher.cpp windows/elide_test.cpp
            windows/installer_dlg_test.cpp
            windows/resources_test.cpp
    LIBRARIES glimmora_shell_windows glimmora_resources ${bridge} version
    CODE_PAGES 1252 932)
  target_include_directories(shell_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(shell_tests PRIVATE
    GLIMMORA_COMPANY_NAME="${GLIMMORA_COMPANY_NAME}"
    GLIMMORA_FILE_DESCRIPTION="${GLIMMORA_FILE_DESCRIPTION}"
    GLIMMORA_INTERNAL_NAME="${GLIMMORA_INTERNAL_NAME}"
    GLIMMORA_LEGAL_NOTICE="${GLIMMORA_LEGAL_NOTICE}"
    GLIMMORA_PRODUCT_NAME="${GLIMMORA_PRODUCT_NAME}")

  add_executable(glimmora_dialog_demo WIN32 ${dir}/dialog_demo.cpp)
  target_link_libraries(glimmora_dialog_demo PRIVATE glimmora_shell_windows glimmora_resources
                        ${bridge} glimmora_warnings)
endfunction()
