# The program's version fields, the same on every host: the Linux program carries them
# as text (res/version_info.cpp.in), the Windows program as its version resource
# (res/windows/glimmora-setup.rc.in).

set(GLIMMORA_COMPANY_NAME "Glimmora Imaging")
set(GLIMMORA_PRODUCT_NAME "Glimmora Collection Setup")
set(GLIMMORA_FILE_DESCRIPTION "Installs an image collection for the Glimmora viewer")
set(GLIMMORA_INTERNAL_NAME "glimmora-setup")
set(GLIMMORA_FILE_NAME "glimmora-setup${CMAKE_EXECUTABLE_SUFFIX}")
set(GLIMMORA_LEGAL_NOTICE "Copyright (C) 2026 Glimmora Imaging. All rights reserved.")
set(GLIMMORA_FILE_VERSION
    "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, ${PROJECT_VERSION_TWEAK}")
