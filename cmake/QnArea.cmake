# One static library per source area. Sources are picked up by glob so that adding a
# unit needs no CMake edit; CONFIGURE_DEPENDS re-globs on every build.
set(QN_WARNINGS -Wall -Wextra)
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes every source of a batch for a header and then warns about each test fixture kept
  # in an anonymous namespace; no source is ever included by another, so nothing is shared.
  list(APPEND QN_WARNINGS -Wno-subobject-linkage)
endif()
if(QN_WERROR)
  list(APPEND QN_WARNINGS -Werror)
endif()

# SEPARATE_UNITS: the area's hot paths are compiled file by file outside the sanitizer builds,
# since GCC inlines less inside one large batch (the parser ran about 6% more instructions).
function(qn_add_area name)
  cmake_parse_arguments(ARG "SEPARATE_UNITS" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(qn_${name} STATIC ${sources})
  if(ARG_SEPARATE_UNITS AND NOT (QN_ASAN OR QN_TSAN))
    set_target_properties(qn_${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_include_directories(qn_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(qn_${name} PRIVATE ${QN_WARNINGS})
  target_link_libraries(qn_${name} PUBLIC ${ARG_DEPS})
  set_target_properties(qn_${name} PROPERTIES AUTOMOC ON)
endfunction()

# One GoogleTest executable per area, from every *.cpp of the calling test folder, linked with
# the shared test helpers (qn_test_support, tests/support).
# GUI_MAIN: a main() that creates a QApplication for widget tests; CORE_MAIN: one that creates a
# QCoreApplication, for tests that run an event loop or queued calls.
function(qn_add_area_tests name)
  cmake_parse_arguments(ARG "GUI_MAIN;CORE_MAIN" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${QN_WARNINGS})
  target_link_libraries(test_${name} PRIVATE qn_test_support)
  target_compile_definitions(test_${name} PRIVATE QN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_GUI_MAIN)
    target_sources(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QNGuiTestMain.cpp)
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} Qt6::Widgets GTest::gtest)
  elseif(ARG_CORE_MAIN)
    target_sources(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QNCoreTestMain.cpp)
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} Qt6::Core GTest::gtest)
  else()
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  endif()
  set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  if(QN_TEST_PER_PROGRAM)
    add_test(NAME test_${name} COMMAND test_${name})
    set_tests_properties(test_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
  else()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# One Google Benchmark program per hot path.
function(qn_add_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${source})
  target_compile_options(bench_${name} PRIVATE ${QN_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
