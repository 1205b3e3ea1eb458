# Debian's hardening for the programs and their package, as dpkg-buildflags gives it on the release
# that builds (stack protector, fortified library calls, format checks, read-only relocations bound at
# start-up, and whatever else that release adds). Only the hardening flags are taken: the build
# type's optimisation and the exact-arithmetic flags stay ours. The sanitizer build goes without:
# fortified calls hide from AddressSanitizer what it would catch.
option(ORMELIN_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(ORMELIN_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT ORMELIN_HARDENING OR ORMELIN_SANITIZE OR NOT ORMELIN_DPKG_BUILDFLAGS)
  return()
endif()

set(hardening_environment DEB_BUILD_MAINT_OPTIONS=hardening=+all)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  list(APPEND hardening_environment DEB_HOST_ARCH=arm64)
endif()
function(ormelin_hardening_flags kind pattern out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${hardening_environment} ${ORMELIN_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags INCLUDE REGEX "${pattern}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
ormelin_hardening_flags(CPPFLAGS "^-[DU]_FORTIFY_SOURCE" hardening_definitions)
ormelin_hardening_flags(CXXFLAGS "^-(fstack-protector|fstack-clash-protection|fcf-protection|mbranch-protection|Wformat|Werror=format-security)" hardening_compile)
ormelin_hardening_flags(LDFLAGS "^-Wl,-z," hardening_link)
# Fortified calls need the optimiser; a debug build would only warn about them.
target_compile_options(ormelin_flags INTERFACE ${hardening_compile}
                       $<$<NOT:$<CONFIG:Debug>>:${hardening_definitions}>)
target_link_options(ormelin_flags INTERFACE ${hardening_link})
message(STATUS "Hardening: ${hardening_compile} ${hardening_definitions} ${hardening_link}")
