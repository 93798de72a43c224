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

# pm_shipped_program(TARGET): a program as it ships. Its debug information is split off, since
# Wine would otherwise keep it resident in every process that maps the program; a debugger and a
# symbolizer find it in TARGET.debug beside the program through the debug link. Its sections are
# aligned in the file as in memory, so that the loader maps their pages from the file, shared and
# only as they are touched, where it would otherwise copy the whole image into each process.
function(pm_shipped_program target)
  if(NOT WIN32)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--file-alignment,4096)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug
            --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
