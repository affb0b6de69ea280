#pragma once
// Machining lists of plank objects over the simulated host: a piece handler of the tests'
// own that reads and writes its list through the piece's parameters and moves its ends, and
// a fixture whose library holds planks with iMc and iMcStr.

#include <string>
#include <utility>
#include <vector>

#include "McTestUtils.h"
#include "PieceTestSupport.h"
#include "machining/McList.h"

namespace woxtest {

// A plank whose machinings live in iMc and iMcStr. MoveBegEnd moves its ends along its
// length: a positive amount lengthens it at that end, a negative one shortens it.
class McPlank : public TestPiece {
public:
    explicit McPlank(const API_Guid& guid) : TestPiece(guid) {}

    std::vector<bool> endsReset;  // the ends ResetEndShape was asked for

    void GetMcTbl(CWoxMcList& list) override
    {
        ++mcReads;
        list.LoadFromParams(this, 0.0);
    }
    void PutMcTbl(CWoxMcList& list) override
    {
        ++mcWrites;
        list.SaveToParams(this, 0.0);
    }
    void MoveBegEnd(CWoxPlankBody& body, double begDelta, double endDelta) override;
    void ResetEndShape(bool atBegin) override { endsReset.push_back(atBegin); }

    // The bottom line as the piece now stands.
    CWoxBottomLine3D Line()
    {
        CWoxBottomLine3D line;
        GetBottomLine3D(line, 0);
        return line;
    }
};

// Library indices of the fixture's machining planks.
enum McFixturePart : int32_t {
    kPartMcPlank = 4,    // iMc with sixteen columns
    kPartMcPlank10 = 5,  // iMc with ten columns
};

class McPlankFixture : public PieceFixture {
protected:
    void SetUp() override;

    // The main settings document with the given settings.
    void Settings(const std::string& settings);
    // A plank of the part from (x, y) along the plan angle, its end raised by the tilt
    // (radians).
    API_Guid Plank(double length, int32_t part = kPartMcPlank, double width = 0.1, double height = 0.2,
                   double angle = 0.0, double x = 0.0, double y = 0.0, double tilt = 0.0);
    // The stored rows: iMc as rows of its columns, and iMcStr.
    std::vector<std::vector<double>> StoredRows(const API_Guid& g);
    std::vector<std::string> StoredTexts(const API_Guid& g);
    // Writes rows straight into the element's iMc (a row with fewer values is padded with 0).
    void StoreRows(const API_Guid& g, const std::vector<std::vector<double>>& rows,
                   const std::vector<std::string>& texts);
    // Stores the bytes as the element's "WXOD" block.
    void StoreOpBlock(const API_Guid& g, const std::string& bytes);
    std::string OpBlock(const API_Guid& g);
};

// A machining of the tests' own whose clipping splits it: with par1 = n it appends n pieces
// (par1 0, par2 1..n) to the list being saved.
class SplittingMc : public CWoxMcUnknown {
public:
    SplittingMc() { par[0] = 998; }
    SplittingMc* Clone() const override { return new SplittingMc(*this); }
    bool ClipToPlank(const CWoxPlankBody& body, McClipData& clip) override;
};

}  // namespace woxtest
