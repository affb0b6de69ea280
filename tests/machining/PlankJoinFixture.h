#pragma once
// A fixture for joins over plank objects of the shipped plank part: the data library loaded,
// the piece kinds known and an operation environment open for the test.

#include <gtest/gtest.h>

#include <memory>

#include "HostFixture.h"
#include "PlankObjects.h"
#include "pieces/OpEnv.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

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

    int32_t part_ = 0;
    std::unique_ptr<CWoxOpEnv> env_;
};

}  // namespace woxtest
