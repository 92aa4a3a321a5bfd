# VSTGUI 4.13.3, built in each tree as a static library from Debian's source
# tarball, which tools/setup.sh keeps in its cache folder. Compiling it here,
# with the system's compiler and C library, keeps the plug-in loadable on any
# Debian 12: a prebuilt library from a newer Debian would pull in that
# release's C and C++ runtimes.
#
# Gives the static library `vstgui`, with its include layout
# ("vstgui/lib/cframe.h") and the libraries it links against.

# The tarball's name and SHA-256 are kept once, for this file and the
# set-up script.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/vstgui-source.env" _vstgui_source REGEX "^[A-Z_0-9]+=")
foreach(line IN LISTS _vstgui_source)
  string(REGEX MATCH "^([A-Z_0-9]+)=(.*)$" _ "${line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

if(DEFINED ENV{FXCORE_CACHE_DIR})
  set(_vstgui_cache "$ENV{FXCORE_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_vstgui_cache "$ENV{XDG_CACHE_HOME}/fxcore-pedal")
else()
  set(_vstgui_cache "$ENV{HOME}/.cache/fxcore-pedal")
endif()
set(FXCORE_VSTGUI_TARBALL "${_vstgui_cache}/${VSTGUI_TARBALL}" CACHE FILEPATH
    "VSTGUI's source tarball (tools/setup.sh fetches it)")

if(NOT EXISTS "${FXCORE_VSTGUI_TARBALL}")
  message(FATAL_ERROR "VSTGUI's source ${FXCORE_VSTGUI_TARBALL} is missing; run tools/setup.sh")
endif()
file(SHA256 "${FXCORE_VSTGUI_TARBALL}" _vstgui_sha256)
if(NOT _vstgui_sha256 STREQUAL VSTGUI_TARBALL_SHA256)
  message(FATAL_ERROR "VSTGUI's source ${FXCORE_VSTGUI_TARBALL} is not the expected file "
                      "(SHA-256 ${_vstgui_sha256}, expected ${VSTGUI_TARBALL_SHA256}); "
                      "delete it and run tools/setup.sh")
endif()

# Extracted once per tree (again only when the tarball changes): the library's
# sources and the uidescription headers two of them include.
set(_vstgui_root "${CMAKE_BINARY_DIR}/_deps/vstgui")
set(_vstgui_stamp "${_vstgui_root}/.sha256")
set(_vstgui_done "")
if(EXISTS "${_vstgui_stamp}")
  file(READ "${_vstgui_stamp}" _vstgui_done)
endif()
if(NOT _vstgui_done STREQUAL VSTGUI_TARBALL_SHA256)
  file(REMOVE_RECURSE "${_vstgui_root}")
  file(ARCHIVE_EXTRACT INPUT "${FXCORE_VSTGUI_TARBALL}" DESTINATION "${_vstgui_root}"
       PATTERNS "${VSTGUI_TOP_FOLDER}/vstgui/lib/*" "${VSTGUI_TOP_FOLDER}/vstgui/uidescription/*.h")
  file(WRITE "${_vstgui_stamp}" "${VSTGUI_TARBALL_SHA256}")
endif()
set(_vstgui_src "${_vstgui_root}/${VSTGUI_TOP_FOLDER}")

# The common sources and the Linux platform's: every .cpp of these folders
# (the other platforms' sources live in platform/mac and platform/win32).
set(_vstgui_sources)
foreach(folder "" animation/ controls/ platform/ platform/common/ platform/linux/)
  file(GLOB _found "${_vstgui_src}/vstgui/lib/${folder}*.cpp")
  list(APPEND _vstgui_sources ${_found})
endforeach()
list(SORT _vstgui_sources)

pkg_check_modules(VSTGUI_DEPS REQUIRED IMPORTED_TARGET
  cairo pangocairo pangoft2 fontconfig
  xcb xcb-util xcb-cursor xcb-keysyms xcb-xkb xkbcommon xkbcommon-x11 x11-xcb)

add_library(vstgui STATIC ${_vstgui_sources})
target_include_directories(vstgui SYSTEM PUBLIC "${_vstgui_src}")
# DEVELOPMENT=1 (which VSTGUI turns into DEBUG=1) for the library and every
# file that includes its headers, in every tree: CView's debug-only virtual
# functions change the class layout, so both sides must agree. Never NDEBUG
# for the library itself, whatever the tree's build type.
target_compile_definitions(vstgui PUBLIC DEVELOPMENT=1)
target_compile_options(vstgui PRIVATE -UNDEBUG -w)
target_link_libraries(vstgui PUBLIC PkgConfig::VSTGUI_DEPS Threads::Threads ${CMAKE_DL_LIBS})
# Third-party code: the fuzz tree links it as it is, without coverage.
set_target_properties(vstgui PROPERTIES FXCORE_THIRD_PARTY ON)
