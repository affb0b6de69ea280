// Project files: a round trip keeps the model exactly; a broken file names the field at
// fault and leaves the open project as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "LibraryParts.h"
#include "Preferences.h"
#include "ProjectFile.h"
#include "shell/ApiForward.h"

namespace {

using hostapp::Application;
using hostapp::ElementRec;

// Builds a small project model, saves it as JSON text or as a file, loads it back, and compares
// the text and single fields with what went in. SetUp fills the library and the model again for
// each test, because the application, the library and the cut height are reached through global
// accessors that the tests share. The usual path is ProjectToJson for a reference, a change to the
// open project, then ProjectFromJson or OpenProjectFile. Failing loads start from saved text with
// one spot edited and look for the expected message; the outline test and the table of broken
// cases also compare the project's text before and after.
class ProjectFile : public woxtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        hostapp::LibraryPart part;
        part.name = "Woxbuilder Plank";
        GS::StringToGuid("B42736C9-1A6B-4166-BC7C-6F3634E90C73", part.mainGuid);
        hostapp::Library::Get().Clear();
        hostapp::Library::Get().Add(part);
        // The part must be in the library first, because BuildModel dereferences ByIndex(1) to
        // give its object a part GUID.
        BuildModel();
    }

    // Every kind of content a project file carries, with numbers that print badly.
    void BuildModel()
    {
        Application& app = Application::Get();
        API_Guid wall = app.AddElement(API_WallID, 1, 3);
        ElementRec& w = *app.FindElement(wall);
        w.geometry.points = {{0.1, 1.0 / 3.0}, {1e-300, -2.5e10}};
        // This differs from 0.3 only in the 17th significant digit, so a writer that prints fewer
        // digits fails the exact comparison.
        w.geometry.thickness = 0.30000000000000004;
        w.rec.header.groupGuid = GS::NewGuid();
        // The group is added to the model too, so the GUID in the wall's header refers to a group
        // that exists.
        app.Groups()[w.rec.header.groupGuid] = hostapp::Group();
        // The byte lies past the common element header, so it survives only if the rest of the raw
        // record is saved as well.
        w.rec.bytes[sizeof(API_Elem_Head) + 5] = 0xAB;
        w.hasUserData = true;
        w.userData.version = 2;
        // The length is given because the first byte is zero and would end a C string at once: 3
        // binary bytes and the 5 characters of " data" make 8.
        w.userData.bytes = std::string("\x00\xFF\x10 data", 8);

        // The wall took index 1 and the slab takes 2, so the object below gets 3 and the saved
        // nextIndex is 4.
        app.DeleteElement(app.AddElement(API_SlabID));  // its index is never reused

        API_Guid obj = app.AddElement(API_ObjectID);
        ElementRec& o = *app.FindElement(obj);
        o.libPartGuid = hostapp::Library::Get().ByIndex(1)->mainGuid;
        o.libInd = 1;
        o.geometry.points = {{2, 3}};
        o.geometry.angle = 3.141592653589793;
        hostapp::LibParam len{"iBegX", "length", 0, 0, {1.25}, {}};
        // Dimensions 2 by 3 call for six numbers; the ParamCount case adds a seventh to this list.
        // The 0, 0 of the parameter above marks a single value.
        hostapp::LibParam mc{"iMc", "real", 2, 3, {1, 2, 3, 4, 5, 6.5}, {}};
        hostapp::LibParam names{"iMcStr", "string", 2, 0, {}, {"a \"quoted\" text", "\xC3\xA4"}};
        o.params = {len, mc, names};
        hostapp::SyncRecordFromGeometry(o);

        // The last character lies outside the 16-bit range and takes two UTF-16 units, so the
        // conversion to and from the file has to keep the pair together.
        app.AutoTexts().push_back({u"Project name", u"PROJECTNAME", u"Talo \u00E4 \U0001F3E0"});
        // These two bytes are saved as the hex text 0102, which the BadHex case searches for.
        app.ModuleData()[""] = {1, GS_WIN_PLATFORM_SIGN, std::string("\x01\x02", 2)};
        app.ModuleData()["other"] = {0, GS_MAC_PLATFORM_SIGN, ""};
    }
};

