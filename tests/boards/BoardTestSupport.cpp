/*
 * Turns outlines into table rows, places boards with them in the simulated host and reads the
 * results back for comparison. The shape helpers all go through OutlineRows, and PlaceBoard hands
 * its rows to the host as iPolygon. A test then passes the guid of the returned head to Open,
 * HostBox or ModStamp, each of which fetches the element anew. SetUp has to run first, because
 * PlaceBoard needs the library index stored there.
 */
#include "BoardTestSupport.h"

#include <cmath>
#include <cstring>

#include "ApiModel3D.h"
#include "HostApp.h"
#include "LibraryParts.h"
#include "shell/ApiForward.h"
#include "shell/WoxSettings.h"
#include "shell/host/ParamHandler.h"

namespace woxtest {

std::vector<double> OutlineRows(const std::vector<std::vector<std::pair<double, double>>>& contours)
{
    std::vector<double> rows;
    // The -1 is all that separates contours: four corners give 28 numbers with -1 in the fourth
    // row, and a hole's rows follow directly. The first vertex is not repeated at the end.
    for (const auto& contour : contours)
        for (size_t i = 0; i < contour.size(); ++i)
            rows.insert(rows.end(), {contour[i].first, contour[i].second, i + 1 == contour.size() ? -1.0 : 0.0, 0,
                                     0, 0, 0});
    return rows;
}

std::vector<double> Rectangle(double dx, double dy, double w, double h)
{
    return OutlineRows({{{dx, dy}, {dx + w, dy}, {dx + w, dy + h}, {dx, dy + h}}});
}

std::vector<double> RectangleFrom(int start, double w, double h)
{
    const std::vector<std::pair<double, double>> corners = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<std::pair<double, double>> turned;
    // Start 1 with w 2 and h 1 gives (2,0), (2,1), (0,1), (0,0): same shape and direction, another
    // first vertex.
    for (size_t i = 0; i < 4; ++i)
        turned.push_back(corners[(size_t(start) + i) % 4]);
    return OutlineRows({turned});
}

std::vector<double> LShapeWithHole()
{
    // The outer contour runs counterclockwise, the hole clockwise. The area is 1.5 - 0.04 = 1.46.
    return OutlineRows({{{0, 0}, {2, 0}, {2, 0.5}, {1, 0.5}, {1, 1}, {0, 1}},
                        {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}}});
}

std::vector<Vector3D> HostVertices(const API_Elem_Head& head)
{
    std::vector<Vector3D> out;
    API_ElemInfo3D info{};
    EXPECT_EQ(ACAPI_Element_Get3DInfo(&head, &info), NoError);
    for (int32_t b = info.fbody; b <= info.lbody; ++b) {
        API_Component3D c{};
        c.header.typeID = API_BodyID;
        c.header.index = b;
        EXPECT_EQ(ACAPI_3D_GetComponent(&c), NoError);
        // Copied out because the vertex loop resets and refills c while still needing the count
        // and matrix.
        const API_BodyType body = c.body;
        const double* t = body.tranmat.tmx;
        for (int32_t v = 1; v <= body.nVert; ++v) {
            c = API_Component3D{};
            c.header.typeID = API_VertID;
            c.header.index = v;
            c.header.bodyIndex = b;
            EXPECT_EQ(ACAPI_3D_GetComponent(&c), NoError);
            const double x = c.vert.x, y = c.vert.y, z = c.vert.z;
            // The matrix is three rows of four, the fourth number being the shift: a vertex at the
            // origin lands at (t[3], t[7], t[11]).
            out.push_back({t[0] * x + t[1] * y + t[2] * z + t[3], t[4] * x + t[5] * y + t[6] * z + t[7],
                           t[8] * x + t[9] * y + t[10] * z + t[11]});
        }
    }
    return out;
}

API_Box3D HostBox(const API_Guid& guid)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    EXPECT_EQ(ACAPI_Element_Get(&elem), NoError);
    return BoxOf(HostVertices(elem.header));
}

double BoardNum(CWoxBoardPanel& board, const char* name)
{
    // If GetNum leaves v alone, this unlikely number comes back instead of a plausible 0.
    double v = -12345;
    board.GetParams().GetNum(name, v);
    return v;
}

uint64_t ModStamp(const API_Guid& guid)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    EXPECT_EQ(ACAPI_Element_Get(&elem), NoError);
    return elem.header.modiStamp;
}

void ExpectSameVertices(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b, double tol)
{
    auto covered = [tol](const std::vector<Vector3D>& from, const std::vector<Vector3D>& in) {
        for (const Vector3D& p : from) {
            bool found = false;
            for (const Vector3D& q : in)
                found |= (p - q).Length() <= tol;
            if (!found)
                return false;
        }
        return true;
    };
    // Two empty lists would cover each other and pass. Order and repeats don't matter: p, p, q
    // matches q, p.
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(covered(a, b));
    EXPECT_TRUE(covered(b, a));
}

void BoardFixture::SetUp()
{
    HostFixture::SetUp();
    plankPart_ = LoadDataLibrary();
    ASSERT_GT(plankPart_, 0);
    boardPart_ = hostapp::Library::Get().IndexOfName("Woxbuilder Board");
    ASSERT_GT(boardPart_, 0);
    WoxSettings().UpdateLibraryKinds();
}

API_Elem_Head BoardFixture::PlaceBoard(const Placement& at, const std::vector<double>& outline,
                                       const BoardParams& params, const std::string& material)
{
    BoardParams all = params;
    all.push_back({"iPolygon", outline});
    API_Elem_Head head = PlacePlankObject(boardPart_, at, all);
    hostapp::ElementRec& e = *hostapp::Application::Get().FindElement(head.guid);
    // Works on the placed element's own record. String tables are left out because their values
    // aren't in numbers.
    for (hostapp::LibParam& p : e.params) {
        if (p.name == "iMatId")
            p.strings = {material};
        // A one-column table holds as many rows as values.
        if (p.dim1 > 0 && p.dim2 == 0 && !p.IsString())
            p.dim1 = int32_t(p.numbers.size());
    }
    return head;
}

API_Elem_Head BoardFixture::PlaceOddBoard()
{
    API_Elem_Head head = PlaceBoard({}, Rectangle(0, 0, 1, 1), {});
    hostapp::ElementRec& e = *hostapp::Application::Get().FindElement(head.guid);
    for (hostapp::LibParam& p : e.params)
        if (p.name == "iTiltAngle") {
            // Kind and storage change together, leaving one empty text and no number.
            p.kind = "string";
            p.numbers.clear();
            p.strings = {""};
        }
    return head;
}

API_Element BoardFixture::Fetch(const API_Guid& guid)
{
    API_Element elem;
    std::memset(static_cast<void*>(&elem), 0, sizeof elem);
    elem.header.guid = guid;
    EXPECT_EQ(ACAPI_Element_Get(&elem), NoError);
    return elem;
}

std::unique_ptr<CWoxBoardPanel> BoardFixture::Open(const API_Guid& guid)
{
    // Each call builds a separate board from the host's current state, so reopening shows what a
    // save stored.
    return std::make_unique<CWoxBoardPanel>(Fetch(guid), nullptr, false);
}

}  // namespace woxtest
