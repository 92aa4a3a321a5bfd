# Third-party dependencies, all from Debian packages installed by tools/setup.sh.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# CLAP 1.1 C headers, shipped by Debian 12's dpf-source.
set(FXCORE_CLAP_INCLUDE_DIR "/usr/share/dpf/distrho/src" CACHE PATH "Folder that holds clap/entry.h")
if(NOT EXISTS "${FXCORE_CLAP_INCLUDE_DIR}/clap/entry.h")
  message(FATAL_ERROR "CLAP headers not found under ${FXCORE_CLAP_INCLUDE_DIR}; run tools/setup.sh")
endif()
add_library(clap_headers INTERFACE)
target_include_directories(clap_headers SYSTEM INTERFACE "${FXCORE_CLAP_INCLUDE_DIR}")

# VSTGUI 4.13, static libraries from Debian 13's libvst3sdk-dev. The package
# is a debug build: code that includes its headers must see DEVELOPMENT=1
# (hence DEBUG=1) or the class layouts (CView's debug-only virtuals) differ.
set(FXCORE_VST3SDK_INCLUDE_DIR "/usr/include/vst3sdk" CACHE PATH "VST3 SDK / VSTGUI headers")
set(FXCORE_VST3SDK_LIB_DIR "/usr/lib/x86_64-linux-gnu/vst3sdk" CACHE PATH "VST3 SDK / VSTGUI static libraries")
if(NOT EXISTS "${FXCORE_VST3SDK_LIB_DIR}/libvstgui.a")
  message(FATAL_ERROR "VSTGUI not found under ${FXCORE_VST3SDK_LIB_DIR}; run tools/setup.sh")
endif()
pkg_check_modules(VSTGUI_DEPS REQUIRED IMPORTED_TARGET
  cairo pangocairo pangoft2 fontconfig
  xcb xcb-util xcb-cursor xcb-keysyms xcb-xkb xkbcommon xkbcommon-x11 x11-xcb)
add_library(vstgui_static STATIC IMPORTED)
set_target_properties(vstgui_static PROPERTIES IMPORTED_LOCATION "${FXCORE_VST3SDK_LIB_DIR}/libvstgui.a")
add_library(vstgui INTERFACE)
target_include_directories(vstgui SYSTEM INTERFACE "${FXCORE_VST3SDK_INCLUDE_DIR}" "${FXCORE_VST3SDK_INCLUDE_DIR}/vstgui")
target_compile_definitions(vstgui INTERFACE DEVELOPMENT=1)
target_link_libraries(vstgui INTERFACE vstgui_static PkgConfig::VSTGUI_DEPS Threads::Threads ${CMAKE_DL_LIBS})

# Sound files for the renderer (tools/render), from libsndfile1-dev.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)

find_package(GTest REQUIRED)
if(FXCORE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
