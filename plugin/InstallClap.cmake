# Copies the plug-in bundle into the user's CLAP folder, ~/.clap.
# Run as: cmake -DBUNDLE=<path to the .clap> -P InstallClap.cmake
if(NOT BUNDLE)
  message(FATAL_ERROR "BUNDLE is not set")
endif()
set(target_dir "$ENV{HOME}/.clap")
file(MAKE_DIRECTORY "${target_dir}")
file(COPY "${BUNDLE}" DESTINATION "${target_dir}")
message(STATUS "Installed ${BUNDLE} into ${target_dir}")
