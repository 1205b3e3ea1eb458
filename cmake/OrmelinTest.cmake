# ormelin_test: one test program, declared with the layer it tests.
#
#   ormelin_test(NAME name LAYER arithmetic|engine|scene|view3d|panel|render
#                SOURCES file... [LIBRARIES target...] [DEFINITIONS name=value...] [INCLUDES folder...]
#                [ENVIRONMENT name=value...] [FIXTURES fixture...] [LABELS label...] [DEPENDS target...]
#                [FORMAT _software] [TEST_PREFIX prefix] [SLOW_CASES gtest-filter] [TIMEOUT seconds])
#
# The program links that layer's target alone, plus the LIBRARIES it names, so that a test sees no
# layer above the one it tests. The toolkit-free layers (arithmetic, engine, scene) run on
# GoogleTest's own main, with no toolkit at all; the Qt layers on tests/qt/TestMain.cpp, inside one
# application object on the offscreen platform, and their programs are built before them. FORMAT
# _software links the layer's build with the software extended format instead.
#
# Each case becomes a CTest test labelled by its layer (unit for the toolkit-free layers, gui for the
# windows, render for the renderer) and by the LABELS given; the cases that SLOW_CASES matches are
# labelled slow in place of unit, so that `ctest -L unit` stays quick. In a cross build the program
# runs under the emulator, with the preload that lets it start processes.
set(ormelin_test_main ${CMAKE_CURRENT_LIST_DIR}/../tests/qt/TestMain.cpp)

# The toolkit-free tests that need nothing but their layer (no oracle library, no file, no process)
# and test more than the x87 unit, as test:layer: the browser edition's build makes them for node too
# (tests/web/), and the native suite runs those.
set(ORMELIN_WEB_UNIT_TESTS test_extended:arithmetic test_pen_line:engine test_viewing:engine test_mapping:engine
  test_drawing:engine test_scene_order:scene test_any_angle:scene)

function(ormelin_test)
  cmake_parse_arguments(PARSE_ARGV 0 test "" "NAME;LAYER;FORMAT;TEST_PREFIX;SLOW_CASES;TIMEOUT"
    "SOURCES;LIBRARIES;DEFINITIONS;INCLUDES;ENVIRONMENT;FIXTURES;LABELS;DEPENDS")
  if(test_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ormelin_test(${test_NAME}): unknown arguments ${test_UNPARSED_ARGUMENTS}")
  endif()
  if(test_LAYER MATCHES "^(arithmetic|engine|scene)$")
    set(layer_label unit)
    set(toolkit OFF)
  elseif(test_LAYER MATCHES "^(view3d|panel)$")
    set(layer_label gui)
    set(toolkit ON)
  elseif(test_LAYER STREQUAL render)
    set(layer_label render)
    set(toolkit ON)
  else()
    message(FATAL_ERROR "ormelin_test(${test_NAME}): LAYER is arithmetic, engine, scene, view3d, panel or render, not '${test_LAYER}'")
  endif()

  set(name ${test_NAME})
  if(toolkit)
    add_executable(${name} ${test_SOURCES} ${ormelin_test_main})
    target_link_libraries(${name} PRIVATE ormelin_${test_LAYER}${test_FORMAT} Qt6::Widgets Qt6::Test GTest::gtest)
    # The Qt tests start the real programs.
    target_compile_definitions(${name} PRIVATE ORMELIN_EXECUTABLE="$<TARGET_FILE:ormelin>")
    add_dependencies(${name} ormelin)
  else()
    add_executable(${name} ${test_SOURCES})
    target_link_libraries(${name} PRIVATE ormelin_${test_LAYER}${test_FORMAT} GTest::gtest_main GTest::gtest)
  endif()
  target_link_libraries(${name} PRIVATE ${test_LIBRARIES})
  # The shared helpers without a toolkit for every test, those with Qt for the Qt ones alone.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support
    $<$<BOOL:${toolkit}>:${PROJECT_SOURCE_DIR}/tests/qt> ${test_INCLUDES})
  target_compile_definitions(${name} PRIVATE ORMELIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    ORMELIN_EMULATOR="${ORMELIN_TEST_EMULATOR_COMMAND}" ${test_DEFINITIONS})
  if(test_DEPENDS)
    add_dependencies(${name} ${test_DEPENDS})
  endif()
  if(TARGET qemu-spawn)
    add_dependencies(${name} qemu-spawn)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ORMELIN_TEST_EMULATOR}")
  endif()

  # The test main chooses the offscreen platform itself where none is set; the tests ask for it anyway.
  set(environment ${test_ENVIRONMENT})
  if(toolkit AND NOT environment)
    set(environment "QT_QPA_PLATFORM=offscreen")
  endif()
  set(labels ${layer_label} ${test_LABELS})
  set(slow_labels ${labels})
  list(REMOVE_ITEM slow_labels unit)
  list(APPEND slow_labels slow)
  set(discover ${name} DISCOVERY_TIMEOUT 60)
  if(test_TEST_PREFIX)
    list(APPEND discover TEST_PREFIX ${test_TEST_PREFIX})
  endif()
  if(test_SLOW_CASES)
    ormelin_test_cases(${name}_slow_cases "${discover};TEST_FILTER;${test_SLOW_CASES}" "${slow_labels}")
    ormelin_test_cases(${name}_quick_cases "${discover};TEST_FILTER;-${test_SLOW_CASES}" "${labels}")
  else()
    ormelin_test_cases(${name}_cases "${discover}" "${labels}")
  endif()
endfunction()

# gtest_discover_tests passes its PROPERTIES on flattened, which loses empty values and splits lists;
# the cases it finds get their properties instead from a script of our own that CTest runs after its
# own, with the cases' names in the variable `cases`.
macro(ormelin_test_cases cases discover labels)
  gtest_discover_tests(${discover} TEST_LIST ${cases})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${cases}_properties.cmake")
  set(properties "LABELS [==[${labels}]==]")
  if(environment)
    string(APPEND properties " ENVIRONMENT [==[${environment}]==]")
  endif()
  if(test_FIXTURES)
    string(APPEND properties " FIXTURES_REQUIRED [==[${test_FIXTURES}]==]")
  endif()
  if(test_TIMEOUT)
    string(APPEND properties " TIMEOUT ${test_TIMEOUT}")
  endif()
  file(WRITE "${script}" "if(${cases})\n  set_tests_properties(\${${cases}} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endmacro()
