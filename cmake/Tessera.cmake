# Helpers shared by every folder's CMakeLists.txt.

set(TESSERA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # gcc 12's optimiser reports these inside the standard library on correct code (vector inserts,
  # string copies); they would fail every optimised build with -Werror.
  list(APPEND TESSERA_WARNINGS -Wno-stringop-overflow -Wno-restrict -Wno-array-bounds)
endif()
if(TESSERA_WERROR)
  list(APPEND TESSERA_WARNINGS -Werror)
endif()

# tessera_module(NAME [SOURCES ...] [LINKS ...]): a static library from the folder's *.cpp,
# with the project root as include root ("engine/core/Node.h").
function(tessera_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TESSERA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# tessera_program(NAME [SOURCES ...] [LINKS ...]): an executable.
function(tessera_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TESSERA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# tessera_tests(NAME [SOURCES ...] LINKS ... [LABELS ...]): one GoogleTest program from the folder's
# *.cpp; every test case becomes a CTest case, labelled "unit" unless LABELS says otherwise.
function(tessera_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TESSERA_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    TESSERA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TESSERA_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
    TESSERA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TESSERA_RESOURCES_DIR="${TESSERA_RESOURCES_DIR}")
  add_dependencies(${name} resources)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# tessera_bench(NAME [SOURCES ...] LINKS ...): a Google Benchmark program; built, never run by the tests.
function(tessera_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TESSERA_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    TESSERA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSERA_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
    TESSERA_RESOURCES_DIR="${TESSERA_RESOURCES_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# The value of a content source's first "name" line (a model or a terrain), which names its
# generated files; a source without one stops the configuration.
function(tessera_source_name src out)
  file(STRINGS ${src} name_line REGEX "^[ \t]*name[ \t]" LIMIT_COUNT 1 ENCODING UTF-8)
  string(REGEX REPLACE "^[ \t]*name[ \t]+" "" name "${name_line}")
  string(STRIP "${name}" name)
  if(name STREQUAL "")
    message(FATAL_ERROR "${src}: no \"name\" line")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
