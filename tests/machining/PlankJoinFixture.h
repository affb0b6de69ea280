#pragma once
// A fixture for joins over plank objects of the shipped plank part: the data library loaded,
// the piece kinds known and an operation environment open for the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "HostFixture.h"
#include "PlankObjects.h"
#include "pieces/OpEnv.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

// A plank's list flags as a joint tool gives them: a target of the joint (T), an operator (O).
constexpr uint32_t T = 1, O = 2;

// A box by its low and high corners.
struct CornerBox {
    double x0, y0, z0, x1, y1, z1;
};

class PlankJoinFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        part_ = LoadDataLibrary();
        ASSERT_GT(part_, 0);
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        WoxSettings().UpdateLibraryKinds();
        env_ = std::make_unique<CWoxOpEnv>();
    }
    void TearDown() override
    {
        env_.reset();
        HostFixture::TearDown();
    }
    // The main settings document holding one hidden shoe, "S1", for the joints that add one.
    void ShoeSettings()
    {
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials/><settings><balkhiddenjoints>"
                      "<shoe id='S1' cutwidth='0.1' cutheight='0.2' cutdepth='0.03' grodepth='0.02' growidth='0.01' "
                      "drilly1='0.05' drilldist='0.04' drillsize='0.012' drillspace='0.06' drillcount='3'/>"
                      "</balkhiddenjoints></settings></woxbuilder>");
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }

    int32_t part_ = 0;
    std::unique_ptr<CWoxOpEnv> env_;
};

}  // namespace woxtest
