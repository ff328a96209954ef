# Build helpers shared by every layer.
#
# Each top-level source folder is one static library made of every .cpp below
# it. New files are picked up by the glob, so adding a unit never means editing
# a CMakeLists. Layer libraries are always linked whole (every link of one goes
# through arvenne_link_layers), so objects that only register things at
# start-up are never dropped by the linker.

function(arvenne_layer_library name folder)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  list(FILTER _sources EXCLUDE REGEX "_startup\\.cpp$")
  if(NOT _sources)
    # A layer whose first units have not landed yet: nothing to archive, but
    # whoever links it still finds it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  arvenne_precompile(${name})
endfunction()

# The standard headers nearly every unit includes. Parsing them is most of a
# unit's compile time, so each library precompiles them once
# (ARVENNE_PRECOMPILED_HEADERS). Only standard and third-party headers go
# here: the project's own headers stay out, so that a unit missing one of its
# includes still fails to compile.
set(ARVENNE_STD_PCH_HEADERS
  <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <new> <string> <thread>
  <type_traits> <utility> <vector>)

# arvenne_precompile(target [header...]): precompile the standard headers and
# the extra ones for the target's units.
function(arvenne_precompile target)
  if(ARVENNE_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARVENNE_STD_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# arvenne_link_layers(target PUBLIC|PRIVATE lib...)
function(arvenne_link_layers target scope)
  foreach(lib IN LISTS ARGN)
    get_target_property(_type ${lib} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} ${scope} ${lib})
      continue()
    endif()
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# The start-up registrations of a layer (files named *_startup.cpp: console
# variables, event definitions, budget groups) form an object library of their
# own, linked (beside the layer) into the program and into the tests that
# check them, so the other tests keep an empty variable tree and registry.
function(arvenne_startup_library name folder layer)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${folder}/*_startup.cpp")
  if(NOT _sources)
    add_library(${name} INTERFACE)
    return()
  endif()
  add_library(${name} OBJECT ${_sources})
  # Headers only: whoever links these objects links the layer itself.
  target_include_directories(${name} PUBLIC
    "$<TARGET_PROPERTY:${layer},INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()
