// The element layer the nailing takes a piece to be in: the layer it looks up and opens the
// element from, and the layer the chosen target layers are matched against.

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "UndoStep.h"
#include "boards/NailingJob.h"
#include "pieces/Container.h"
#include "pieces/ElemRefs.h"
#include "pieces/OpEnv.h"
#include "pieces/PieceKinds.h"
#include "pieces/PlankHandler.h"

namespace {

using woxtest::BoardFixture;

class NailingTargetLayersTest : public BoardFixture {};

// A piece's first layer link (1003) that did not come through another layer (flag 0x02) names
// its layer; the neighbour search prefers a link whose flags are all clear. A link owned
// elsewhere (0x01) still names the piece's layer. The target layers are matched against it.
TEST_F(NailingTargetLayersTest, TheLayerOfAPiece)
{
    API_Guid a = APINULLGuid, b = APINULLGuid;
    a.time_low = 1;
    b.time_low = 2;
    const struct {
        const char* name;
        uint8_t flagsA, flagsB;  // the links to a and b (a first)
        API_Guid job, neighbours;
    } cases[] = {
        {"both clear", 0, 0, a, a},
        {"a through another layer", 2, 0, b, b},
        {"a owned elsewhere", 1, 0, a, b},
        {"a owned elsewhere through another layer", 3, 1, b, b},
        {"both through another layer", 2, 2, APINULLGuid, APINULLGuid},
    };
    const API_Guid plankGuid = woxtest::PlacePlankObject(PlankPart(), {}, {}).guid;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        woxtest::InUndoStep([&] {
            CWoxOpEnv env;
            auto* plank = dynamic_cast<IWoxPlankHandler*>(env.Container().FindOrCreate(plankGuid, kElemKindPlank));
            ASSERT_NE(plank, nullptr);
            plank->GetElemRefs().RemoveByKind(kRefElemLayer);
            plank->GetElemRefs().Add(kRefElemLayer, b, 0, c.flagsB);
            plank->GetElemRefs().Add(kRefElemLayer, a, 0, c.flagsA);
            ASSERT_EQ(plank->GetElemRefs().Refs().size(), 2u);
            ASSERT_EQ(plank->GetElemRefs().Refs()[0].guid, a);
            CWoxNailingJob job;
            ASSERT_NE(job.AddPiece(plank), nullptr);
            EXPECT_EQ(job.Planks()[0].layerGuid, c.job);
            EXPECT_EQ(NailingLayerLink(*plank, true), c.neighbours);
            job.SetTargetLayers({b});
            EXPECT_EQ(job.Planks()[0].target, c.job == b ? 1 : 0);
            env.End();
        });
    }
}

}  // namespace
