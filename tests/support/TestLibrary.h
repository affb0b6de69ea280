#pragma once
// The library parts tests load: the shipped ones of data/library/ and, after them, the test
// fixtures of tests/data/logparts/ (log parts of older libraries, described in the README
// there). Header only: WOX_SOURCE_DIR is known to the test programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "LibraryParts.h"

namespace woxtest {

// Replaces the host's library by the shipped parts followed by the fixture parts (in the
// order of their file names). A part file that does not load fails the test.
inline void LoadLibraryWithTestParts()
{
    const std::string root = WOX_SOURCE_DIR;
    std::string error;
    ASSERT_TRUE(hostapp::Library::Get().LoadFolder(root + "/data/library", error)) << error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/tests/data/logparts"))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        hostapp::LibraryPart part;
        ASSERT_TRUE(hostapp::Library::ParsePart(ReadRealFile(file), part, error)) << file << ": " << error;
        hostapp::Library::Get().Add(part);
    }
}

}  // namespace woxtest
