# With VRQ_WERROR on (CI turns it on), every target the project compiles
# itself, tests, tools and fuzz targets included, builds with -Wall -Wextra
# -Werror: among them -Wswitch, -Wreturn-type and -Wunused, so a switch that
# misses a new value fails the build. The googletest built from its sources
# for the Windows tree is not the project's and keeps its own flags. Two of
# GCC 12's warnings stay warnings: at -O2 and above it reports strings of the
# standard library as maybe uninitialised or overlapping where they are not
# (GCC bugs 105593 and 105329).
set(VRQ_WARNING_FLAGS -Wall -Wextra -Werror
  $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized -Wno-error=restrict>)
function(vrq_warnings_are_errors directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${VRQ_WARNING_FLAGS}>")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    string(FIND "${subdirectory}/" "${PROJECT_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      vrq_warnings_are_errors(${subdirectory})
    endif()
  endforeach()
endfunction()
