// Hidden shoe endings made from the shoes of the main settings document.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "HostFixture.h"
#include "machining/McEndings.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"
#include "shell/XmlAccess.h"

namespace woxtest {

// Gives each test its own settings document. A test first calls Settings, which writes and loads
// the file, and then constructs the ending, which looks its shoe up in what was loaded; the order
// matters.
class HiddenShoe : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
    }
    // The main settings document with the given settings.
    void Settings(const std::string& settings)
    {
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml",
                      "<woxbuilder><materials/><settings>" + settings + "</settings></woxbuilder>");
        // A failed ASSERT leaves only this helper, not the calling test, which is marked as failed
        // but runs on.
        ASSERT_EQ(WoxSettings().BlocksXml().Load(true, nullptr), 0);
    }
    // The tests compare only the start of this text or search in it, so further details may follow
    // the part they pin.
    static std::string Message(const std::function<void()>& make)
    {
        try {
            make();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
};

// The two shoes differ on purpose: S1 has a fractional drillcount and a height formula but no
// drilldist2, while s2 has drilldist2 and no formula.
const char* kShoes =
    "<balkhiddenjoints>"
    "<shoe id='S1' cutwidth='0.1' cutheight='0.2' cutdepth='0.03' grodepth='0.02' growidth='0.01' drilly1='0.05' "
    "drilldist='0.04' drillsize='0.012' drillspace='0.06' drillcount='3.7' cutheight_customy1='drilly1*2+0.01'/>"
    "<shoe id='s2' cutwidth='1' cutheight='2' cutdepth='3' grodepth='4' growidth='5' drilly1='6' drilldist='7' "
    "drillsize='8' drillspace='9' drillcount='10' drilldist2='11'/>"
    "</balkhiddenjoints>";

TEST_F(HiddenShoe, FromTheSettings)
{
    Settings(kShoes);
    const struct {
        const char* name;
        int32_t code;
        const char* id;
        double customY1;
        int32_t anchorSide;
        // Order of par: the code, the ten attributes from cutwidth to drillcount, the anchor side,
        // then drilldist2, which is 0 when absent. The count 3.7 is cut down to 3, not rounded. In
        // the last row 0.07 replaces drilly1, and the formula gives 0.07 * 2 + 0.01 = 0.15 as
        // cutheight.
        double expected[13];
    } rows[] = {
        {"a known id", 211, "s2", 0, 3, {211, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 11}},
        {"an unknown id takes the first shoe", 111, "S3", 0, 0,
         {111, 0.1, 0.2, 0.03, 0.02, 0.01, 0.05, 0.04, 0.012, 0.06, 3, 1, 0}},
        {"ids are compared as they are written", 111, "S2", 0, 2,
         {111, 0.1, 0.2, 0.03, 0.02, 0.01, 0.05, 0.04, 0.012, 0.06, 3, 2, 0}},
        {"a custom topmost drill sets the plate height through the formula", 111, "S1", 0.07, 4,
         {111, 0.1, 0.15, 0.03, 0.02, 0.01, 0.07, 0.04, 0.012, 0.06, 3, 4, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const CWoxMcHiddenShoeEnding shoe(r.code, r.id, r.customY1, r.anchorSide);
        for (int i = 0; i < 13; ++i)
            EXPECT_NEAR(shoe.par[i], r.expected[i], 1e-12) << "par" << i;
        EXPECT_EQ(shoe.text.ToCP1252(), r.id) << "the asked id is kept as the text";
    }
}

TEST_F(HiddenShoe, SettingsFaultsAreNamed)
{
    Settings("<plankdefaults plankminlen='0.1'/>");
    EXPECT_EQ(Message([] { CWoxMcHiddenShoeEnding(111, "S1", 0, 1); }).substr(0, 40),
              "XML-setting balkhiddenjoints is missing\n");

    // Several attributes are absent here; the message names cutheight, the first one after the
    // cutwidth that is present.
    Settings("<balkhiddenjoints><shoe id='S1' cutwidth='0.1'/></balkhiddenjoints>");
    EXPECT_EQ(Message([] { CWoxMcHiddenShoeEnding(111, "S1", 0, 1); }).substr(0, 34),
              "XML-Attribute cutheight missing.\n\n");

    Settings(kShoes);
    EXPECT_EQ(Message([] { CWoxMcHiddenShoeEnding(111, "s2", 0.1, 1); }).substr(0, 43),
              "XML-Attribute cutheight_customy1 missing.\n\n")
        << "the formula is needed only for a custom topmost drill";
    // This shoe has no id, so asking for x falls back to it as the first shoe. The formula ends in
    // an operator without a right side and cannot be evaluated.
    Settings("<balkhiddenjoints><shoe cutwidth='1' cutheight='2' cutdepth='3' grodepth='4' growidth='5' drilly1='6' "
             "drilldist='7' drillsize='8' drillspace='9' drillcount='10' cutheight_customy1='drilly1+'/>"
             "</balkhiddenjoints>");
    EXPECT_NE(Message([] { CWoxMcHiddenShoeEnding(111, "x", 0.1, 1); }).find("drilly1+"), std::string::npos)
        << "a failing formula names itself";
}

}  // namespace woxtest
