# Compile options shared by every target of ours.
add_library(nx_options INTERFACE)
target_compile_options(nx_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(nx_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
if(WIN32)
  # Windows 7 API level; the C and C++ runtimes and winpthreads are linked
  # in, so the servers import nothing but system libraries.
  target_compile_definitions(nx_options INTERFACE _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_options(nx_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()

# One static library per subsystem folder, made of every source in it (or in
# its subfolder SOURCE_FOLDER) but those named in EXCLUDE:
# nx_add_subsystem(NAME [SOURCE_FOLDER folder] [EXCLUDE files...] DEPENDS libs...)
function(nx_add_subsystem name)
  cmake_parse_arguments(ARG "" "SOURCE_FOLDER" "DEPENDS;EXCLUDE" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_SOURCE_FOLDER)
    set(folder ${folder}/${ARG_SOURCE_FOLDER})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${folder}/${excluded})
  endforeach()
  add_library(nx_${name} STATIC ${sources})
  target_link_libraries(nx_${name} PUBLIC nx_options ${ARG_DEPENDS})
endfunction()

# One GoogleTest executable per test folder, made of every *Test.cpp in it
# plus any extra support sources, registered with CTest:
# nx_add_gtest(NAME [SOURCES extra...] DEPENDS libs...)
function(nx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  add_executable(${name} ${tests} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE nx_options ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE NX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "NX_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()
