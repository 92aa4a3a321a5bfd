# Third-party dependencies: Debian 12 packages and VSTGUI's source, all
# installed or fetched by tools/setup.sh.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# CLAP 1.1 C headers, shipped by Debian 12's dpf-source.
set(FXCORE_CLAP_INCLUDE_DIR "/usr/share/dpf/distrho/src" CACHE PATH "Folder that holds clap/entry.h")
if(NOT EXISTS "${FXCORE_CLAP_INCLUDE_DIR}/clap/entry.h")
  message(FATAL_ERROR "CLAP headers not found under ${FXCORE_CLAP_INCLUDE_DIR}; run tools/setup.sh")
endif()
add_library(clap_headers INTERFACE)
target_include_directories(clap_headers SYSTEM INTERFACE "${FXCORE_CLAP_INCLUDE_DIR}")

# VSTGUI 4.13, compiled in each tree from Debian's source (target `vstgui`).
include(${CMAKE_CURRENT_LIST_DIR}/VSTGUI.cmake)

# Sound files for the renderer (tools/render), from libsndfile1-dev.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)

find_package(GTest REQUIRED)
if(FXCORE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
