# What the browser build puts in place of the desktop's platform: GL from the page's WebGL 2
# context (through a small stand-in for libepoxy's header), and the libraries scripts/web built
# for wasm into build/web-deps/sysroot.
if(NOT TESSERA_NATIVE_RESOURCES)
  message(FATAL_ERROR "the web build packs the native build's resources: set TESSERA_NATIVE_RESOURCES")
endif()
# The game catches exceptions (bad saves, bad JSON); emscripten only does so when asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::EPOXY INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)

# SDL's own CMake files name the static libraries "-static"; the game's lists name the plain ones.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
foreach(lib SDL2 SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
# Coroutines come through std::experimental in emscripten's libc++ (web/include/coroutine).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/include)
# Coroutines' symmetric transfer is a tail call in wasm (Chromium and Firefox run them, Safari from 18.2).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
