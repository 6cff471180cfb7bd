# The program's version fields, its place in a Linux system, and its Debian package.

include(${CMAKE_CURRENT_LIST_DIR}/version_fields.cmake)

configure_file(${PROJECT_SOURCE_DIR}/res/version_info.cpp.in
               ${PROJECT_BINARY_DIR}/generated/version_info.cpp @ONLY)
# An object library, so that the fields stay in the program even though nothing
# needs to call into them.
add_library(glimmora_version OBJECT ${PROJECT_BINARY_DIR}/generated/version_info.cpp)
target_include_directories(glimmora_version PUBLIC ${PROJECT_SOURCE_DIR}/res)
target_link_libraries(glimmora_version PRIVATE glimmora_warnings)

# The program names its copyright in --version as the version fields do.
if(TARGET glimmora_shell)
  target_compile_definitions(glimmora_shell PRIVATE GLIMMORA_LEGAL_NOTICE="${GLIMMORA_LEGAL_NOTICE}")
endif()

# With the dialog, a desktop application that a file manager offers for a package's
# collectn.ini (the type of our own, below); without it, a program for the terminal:
# a desktop entry would start it with nowhere to show anything.
if(GLIMMORA_HAVE_QT)
  set(GLIMMORA_METAINFO_TYPE desktop-application)
  set(GLIMMORA_METAINFO_LAUNCHABLE
      "  <launchable type=\"desktop-id\">glimmora-setup.desktop</launchable>\n")
  set(GLIMMORA_METAINFO_MEDIATYPE "    <mediatype>application/x-glimmora-collection</mediatype>\n")
else()
  set(GLIMMORA_METAINFO_TYPE console-application)
  set(GLIMMORA_METAINFO_LAUNCHABLE "")
  set(GLIMMORA_METAINFO_MEDIATYPE "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/res/glimmora-setup.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/generated/example.glimmora.setup.metainfo.xml @ONLY)

# The manual page, and the copyright and change log a Debian package carries; the
# compressed ones without a time stamp, so that equal sources give equal packages.
set(glimmora_generated ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/res/glimmora-setup.1.in ${glimmora_generated}/glimmora-setup.1
               @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/copyright.in ${glimmora_generated}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/changelog.in ${glimmora_generated}/changelog @ONLY)
find_program(GLIMMORA_GZIP gzip REQUIRED)
mark_as_advanced(GLIMMORA_GZIP)
foreach(name glimmora-setup.1 changelog)
  add_custom_command(OUTPUT ${glimmora_generated}/${name}.gz
                     COMMAND ${GLIMMORA_GZIP} -9nc ${glimmora_generated}/${name} >
                             ${glimmora_generated}/${name}.gz
                     DEPENDS ${glimmora_generated}/${name}
                     COMMENT "Compressing ${name}")
endforeach()
add_custom_target(glimmora_docs ALL DEPENDS ${glimmora_generated}/glimmora-setup.1.gz
                                            ${glimmora_generated}/changelog.gz)

if(TARGET glimmora-setup)
  target_link_libraries(glimmora-setup PRIVATE glimmora_version)

  include(GNUInstallDirs)
  install(TARGETS glimmora-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(GLIMMORA_HAVE_QT)
    install(FILES ${PROJECT_SOURCE_DIR}/res/glimmora-setup.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/res/glimmora-setup.mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME glimmora-setup.xml)
  endif()
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/res/icons/glimmora-setup-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME glimmora-setup.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/glimmora-setup.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${glimmora_generated}/glimmora-setup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${glimmora_generated}/copyright ${glimmora_generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glimmora-setup)
  install(FILES ${PROJECT_BINARY_DIR}/generated/example.glimmora.setup.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_PACKAGE_NAME "glimmora-setup")
set(CPACK_PACKAGE_VENDOR "${GLIMMORA_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${GLIMMORA_FILE_DESCRIPTION}")
# The long description, after the summary: what a user reads in the package manager
# before installing. CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "glimmora-setup installs one image collection for the Glimmora viewer, a
Windows program run under Wine. Given the folder of a collection package, it
finds the viewer in the Wine prefix, checks the package and the free space,
copies the pictures into a folder below the viewer, records the album in the
viewer's profile and starts the viewer.

It shows a dialog when a display is available and runs in the terminal
otherwise. File managers offer it for a package's collectn.ini (Open With).")
set(CPACK_PACKAGE_CONTACT "${GLIMMORA_SUPPORT_EMAIL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLIMMORA_COMPANY_NAME} <${GLIMMORA_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${GLIMMORA_WEB_SITE}/")
set(CPACK_STRIP_FILES ON)
# Folders as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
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
# On a Wayland desktop the dialog needs Qt's Wayland plugin; without it the setup
# opens its window through XWayland, or runs in the terminal where there is none.
# Recommended, not required: the setup works without it.
if(GLIMMORA_HAVE_QT)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()
include(CPack)
