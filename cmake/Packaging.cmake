# The Debian package: `cmake --build build --target package` writes build/ormelin_<version>-1_<arch>.deb
# with everything `cmake --install` installs, under /usr (the DEB generator's prefix).
# The maintainer (ORMELIN_PACKAGE_MAINTAINER) is set in data/, whose changelog names it too.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ormelin)
set(CPACK_PACKAGE_VENDOR Ormelin)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RGB colour cube in a parallel projection")
set(CPACK_PACKAGE_DESCRIPTION [=[
Ormelin shows the RGB colour cube in a parallel projection, every point in its
own colour. A control panel takes the axis of a cut through the cube, where
the cut meets that axis and the viewing direction as two angles; Start draws
the faces red 0, green 0 and blue 0, the three colour axes and the cut.

The package also has ormelin-render, which draws the same pictures without a
display: one into a PNG or PPM file, or a sweep of one parameter (the cube
turning, the cut moving through it) into one file a frame or one lossless
animated WebP file, or a batch of pictures listed in a file.]=])
set(CPACK_STRIP_FILES ON)
# The source package (target package_source) is the work tree without its builds and its history.
set(CPACK_SOURCE_GENERATOR TXZ)
string(REGEX REPLACE "([.+*?^$()|])" "\\\\\\1" source_directory "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${source_directory}/\\\\.git/" "^${source_directory}/build[^/]*/")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORMELIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
# What the executables load is found by dpkg-shlibdeps from the libraries they link, with the names and
# versions of the release that builds. The toolkit's platform plugins (how a window reaches X11 or
# Wayland) and the panel's font are loaded by name at run time, which no linker records: the font is
# fonts-liberation from Debian 13 on, fonts-liberation2 on Debian 12.
find_program(ORMELIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ORMELIN_DPKG_SHLIBDEPS)
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev; scripts/setup.sh install installs it): no Debian package")
  return()
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation (>= 1:2) | fonts-liberation2")
# A Wayland desktop without an X server beside it needs the toolkit's Wayland plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)

# The package's test reads its programs' libraries with this machine's loader: a cross-built package
# is checked on its own processor.
if(ORMELIN_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # Builds the package afresh in a directory of its own, so that it runs beside any other test or a
  # `package` build, then checks what the package holds and runs it from a scratch root.
  string(REPLACE ";" " " icon_sizes "${ORMELIN_ICON_SIZES}")
  add_test(NAME package_deb_installs_and_runs
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package_check.sh
            ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/package-check
            ${ORMELIN_APP_ID} "${icon_sizes}" $<TARGET_FILE:ormelin-render>
            ${CMAKE_SOURCE_DIR}/data/ormelin.metainfo.xml.in)
  set_tests_properties(package_deb_installs_and_runs PROPERTIES
    TIMEOUT 180 LABELS slow ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CPACK=${CMAKE_CPACK_COMMAND}")
endif()
