# The program's version fields, its place in a Linux system, and its Debian package.

set(GLIMMORA_COMPANY_NAME "Glimmora Imaging")
set(GLIMMORA_PRODUCT_NAME "Glimmora Collection Setup")
set(GLIMMORA_FILE_DESCRIPTION "Installs an image collection for the Glimmora viewer")
set(GLIMMORA_INTERNAL_NAME "glimmora-setup")
set(GLIMMORA_FILE_NAME "glimmora-setup")
set(GLIMMORA_LEGAL_NOTICE "Copyright (C) 2026 Glimmora Imaging. All rights reserved.")
set(GLIMMORA_FILE_VERSION
    "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, ${PROJECT_VERSION_TWEAK}")

configure_file(${PROJECT_SOURCE_DIR}/res/version_info.cpp.in
               ${PROJECT_BINARY_DIR}/generated/version_info.cpp @ONLY)
# An object library, so that the fields stay in the program even though nothing
# needs to call into them.
add_library(glimmora_version OBJECT ${PROJECT_BINARY_DIR}/generated/version_info.cpp)
target_include_directories(glimmora_version PUBLIC ${PROJECT_SOURCE_DIR}/res)
target_link_libraries(glimmora_version PRIVATE glimmora_warnings)

configure_file(${PROJECT_SOURCE_DIR}/res/glimmora-setup.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/generated/example.glimmora.setup.metainfo.xml @ONLY)

if(TARGET glimmora-setup)
  target_link_libraries(glimmora-setup PRIVATE glimmora_version)

  include(GNUInstallDirs)
  install(TARGETS glimmora-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/res/glimmora-setup.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32)
    install(FILES ${PROJECT_SOURCE_DIR}/res/icons/glimmora-setup-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME glimmora-setup.png)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/generated/example.glimmora.setup.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_PACKAGE_NAME "glimmora-setup")
set(CPACK_PACKAGE_VENDOR "${GLIMMORA_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GLIMMORA_FILE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${GLIMMORA_SUPPORT_EMAIL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLIMMORA_COMPANY_NAME} <${GLIMMORA_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${GLIMMORA_WEB_SITE}/")
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps names the packages of the libraries the program links, with the
# versions it needs and under the names of the system it is built on (libqt6core6,
# or libqt6core6t64 where the 64-bit time_t names apply). The platform plugin that
# opens the display is loaded at run time, so no link shows it: it is named here.
find_program(GLIMMORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(GLIMMORA_DPKG_SHLIBDEPS)
if(GLIMMORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(GLIMMORA_HAVE_QT)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  endif()
elseif(GLIMMORA_HAVE_QT)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2), qt6-qpa-plugins, libc6, libstdc++6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()
include(CPack)
