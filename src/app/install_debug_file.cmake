# Run by `cmake --install`: installs Demo.exe.debug as
# <prefix>/lib/debug/.build-id/xx/yyyy.debug, the name under which debuggers
# look for the debug information of the program whose build id is xxyyyy
# (read from the program's build-id note). The debug folder is lib/debug in
# every layout, whatever the library folder is. A program without a build id
# (or a readelf to read it with) installs no debug file.
# Pre: slidaroo_program is the built Demo.exe, slidaroo_readelf readelf's path
# (may be empty).
set(debug_file "${slidaroo_program}.debug")
set(build_id "")
if(slidaroo_readelf AND EXISTS "${debug_file}")
  execute_process(COMMAND "${slidaroo_readelf}" --notes "${slidaroo_program}"
                  OUTPUT_VARIABLE notes RESULT_VARIABLE read_status ERROR_QUIET)
  if(read_status EQUAL 0 AND notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    set(build_id "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}" TYPE FILE
         RENAME "${CMAKE_MATCH_2}.debug" FILES "${debug_file}")
  endif()
endif()
if(NOT build_id)
  message(STATUS "Demo.exe has no build id: its debug information is not installed")
endif()
