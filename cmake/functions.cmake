# pm_module(NAME SOURCES ... DEPS ...): one static library per module, src/ as include root.
function(pm_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPS")
  add_library(pm_${name} STATIC ${arg_SOURCES})
  target_include_directories(pm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pm_${name} PUBLIC ${arg_DEPS})
endfunction()

# pm_test(NAME SOURCES ... DEPS ... [LABELS ...]): one gtest program, one ctest entry. Windows
# programs run under Wine through tools/wine-run, which judges them by their own test report
# rather than by Wine's status.
function(pm_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPS;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_DEPS} GTest::gmock GTest::gtest_main)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    add_test(NAME ${name}
      COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-run --gtest $<TARGET_FILE:${name}> --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "PELLMORAN_SOURCE=${PROJECT_SOURCE_DIR};PELLMORAN_BINARY=${PROJECT_BINARY_DIR}")
  if(arg_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()

# pm_resources(TARGET NAME DESCRIPTION): the icon, version block and manifest of a program.
function(pm_resources target name description)
  if(NOT WIN32)
    return()
  endif()
  set(PM_RC_NAME ${name})
  set(PM_RC_DESCRIPTION ${description})
  set(PM_ASSETS ${PROJECT_SOURCE_DIR}/assets)
  configure_file(${PROJECT_SOURCE_DIR}/assets/resources.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/assets/pellmoran.ico ${PROJECT_SOURCE_DIR}/assets/${name}.manifest)
endfunction()