TEST_F(ProjectFile, RoundTripKeepsTheModelExactly)
{
    const std::string saved = hostapp::ProjectToJson();
    const std::string path = outDir_ + "/p.json";
    std::string error;
    ASSERT_TRUE(hostapp::SaveProjectFile(path, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // Empties the model, so whatever is found after opening must have come from the file.
    Application::Get().NewProject();
    ASSERT_TRUE(hostapp::OpenProjectFile(path, error)) << error;
    EXPECT_EQ(hostapp::ProjectToJson(), saved);

    // Equal texts alone would not show a field that the writer leaves out both times, so the
    // values are also read from the model.
    Application& app = Application::Get();
    auto guids = app.ElementGuids();
    ASSERT_EQ(guids.size(), 2u);
    ElementRec& w = *app.FindElement(guids[0]);
    EXPECT_EQ(w.geometry.points[0][1], 1.0 / 3.0);
    EXPECT_EQ(w.geometry.points[1][0], 1e-300);
    EXPECT_EQ(w.geometry.thickness, 0.30000000000000004);
    EXPECT_EQ(w.rec.bytes[sizeof(API_Elem_Head) + 5], 0xAB);
    EXPECT_EQ(w.userData.bytes, std::string("\x00\xFF\x10 data", 8));
    ElementRec& o = *app.FindElement(guids[1]);
    EXPECT_EQ(o.index, 3);
    EXPECT_EQ(o.libInd, 1);
    EXPECT_EQ(o.params[2].strings[0], "a \"quoted\" text");
    ASSERT_EQ(app.AutoTexts().size(), 1u);
    EXPECT_EQ(app.AutoTexts()[0].value, u"Talo \u00E4 \U0001F3E0");
    API_Guid added = app.AddElement(API_WallID);
    EXPECT_EQ(app.FindElement(added)->index, 4) << "the deleted slab's index stays used";
}

TEST_F(ProjectFile, CutPlaneIsKeptAndAnsweredOnItsPreferencesPage)
{
    // Reads the height through the API call that an add-on would use, not through the host's own
    // accessor, so both routes are tested against each other.
    auto cutHeight = [] {
        API_FloorPlanCutPlaneDef def{};
        int32_t page = APIPrefs_FloorPlanCutPlaneID;
        EXPECT_EQ(ACAPI_Environment(APIEnv_GetPreferencesID, &def, &page, nullptr), NoError);
        return def.currCutLevel;
    };
    EXPECT_EQ(cutHeight(), hostapp::kDefaultFloorPlanCutHeight);
    hostapp::FloorPlanCutHeight() = 1.35;
    EXPECT_EQ(cutHeight(), 1.35);
    const std::string saved = hostapp::ProjectToJson();
    EXPECT_NE(saved.find("\"cutPlane\": 1.35"), std::string::npos);
    Application::Get().NewProject();
    EXPECT_EQ(cutHeight(), hostapp::kDefaultFloorPlanCutHeight) << "a new project has the default";
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(saved, error)) << error;
    EXPECT_EQ(cutHeight(), 1.35);

    // Files written before the cut plane was kept open with the default; a wrong value is named.
    std::string older = saved;
    // The erased text must match the writer's indentation, comma and newline exactly; if it is not
    // found, erase throws std::out_of_range and the test fails.
    older.erase(older.find("  \"cutPlane\": 1.35,\n"), std::strlen("  \"cutPlane\": 1.35,\n"));
    ASSERT_TRUE(hostapp::ProjectFromJson(older, error)) << error;
    // The height was 1.35 just before this load, so the default appears only if loading resets a
    // field that the file lacks.
    EXPECT_EQ(cutHeight(), hostapp::kDefaultFloorPlanCutHeight);
    std::string wrong = saved;
    wrong.replace(wrong.find("1.35"), 4, "\"high\"");
    EXPECT_FALSE(hostapp::ProjectFromJson(wrong, error));
    EXPECT_NE(error.find("cutPlane"), std::string::npos) << error;
}

TEST_F(ProjectFile, ObjectOfAMissingPartKeepsItsPart)
{
    const std::string saved = hostapp::ProjectToJson();
    // Cleared after saving: the text still names the part, but the library can no longer resolve
    // it.
    hostapp::Library::Get().Clear();
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(saved, error)) << error;
    ElementRec& o = *Application::Get().FindElement(Application::Get().ElementGuids()[1]);
    // The index was 1 when saved. It is looked up again on loading and becomes 0 for a part not
    // found, while the GUID stays as the lasting reference.
    EXPECT_EQ(o.libInd, 0);
    EXPECT_EQ(GS::GuidToString(o.libPartGuid), "B42736C9-1A6B-4166-BC7C-6F3634E90C73");
}

