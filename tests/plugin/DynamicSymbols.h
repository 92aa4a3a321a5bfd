#pragma once

// The dynamic symbols of a shared object as binutils' nm lists them
// (`nm -D`), for the tests that look at what the bundle exports and what it
// needs of the system's libraries.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace fxtest {

// The names nm gives with `option` ("--defined-only", "--undefined-only"):
// a symbol bound to a version reads "name@VERSION". A line nm gives that is
// no symbol is kept whole behind a "?", and a run of nm that fails is a test
// failure, so that an unreadable file never passes as one without symbols.
inline std::vector<std::string> dynamicSymbols(const std::string& path, const std::string& option) {
    const std::string command = std::string(FXCORE_NM) + " -D " + option + " '" + path + "' 2>&1";
    std::vector<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return names;
    }
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::istringstream fields(line);
        std::string first, second, third;
        fields >> first >> second >> third;
        if (!third.empty())
            names.push_back(third); // address, type, name
        else if (first.size() == 1 && !second.empty())
            names.push_back(second); // an undefined symbol: type, name
        else
            names.push_back(std::string("?") + line);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

} // namespace fxtest
