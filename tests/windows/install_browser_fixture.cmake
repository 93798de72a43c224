# Puts the browser fixture into the test Wine prefix where the browser's program lives, so that
# the fixture's process image path is the browser's. Run by ctest before the tests that need it;
# an unchanged copy is left as it is. Without WINEPREFIX it refuses: the copy goes into the test
# prefix only, never into a real system.
#   cmake -DPROGRAM=<browser_fixture.exe> -P install_browser_fixture.cmake
if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no browser fixture program to install: '${PROGRAM}'")
endif()
if("$ENV{WINEPREFIX}" STREQUAL "")
  message(FATAL_ERROR "WINEPREFIX is not set; the browser fixture is installed in the test prefix only")
endif()
set(folder "$ENV{WINEPREFIX}/drive_c/Program Files (x86)/Microsoft/Edge/Application")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${PROGRAM}" "${folder}/msedge.exe" ONLY_IF_DIFFERENT RESULT copied)
if(NOT copied STREQUAL "0")
  message(FATAL_ERROR "cannot install the browser fixture in ${folder}: ${copied}")
endif()
message(STATUS "browser fixture: ${folder}/msedge.exe")
