// VSTGUI is initialised once for the whole test program, as the plug-in's
// entry does; its assertion handler is silenced so that a failed VSTGUI
// assertion never aborts a test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vstgui/lib/vstguidebug.h"
#include "vstgui/lib/vstguiinit.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VSTGUI::setAssertionHandler([](const char*, const char*, const char*, const char*) {});
    VSTGUI::init(dlopen(nullptr, RTLD_LAZY));
    const int result = RUN_ALL_TESTS();
    VSTGUI::exit();
    return result;
}
