# The desktop release: what `cmake --install` puts where, and the .deb CPack makes of it
# (scripts/package builds, checks and lints it).
#
#   games/vormix                                 the game (where Debian keeps games)
#   share/vormix/assets/                         its read-only assets (the binary's default)
#   share/applications/com.vormix.game.desktop   the menu entry
#   share/metainfo/com.vormix.game.metainfo.xml  what software centres show
#   share/icons/hicolor/NxN/apps/com.vormix.game.png
#   share/man/man6/vormix.6.gz, share/doc/vormix/{copyright,changelog.gz}
include(GNUInstallDirs)

set(VORMIX_APP_ID com.vormix.game)
set(VORMIX_HOMEPAGE "https://vormix.example" CACHE STRING
  "The game's web site: the package's homepage and where the store listing's screenshot is served")
set(VORMIX_MAINTAINER "Vormix developers <packages@vormix.example>" CACHE STRING
  "Maintainer field of the .deb")
# The release date shown by software centres with the version.
set(VORMIX_RELEASE_DATE "2027-01-03")

set(desktop_src ${CMAKE_SOURCE_DIR}/app/desktop)
set(desktop_out ${CMAKE_BINARY_DIR}/desktop)

set(VORMIX_INSTALL_BINDIR games CACHE STRING "Where the binary goes, under the install prefix")
install(TARGETS vormix RUNTIME DESTINATION ${VORMIX_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vormix/assets
  PATTERN "README.md" EXCLUDE)
install(FILES ${desktop_src}/${VORMIX_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${desktop_src}/${VORMIX_APP_ID}.metainfo.xml.in
  ${desktop_out}/${VORMIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_out}/${VORMIX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed, as Debian keeps them; -n leaves the time out
# so the same sources give the same package.
find_program(VORMIX_GZIP gzip REQUIRED)
configure_file(${desktop_src}/changelog.in ${desktop_out}/changelog @ONLY)
configure_file(${desktop_src}/vormix.6.in ${desktop_out}/vormix.6 @ONLY)
add_custom_command(OUTPUT ${desktop_out}/vormix.6.gz
  COMMAND ${VORMIX_GZIP} -9nc ${desktop_out}/vormix.6 > ${desktop_out}/vormix.6.gz
  DEPENDS ${desktop_out}/vormix.6 VERBATIM)
add_custom_command(OUTPUT ${desktop_out}/changelog.gz
  COMMAND ${VORMIX_GZIP} -9nc ${desktop_out}/changelog > ${desktop_out}/changelog.gz
  DEPENDS ${desktop_out}/changelog VERBATIM)
set(desktop_docs ${desktop_out}/vormix.6.gz ${desktop_out}/changelog.gz)
install(FILES ${desktop_out}/vormix.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The copyright file is the LICENSE, whose paths name the source tree.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
file(WRITE ${desktop_out}/copyright "Vormix, packaged from its own sources. In this package the \
source tree's\nassets/ folder is /usr/share/vormix/assets/.\n\n${license_text}")
install(FILES ${desktop_out}/changelog.gz ${desktop_out}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Icons in the sizes desktops ask for, drawn from the game's art at each size (small ones stay
# sharp), by the recipe the web build's icons use.
set(VORMIX_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(VORMIX_RSVG_CONVERT rsvg-convert)
if(VORMIX_RSVG_CONVERT)
  set(icon_art
    ${CMAKE_SOURCE_DIR}/assets/sprites/backgrounds/bg_0.png
    ${CMAKE_SOURCE_DIR}/assets/sprites/balls/ball_0_0.png
    ${CMAKE_SOURCE_DIR}/assets/sprites/cars/car_0_preview.png
    ${CMAKE_SOURCE_DIR}/tools/art/app_icon)
  foreach(size ${VORMIX_ICON_SIZES})
    set(icon ${desktop_out}/icons/${size}x${size}/${VORMIX_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_out}/icons/${size}x${size}
      COMMAND ${CMAKE_SOURCE_DIR}/tools/art/app_icon ${size} 0 ${icon}
      DEPENDS ${icon_art} VERBATIM)
    list(APPEND desktop_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "No rsvg-convert (librsvg2-bin): the install has no menu icons")
endif()
add_custom_target(desktop_files ALL DEPENDS ${desktop_icons} ${desktop_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vormix)
set(CPACK_PACKAGE_VENDOR "Vormix developers")
set(CPACK_PACKAGE_CONTACT "${VORMIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait arcade shooter with bouncing numbered balls")
# The long description; CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small car at the bottom of the screen follows the mouse, a finger or the
arrow keys and fires a steady stream of bullets upward at numbered balls that
float in from the sides, fall, bounce and split. Each hit takes the bullet's
damage off a ball's number; a ball at zero bursts into two smaller ones. A
ball that touches the car ends the round. Coins buy fire-rate and damage
upgrades and new cars.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VORMIX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORMIX_MAINTAINER}")
# The runtime libraries the binary links, as dpkg-shlibdeps finds them. DejaVu Sans is the
# engine's font for text whose style names no font of the game's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
