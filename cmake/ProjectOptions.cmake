# Compile options shared by every target of ours.
add_library(nx_options INTERFACE)
target_compile_options(nx_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(nx_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# Declares one subsystem library: nx_add_subsystem(NAME SOURCES... DEPENDS libs...)
function(nx_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(nx_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(nx_${name} PUBLIC nx_options ${ARG_DEPENDS})
endfunction()

# Declares one GoogleTest executable registered with CTest.
function(nx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE nx_options ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE NX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "NX_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()
