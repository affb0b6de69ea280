// Editing the references around an element reached from its owner's link: the link leaves
// the owner's set when asked, and the closure of the link's target is collected with the
// kinds and owners the caller leaves out.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PieceTestSupport.h"
#include "UndoStep.h"
#include "pieces/ElemRefs.h"

namespace {

class EditElemRefsTest : public woxtest::PieceFixture {
protected:
    // The element's references become the ones given.
    void Link(const API_Guid& from, std::vector<std::pair<int32_t, API_Guid>> refs)
    {
        CWoxElemRefList l;
        l.Load(from, false);
        l.Refs().RemoveAll(l.Refs());
        for (const auto& [k, t] : refs)
            l.Refs().Add(k, t);
        woxtest::InUndoStep([&] { ASSERT_EQ(l.Save(false), NoError); });
    }
    static std::set<API_Guid> Targets(const std::set<CWoxElemRef, CWoxElemRef::Less>& v)
    {
        std::set<API_Guid> g;
        for (const CWoxElemRef& r : v)
            g.insert(r.guid);
        return g;
    }
};

TEST_F(EditElemRefsTest, LinkRemovedAndClosureCollected)
{
    // layer -> plank (4000); plank -> copy (1000), projection (1002); the projection belongs
    // to the layer's drawing group (2002).
    const API_Guid layer = PlacePlank(0, 0, 0, 1), plank = PlacePlank(1, 0, 0, 1), copy = PlacePlank(2, 0, 0, 1),
                   proj = PlacePlank(3, 0, 0, 1), other = PlacePlank(4, 0, 0, 1);
    Link(plank, {{kRefCopy, copy}, {kRefProjection, proj}});
    Link(proj, {{kRefProjGroup, layer}});
    const int32_t noCopies[] = {kRefCopy, kRefUpdated, 0};
    struct Row {
        const char* name;
        bool remove;
        const API_Guid* owner;
        const int32_t* excluded;
        std::set<API_Guid> visited;
    } rows[] = {
        {"removed: the whole closure", true, nullptr, nullptr, {plank, copy, proj}},
        {"kept, for its own layer, copies not followed", false, &layer, noCopies, {plank, proj}},
        {"kept, for another owner: its projection left out", false, &other, nullptr, {plank, copy}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWoxElemRefSet layerRefs;
        layerRefs.Add(4000, plank);
        layerRefs.Add(4000, other);
        const CWoxElemRef link = *layerRefs.FindByTarget(plank);
        std::set<CWoxElemRef, CWoxElemRef::Less> visited;
        EditElemRefsRecursive(layerRefs, link, r.remove, visited, r.owner, r.excluded);
        EXPECT_EQ(Targets(visited), r.visited);
        EXPECT_EQ(layerRefs.FindByTarget(plank) != nullptr, !r.remove);
        EXPECT_NE(layerRefs.FindByTarget(other), nullptr) << "other links stay";
    }
    // A link to an element the host does not have: only the link itself.
    CWoxElemRefSet layerRefs;
    API_Guid gone = APINULLGuid;
    gone.time_low = 99;
    layerRefs.KeepMissing() = true;
    layerRefs.Add(4000, gone);
    const CWoxElemRef link = *layerRefs.FindByTarget(gone);
    std::set<CWoxElemRef, CWoxElemRef::Less> visited;
    EditElemRefsRecursive(layerRefs, link, true, visited, nullptr, nullptr);
    EXPECT_EQ(Targets(visited), (std::set<API_Guid>{gone}));
    EXPECT_EQ(layerRefs.Count(), 0u);
}

}  // namespace
