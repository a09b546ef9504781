# Install rules and packages: the client and the demo exchange laid out under /opt/velmora with
# launchers, desktop entries, icons and AppStream metadata under /usr, built by CPack as one
# Debian package and one archive per component:
#   client  velmora       Quodesk, Horalis, Latendo, every plug-in library, the shipped
#                         configuration; the `velmora` launcher, desktop entry, icons, metainfo
#   demo    velmora-demo  demo_exchange and the `velmora-demo` launcher and desktop entry
# Included from the top CMakeLists.txt after every add_subdirectory(): it walks the targets the
# folders define. Only the widget build has a client to package.

if(NOT WITH_GUI)
  message(STATUS "Packaging: WITH_GUI is OFF, no client to package")
  return()
endif()
foreach(target Quodesk Horalis Latendo demo_exchange)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "Packaging.cmake: no target ${target}; include it after the folders")
  endif()
endforeach()

set(_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(_bin opt/velmora/bin)

# Every shared library of the tree is a plug-in the client links or loads from its own folder
# (the order entry page, libEntora.so, is loaded by path at run time). The tests, benchmarks and
# fuzz targets stay out.
function(_velmora_shared_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${subdir})
    if(rel MATCHES "^(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    _velmora_shared_libraries(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
_velmora_shared_libraries(${CMAKE_SOURCE_DIR} VELMORA_PLUGINS)
list(SORT VELMORA_PLUGINS)
message(STATUS "Packaging: plug-ins ${VELMORA_PLUGINS}")

# Programs and plug-ins find each other's libraries in their own folder, installed as in the build
# (the build tree already links with $ORIGIN).
set(_installed Quodesk Horalis Latendo demo_exchange ${VELMORA_PLUGINS})
set_target_properties(${_installed} PROPERTIES INSTALL_RPATH "$ORIGIN")

# --- client -------------------------------------------------------------------------------------
install(TARGETS Quodesk Horalis Latendo ${VELMORA_PLUGINS}
  RUNTIME DESTINATION ${_bin} COMPONENT client
  LIBRARY DESTINATION ${_bin} COMPONENT client)
# The client starts the server speed test from test/ beside bin/.
install(TARGETS Latendo RUNTIME DESTINATION opt/velmora/test COMPONENT client)
install(FILES
    ${CMAKE_SOURCE_DIR}/client/market/shipped/Config.ini
    ${CMAKE_SOURCE_DIR}/client/market/shipped/ServerList_real.ini
    ${CMAKE_SOURCE_DIR}/client/market/shipped/ServerList_analog.ini
    ${CMAKE_SOURCE_DIR}/client/market/shipped/UpdateList.ini
  DESTINATION ${_bin} COMPONENT client)
install(PROGRAMS ${_pkg}/velmora DESTINATION usr/bin COMPONENT client)
install(FILES ${_pkg}/velmora.desktop DESTINATION usr/share/applications COMPONENT client)
install(DIRECTORY ${_pkg}/icons/hicolor DESTINATION usr/share/icons COMPONENT client)
install(FILES ${_pkg}/velmora.svg DESTINATION usr/share/icons/hicolor/scalable/apps
  COMPONENT client)
install(FILES ${_pkg}/io.velmora.Velmora.metainfo.xml DESTINATION usr/share/metainfo
  COMPONENT client)

# --- demo ---------------------------------------------------------------------------------------
install(TARGETS demo_exchange RUNTIME DESTINATION ${_bin} COMPONENT demo)
install(PROGRAMS ${_pkg}/velmora-demo DESTINATION usr/bin COMPONENT demo)
install(FILES ${_pkg}/velmora-demo.desktop DESTINATION usr/share/applications COMPONENT demo)

# --- CPack --------------------------------------------------------------------------------------
set(_version 1.0.0)  # keep in step with the release in io.velmora.Velmora.metainfo.xml

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora team")
set(CPACK_PACKAGE_CONTACT "Velmora team <team@velmora.example>")
set(CPACK_PACKAGE_VERSION ${_version})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://velmora.example/")
set(CPACK_PACKAGE_FILE_NAME "velmora-${_version}-linux-${CMAKE_SYSTEM_PROCESSOR}")
# Paths in the packages are the install destinations above, from the root.
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL client demo)
set(CPACK_COMPONENTS_GROUPING IGNORE)
# A component's description is its Debian package's: the first line is the summary. (A package
# summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY, would be put in front of both.)
set(CPACK_COMPONENT_CLIENT_DISPLAY_NAME "Velmora client")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
  "Market quotes, charts and trading client with a Chinese user interface
Velmora shows live quotes for crude oil, gold, silver, US stocks and forex,
candlestick and intraday charts, a depth and ticks panel and a trading desk
for market, limit and conditional stop orders.")
set(CPACK_COMPONENT_DEMO_DISPLAY_NAME "Velmora demo exchange")
set(CPACK_COMPONENT_DEMO_DESCRIPTION
  "Local demo exchange for the Velmora trading client
The demo exchange plays every server the Velmora client talks to on 127.0.0.1:
login, market, depth, trading, query, bar history, time and calendar services.
The velmora-demo launcher starts it together with the client; log in with any
user name and the password analog123, or with the real account demo/demo123.")
set(CPACK_COMPONENT_DEMO_DEPENDS client)

# Debian: velmora_<version>_<arch>.deb and velmora-demo_<version>_<arch>.deb.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora team <team@velmora.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME velmora)
# The Chinese texts need a CJK font; Qt's own dialogs read their Chinese from the translations;
# Liberation Sans stands in for Arial with its widths.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS
  "fonts-wqy-zenhei | fonts-noto-cjk, qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME velmora-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "velmora (= ${_version})")
# The launcher reports a failed start of the exchange on the desktop when notify-send is there.
set(CPACK_DEBIAN_DEMO_PACKAGE_SUGGESTS "libnotify-bin")

# Archives: velmora-<version>-linux-<processor>.tar.gz and velmora-demo-..., each holding the
# same tree as its Debian package.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_CLIENT_FILE_NAME "velmora-${_version}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_ARCHIVE_DEMO_FILE_NAME "velmora-demo-${_version}-linux-${CMAKE_SYSTEM_PROCESSOR}")

# `package_source` packs the sources without the build trees and run folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "velmora-${_version}-source")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/run/" "/test-output/")

include(CPack)
