# tanvo_library(<name> DEPS <targets...>)
# Builds the folder's sources into one static library named tanvo_<name>.
# A folder without sources yet gets an empty source file, so that every
# folder is a static library from the start and its code generators (moc)
# see new sources as soon as they arrive.
function(tanvo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/tanvo_${name}_empty.cpp)
    file(WRITE ${sources} "// This folder has no sources yet.\n")
  endif()
  set(target tanvo_${name})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  tanvo_rerun_moc_on_configure(${target})
endfunction()

# CMake re-runs the configuration when a file joins a folder (the globs above
# are CONFIGURE_DEPENDS), but with Ninja the moc step does not notice the new
# header. Removing its timestamp at every configuration makes it look again;
# it then runs moc only where something changed.
function(tanvo_rerun_moc_on_configure target)
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
endfunction()

# tanvo_test(<area> LABEL <label> DEPS <targets...>)
# One test program per tests/ folder; each GoogleTest case becomes a CTest
# test carrying the area's label.
function(tanvo_test area)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${area})
  add_executable(${target} ${sources})
  tanvo_rerun_moc_on_configure(${target})
  target_link_libraries(${target} PRIVATE tanvo_testsupport ${ARG_DEPS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
