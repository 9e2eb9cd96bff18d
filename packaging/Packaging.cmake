# The Debian package of what `cmake --install` puts under /usr, made by
# CPack's DEB generator: `cpack --config <build>/CPackConfig.cmake`, or
# scripts/package.sh, which builds a folder of its own for it first.
set(SLIDAROO_PACKAGE_MAINTAINER "Slidaroo maintainers <maintainers@users.noreply.c-seed-7916f04d.example>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slidaroo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# slidaroo_VERSION_ARCH.deb: the name Debian's tools give a package.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SLIDAROO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(slidaroo_window_text "")
if(SLIDAROO_WINDOW)
  set(slidaroo_window_text "\nWhere no terminal is, it shows the screens in a window of its own (SDL2).")
endif()
# Each package's description: its summary line, then the long description,
# whose lines CPack indents ("." stands for an empty line).
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "slide shows of 80x25 PC text screens in a terminal
Slidaroo plays a show of full screens of PC text (80 columns by 25 rows,
the PC character set and its 16 colours) in a terminal, one after another,
at a key or after a time of its own, with a help page and a report at the
end. The player, Demo.exe, is installed as the template of a show under
/usr/share/slidaroo/: each show folder holds its own copy, whose settings
(the time a screen stays up, the number of screens) it keeps in its own file.${slidaroo_window_text}
.
slidekit, the companion tool, makes a show's screen files from screen source
texts, ANSI art, binary text art, a program's screens or a tmux pane, and
turns a show into PNG pictures, a web page, a terminal recording or an
animated GIF.")
# The Depends field from the shared libraries the programs are linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(SLIDAROO_WINDOW)
  # The player loads SDL2 with dlopen, only for its window where no terminal
  # is: no link that dpkg-shlibdeps could see, and no need of it in a terminal.
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS libsdl2-2.0-0)
endif()

# The programs without their symbol tables, as Debian ships them; the
# player's debug file (the install component "debug") in a package of its own,
# slidaroo-dbgsym, as Debian ships debug information. Every other install rule
# is in the default component, Unspecified: the package slidaroo.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified debug)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME slidaroo)
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME slidaroo-dbgsym)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "slidaroo (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_DESCRIPTION "debug symbols for slidaroo
The debug information of Demo.exe, the template player of slidaroo, where
debuggers look for it by the program's build id.")

# What Debian wants beside every package's files, put into the package alone
# (packaging/debian_files.cmake.in): its copyright; for a package made by its
# upstream (a native one) its changelog as changelog.gz, compressed the most
# and without a time stamp; and the lintian override of the template's place.
# The changelog entry's date is the build's, or SOURCE_DATE_EPOCH's when set.
string(TIMESTAMP SLIDAROO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
find_program(SLIDAROO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${SLIDAROO_GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake.in ${PROJECT_BINARY_DIR}/packaging/debian_files.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/debian_files.cmake)

include(CPack)
