# The hardening a distribution expects of a program it ships: position-independent,
# its relocations read-only and bound at start, and in the optimised builds (the
# fortified string and memory functions need optimisation to work) fortified and
# with a stack protector. Sanitizer builds check those two their own way.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(-Wl,-z,relro -Wl,-z,now)

if(NOT GLIMMORA_SANITIZE)
  set(glimmora_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${glimmora_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      -fstack-protector-strong -fstack-clash-protection)
endif()
