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
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

# arvenne_link_layers(target PUBLIC|PRIVATE lib...)
function(arvenne_link_layers target scope)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
