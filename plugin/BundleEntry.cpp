// The bundle has no code of its own: the linker takes clap_entry (named by
// --undefined in CMakeLists.txt), and with it the whole plug-in, from the
// static library fxcore_plugin.