TEST_F(ProjectFile, NewElementsAfterOpeningGetFreshGuids)
{
    Application& app = Application::Get();
    // Drops the fixture's model, so the final count of 2 is just the first wall and the added one.
    app.NewProject();
    GS::SeedGuidGenerator(7);
    API_Guid first = app.AddElement(API_WallID);
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(hostapp::ProjectToJson(), error)) << error;
    GS::SeedGuidGenerator(7);  // the generator would make the same GUID again
    EXPECT_NE(app.AddElement(API_WallID), first);
    EXPECT_EQ(app.ElementGuids().size(), 2u);
}

TEST_F(ProjectFile, OutlinesAndDrawingContentRoundTrip)
{
    Application& app = Application::Get();
    app.NewProject();
    ElementRec& fill = *app.FindElement(app.AddElement(API_HatchID));
    // Entry 0 is a filler, and the contour runs from 1 to 4 with its last point repeating its
    // first. The ends {0, 4} follow the same scheme, with a leading 0 and then the contour's last
    // index.
    fill.polyCoords = {{0, 0}, {0, 0}, {2, 0}, {2, 1.0 / 3.0}, {0, 0}};
    fill.polyEnds = {0, 4};
    fill.polyArcs = {{2, 3, 0.7}};
    ElementRec& drawing = *app.FindElement(app.AddElement(API_DrawingID));
    // This record is never added to the project; it exists only inside the drawing's content, so
    // it tests that nested records are written with their own outline and geometry.
    ElementRec shown;
    shown.rec.header.typeID = API_PolyLineID;
    shown.polyCoords = {{0, 0}, {1, 1}, {3, 1}};
    shown.polyEnds = {0, 2};
    shown.geometry.points = {{5, 6}};
    drawing.drawingContent = {shown};

    const std::string saved = hostapp::ProjectToJson();
    app.NewProject();
    std::string error;
    ASSERT_TRUE(hostapp::ProjectFromJson(saved, error)) << error;
    EXPECT_EQ(hostapp::ProjectToJson(), saved);
    auto guids = app.ElementGuids();
    ASSERT_EQ(guids.size(), 2u);
    const ElementRec& f = *app.FindElement(guids[0]);
    ASSERT_EQ(f.polyCoords.size(), 5u);
    EXPECT_EQ(f.polyCoords[3].y, 1.0 / 3.0);
    EXPECT_EQ(f.polyEnds, (std::vector<int32_t>{0, 4}));
    ASSERT_EQ(f.polyArcs.size(), 1u);
    EXPECT_EQ(f.polyArcs[0].arcAngle, 0.7);
    const ElementRec& d = *app.FindElement(guids[1]);
    ASSERT_EQ(d.drawingContent.size(), 1u);
    EXPECT_EQ(d.drawingContent[0].rec.header.typeID, API_PolyLineID);
    EXPECT_EQ(d.drawingContent[0].polyCoords.size(), 3u);
    EXPECT_EQ(d.drawingContent[0].geometry.points[0][1], 6.0);

    // Contour ends past the coordinates would send a reader out of the polygon.
    size_t at = saved.find("\"ends\"");
    ASSERT_NE(at, std::string::npos);
    std::string broken = saved;
    // The fill is the first element, so the first "ends" list is its 0, 4. The search from the
    // bracket hits the 4, and 9 is past the last valid index, 4, of five coordinates.
    size_t four = broken.find("4", broken.find("[", at));
    broken.replace(four, 1, "9");
    const std::string before = hostapp::ProjectToJson();
    EXPECT_FALSE(hostapp::ProjectFromJson(broken, error));
    EXPECT_NE(error.find("elements[0].outline.ends[1]: is out of range"), std::string::npos) << error;
    EXPECT_EQ(hostapp::ProjectToJson(), before);
}

