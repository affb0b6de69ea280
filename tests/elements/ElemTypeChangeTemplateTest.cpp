// Changing an element's type to the type of a user template instance: a composite "C" of the
// layer instances L1 (0.07 thick, type "extstud") and L2 (0.12, the core), found through the
// user template file like any element type.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "UndoStep.h"
#include "elements/Elem.h"
#include "elements/ElemParent.h"
#include "elements/ElemParentOps.h"
#include "pieces/OpEnv.h"
#include "templates/TemplateFixture.h"

namespace woxtest {

// Carries one element through a type change, then a save and a reopening. SetUp writes the user
// templates and loads them; the test builds a one-layer element in a first undo step, changes its
// type in a second, and opens it again to compare layers, positions and links. Only the master's
// GUID passes between the steps, so the checks read what was stored and not the objects the change
// worked on.
class ElemTypeChangeTemplateTest : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        std::string error;
        ASSERT_TRUE(LoadLibraryFolders({std::string(WOX_SOURCE_DIR) + "/data/library"}, error)) << error;
        WoxSettings().UpdateLibraryKinds();
        // The composite refers to its layers by id, L1 first and then L2, and this order is the
        // layer order the test expects.
        WriteOwn(std::string("<layer based='TL' id='L1'><strings><replace source='id'>L1</replace>"
                             "<replace source='thickness'>0.07</replace></strings></layer>\n"
                             "<layer based='TL' id='L2'><strings><replace source='id'>L2</replace>"
                             "<replace source='thickness'>0.12</replace></strings></layer>\n"
                             "<composite based='TC' id='C'><strings><replace source='id'>C</replace></strings>"
                             "<layers><layer ref='L1' anchorname1='front' anchorname2='' type='extstud' studs=''"
                             " spacepre='0'/><layer ref='L2' anchorname1='front' anchorname2='' type='core'"
                             " studs='' spacepre='0'/></layers></composite>\n"));
        // Loaded after the file is written, so that the new instances are known before the test
        // looks up type "C".
        GetElemTemplates().Load();
    }
};

TEST_F(ElemTypeChangeTemplateTest, ToAUserTemplateInstancesType)
{
    CWoxElemSettings record;
    record.bottomSet = true;
    record.topSet = true;
    record.bottomLevel = 0.0;
    record.topLevel = 2.5;
    API_Guid master = APINULLGuid;
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        parent.CreateFromType("Existing", record);
        ASSERT_EQ(parent.Layers().size(), 1u);
        // The outline runs 4 m along x; its origin and normal are what the distances are measured
        // from later.
        parent.Layers()[0]->Outline().SetFromLine(parent.Layers()[0]->Settings(), {0, 0}, {4, 0},
                                                  1.5707963267948966);
        parent.SaveAll();
        master = parent.GetMasterElemX().Guid();
        EXPECT_TRUE(env.Close());
    });
    InUndoStep([&] {
        CWoxOpEnv env;
        env.Begin(false);
        CWoxElemParent parent;
        ASSERT_TRUE(parent.Open(master, true, nullptr, 0));
        ChangeElemType(parent, "C");
        EXPECT_TRUE(env.Close());
    });
    CWoxOpEnv env;
    CWoxElemParent after;
    ASSERT_TRUE(after.Open(master, true, nullptr, 0));
    CWoxElem& m = after.GetMasterElemX();
    EXPECT_EQ(m.Guid(), master) << "the master object stays";
    EXPECT_EQ(after.GetElemTypeId(), "C");
    ASSERT_EQ(after.Layers().size(), 2u);
    // The layer of L1 in front of the core (L2), by its thickness.
    const std::vector<std::string> types{"L1", "L2"};
    // Signed distances along the master's normal: L2 is the master and gives 0, L1 lies its own
    // 0.07 thickness to the negative side.
    const std::vector<double> distances{-0.07, 0.0};
    for (size_t i = 0; i < 2; ++i) {
        CWoxElem& l = *after.Layers()[i];
        EXPECT_EQ(l.GetElemTypeIdText(), types[i]) << i;
        EXPECT_NEAR((l.Outline().origin - m.Outline().origin).Dot(m.Outline().normal), distances[i], 1e-9) << i;
    }
    // The old single layer lives on as the core at index 1, not as the first layer, which is why
    // the master's GUID can stay the same.
    EXPECT_EQ(after.Layers()[1].get(), &m);
    // The two layers are linked to each other.
    const CWoxElemRef* link = m.Refs().Refs().FindByKind(kRefLayerLink);
    // Stops here when no link was stored, since the next line reads through the pointer.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->guid, after.Layers()[0]->Guid());
    env.End();
}

}  // namespace woxtest
