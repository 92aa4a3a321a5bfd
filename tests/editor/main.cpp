// The main of the test programs that draw with VSTGUI: the toolkit is
// prepared once for the whole program, its assertions silenced.
#include <gtest/gtest.h>

#include "ToolkitSession.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const fxcoreplug::ToolkitSession toolkit;
    return RUN_ALL_TESTS();
}