struct BrokenCase {
    const char* name;
    // Must match the writer's layout, spaces and line breaks included; the test stops with the
    // whole text if it is absent.
    const char* find;     // replaced in the saved text (first occurrence)
    const char* replace;
    const char* message;  // the error names this
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Several rows rest on BuildModel's numbers. For IndexNotBelowNext, the object has index 3, so
// lowering nextIndex from 4 to 3 breaks the rule that every index is below it. In
// NumberNoTypeHolds the exponent exceeds the range of a double, so the parser itself refuses the
// text. A renamed key, as in MissingElements, is reported as an unknown field.
const BrokenCase kBrokenCases[] = {
    {"NotJson", "\"elements\": [", "\"elements\": [[", "not a JSON text"},
    {"NumberNoTypeHolds", "\"nextIndex\": 4", "\"nextIndex\": 4E82813", "not a JSON text"},
    {"WrongFormat", "woxhost project", "other", "format: must be"},
    {"NewerSchema", "\"schemaVersion\": 1", "\"schemaVersion\": 2", "schemaVersion: is 2, newer"},
    {"MissingElements", "\"elements\"", "\"elementz\"", "elementz: is not a field"},
    {"BadPoint", "\"points\": [\n          [\n            0.1,", "\"points\": [\n          [\n            \"x\",",
     "elements[0].geometry.points[0][0]: must be a number"},
    {"BadHex", "\"bytes\": \"0102\"", "\"bytes\": \"01G2\"", "projectData[0].bytes: must be hex text"},
    {"UnknownType", "\"type\": \"wall\"", "\"type\": \"tower\"", "elements[0].type: is not an element type"},
    {"ParamCount", "6.5\n", "6.5, 7\n", "elements[1].params[1].value: must hold 6 values"},
    {"IndexNotBelowNext", "\"nextIndex\": 4", "\"nextIndex\": 3", "elements[1].index: is not below nextIndex"},
};

class BrokenProjectFile : public ProjectFile, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenProjectFile, NamesTheFieldAndLeavesTheProject)
{
    const BrokenCase& c = GetParam();
    std::string text = hostapp::ProjectToJson();
    size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << "case text not found: " << c.find << "\n" << text;
    text.replace(at, std::strlen(c.find), c.replace);

    // Added after the text was taken, so even a load that replaced the project with the file's
    // intact parts would show up in the final comparison.
    Application::Get().AddElement(API_BeamID);  // the open project differs from the file
    const std::string before = hostapp::ProjectToJson();
    const std::string path = outDir_ + "/broken.json";
    woxtest::WriteRealFile(path, text);
    std::string error;
    EXPECT_FALSE(hostapp::OpenProjectFile(path, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind(path, 0), 0u) << "the message names the file: " << error;
    EXPECT_EQ(hostapp::ProjectToJson(), before);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenProjectFile, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
