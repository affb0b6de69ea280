#pragma once
// Wrapped elements and pieces for tests, over the simulated host: a wrapper that answers
// every operation the plain way, a piece handler of the tests' own over plank objects, and a
// fixture whose library holds the add-on's piece parts with the parameters the tests use.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostApp.h"
#include "HostFixture.h"
#include "machining/McList.h"
#include "pieces/PlankHandler.h"

namespace woxtest {

// A wrapped element with the plain answers: it saves, has no dependents and makes no copies.
class TestElem : public CWoxElemBase {
public:
    int32_t projType = 0;
    int32_t dependentsAnswer = 0;
    std::vector<int32_t> saved;  // the results AfterSave was called with

    bool BeforeSave(bool, bool) override { return true; }
    void AfterSave(int32_t result) override { saved.push_back(result); }
    CWoxElemBase* Duplicate(CWoxElemBase*, int32_t) override { return nullptr; }
    int32_t UpdateDependents() override { return dependentsAnswer; }
    void GetBox(API_Box3D& box, int32_t) override { box = EmptyBox3D(); }
    void GetSides(const PlanePolygon&, const PlanePolygon&, API_Box&, API_Box&) override {}
    bool ProjInit(const WoxProjRecord&, CWoxElemBase*, int16_t) override { return false; }
    int32_t GetProjInfo(WoxProjInfo*) override { return projType; }
};

// A piece over a plank object: its bottom line starts at the object's position and level and
// runs along the object's angle for iEndX - iBegX, tilted by iTiltAngle, its section
// iWidth x iHeight turned by iRotAngle. Property 1 is iIsProjOnly, 3 iProjDelRelated, the
// others 0. With a view set it is a projection piece in that view.
class TestPiece : public IWoxPlankHandler {
public:
    TestPiece() = default;
    explicit TestPiece(const API_Guid& guid);  // opened on the element

    int32_t dependentsAnswer = 0;
    int32_t mcReads = 0;
    int32_t mcWrites = 0;
    std::vector<int32_t> saved;
    bool hasView = false;
    WoxProjInfo view;

    void GetBottomLine3D(CWoxBottomLine3D& line, int32_t options) override;
    bool GetNumProp(int32_t kind, double& value) override;
    bool GetTextProp(int32_t, char* buffer, int32_t size) override;
    double GetTolerance(int32_t) override { return 0.001; }
    bool failMcRead = false;
    void GetMcTbl(CWoxMcList&) override
    {
        if (failMcRead)
            throw std::runtime_error("TestPiece::GetMcTbl");
        ++mcReads;
    }
    void PutMcTbl(CWoxMcList&) override { ++mcWrites; }
    int32_t ComparePiece(IWoxPlankHandler& other, bool) override { return CompareSize(other, 0.001); }
    bool BeforeSave(bool, bool) override
    {
        FlushMcList();
        return true;
    }
    void AfterSave(int32_t result) override { saved.push_back(result); }
    CWoxElemBase* Duplicate(CWoxElemBase*, int32_t) override { return nullptr; }
    int32_t UpdateDependents() override { return dependentsAnswer; }
    bool ProjInit(const WoxProjRecord&, CWoxElemBase*, int16_t) override { return false; }
    int32_t GetProjInfo(WoxProjInfo* info) override;
};

// A second piece class, for what tells pieces apart by their class.
class OtherTestPiece : public TestPiece {
public:
    using TestPiece::TestPiece;
};

// The element's stored "WXOD" block (its operations) as the host keeps it; empty without one.
std::string StoredOpBlock(const API_Guid& guid);

// The piece's machinings of the code, in list order.
inline std::vector<const CWoxMcBase*> McsOfCode(IWoxPlankHandler* piece, int32_t code)
{
    std::vector<const CWoxMcBase*> out;
    CWoxMcList& list = piece->GetMcList();
    for (size_t i = 0; i < list.Size(); ++i)
        if (list.At(i).GetCode() == code)
            out.push_back(&list.At(i));
    return out;
}

// Runs the call and expects the error of a look-up that finds no operation environment:
// vx::CAcadException 0x81060001 whose text starts "CWoxSettings::GetOpEnvX: No environment".
void ExpectNoEnvironment(const std::function<void()>& call);

// The add-on listens to the host's element notifications as it does once started, so that
// the user's edits played through the host reach it inside their undo step; Stop... ends it.
void ListenToElementEvents();
void StopListeningToElementEvents();

// The length as the host's dimension preferences write it, in the project's length unit.
std::string LengthText(double length);

// Library indices of the fixture's parts.
enum FixturePart : int32_t {
    kPartPlank = 1,  // the plank subtype, with the parameters TestPiece reads
    kPartLog = 2,    // the log subtype
    kPartBox = 3,    // an object of no piece kind
};

class PieceFixture : public HostFixture {
public:
    static API_Element Fetch(const API_Guid& guid);
    static hostapp::ElementRec& Model(const API_Guid& guid);

protected:
    void SetUp() override;

    // A plank object placed in the model as a user would have it, with parameters of the
    // plank part given by name.
    API_Guid PlacePlank(double x, double y, double level, double length, double width = 0.1, double height = 0.2,
                        const std::vector<std::pair<std::string, double>>& params = {}, int16_t layer = 1);
    // Any element of the part (1-based index) at the position.
    API_Guid PlaceObject(int32_t part, double x = 0.0, double y = 0.0, int16_t layer = 1);
    API_Guid PlaceElement(API_ElemTypeID type, int16_t layer = 1);
    // A layer with the flags (1 hidden, 2 locked); its index.
    int16_t AddLayer(const char* name, int32_t flags);
};

}  // namespace woxtest
