// Element fragments from settings XML applied to element records and compared with them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "Attributes.h"
#include "GSGuid.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "UniString.h"
#include "LibraryParts.h"
#include "ProjectFile.h"
#include "shell/AcadException.h"
#include "shell/ApiForward.h"
#include "shell/host/ParamHandler.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

using vx::CAcadXmlToElem;

// Applies small XML fragments to element records in the test host and checks what ends up in the
// record, in the open parameter handler and in the host itself. A fragment goes through Parse to
// ApplyXmlToElem, to a CAcadXmlToElem switched to comparing, or field by field to ElemFieldByName.
// Tests of plain fields use a bare record from Elem. Tests of library parameters call PlacePost
// first, because Num and ApplyParam work on the obj_ and params_ it fills. Edited parameters are
// written back to the host when the handler is closed inside an undo step.
class XmlToElemTest : public woxtest::HostFixture {
protected:
    // Creates one attribute in the host and returns the index the host gave it, which the tests
    // then expect in the element's fields. The colour counts for materials only. The name must fit
    // header.name with its terminator, since it is copied without a length.
    int16_t Add(API_AttrTypeID type, const char* name, double r = 0, double g = 0, double b = 0)
    {
        API_Attribute a{};
        a.header.typeID = type;
        std::strcpy(a.header.name, name);
        if (type == API_MaterialID)
            a.material.surfaceRGB = {r, g, b};
        // Built for every type but handed over only for composites: a single skin 0.1 thick that
        // refers to building material 1 and fill 1.
        std::vector<API_CompositeSkin> skins(1);
        skins[0].buildingMaterial = 1;
        skins[0].fillIndex = 1;
        skins[0].thickness = 0.1;
        EXPECT_EQ(hostapp::Attributes().Create(a, type == API_CompWallID ? &skins : nullptr), NoError);
        return a.header.index;
    }

    // A fragment that does not parse fails the test here with the parser's message, but the
    // expectation is not fatal: the empty node is still returned and the caller goes on with it.
    static XmlNode Parse(const std::string& text)
    {
        XmlParseError error;
        XmlNode node = XmlParseText(text, nullptr, &error);
        EXPECT_FALSE(node.IsEmpty()) << error.Message();
        return node;
    }

    // The record is zeroed apart from its type and is not placed in the host, so a test sees
    // exactly which fields the XML wrote and which kept their 0.
    static API_Element Elem(API_ElemTypeID type)
    {
        API_Element e{};
        e.header.typeID = type;
        return e;
    }

    // An object of the part "Post" in the host; its record in obj_ and its parameters
    // open without edit mode in params_.
    void PlacePost()
    {
        // Emptied first so that the library indices are known: Post becomes 1 and Beam end 2. The
        // libInd set below and the indices expected in LibNameByNameOrUniqueIdAndItsCompare depend
        // on this order.
        hostapp::Library::Get().Clear();
        hostapp::LibraryPart part;
        part.name = "Post";
        part.mainGuid = GS::NewGuid();
        part.revisionGuid = GS::NewGuid();
        // Builds a scalar parameter: both dimensions 0, one number, no strings.
        auto num = [](const char* name, const char* kind, double v) {
            return hostapp::LibParam{name, kind, 0, 0, {v}, {}};
        };
        // One parameter of each kind the conversion tells apart. iList is the only array, two
        // values long, and is there to be refused when a single value is applied to it.
        part.params = {num("A", "length", 1), num("B", "length", 1), num("iWidth", "length", 0.1),
                       num("iMat", "material", 1), num("iLine", "linetype", 1), num("iFill", "fill", 1),
                       hostapp::LibParam{"iName", "string", 0, 0, {}, {"old"}},
                       hostapp::LibParam{"iList", "real", 2, 0, {1, 2}, {}}};
        hostapp::Library::Get().Add(part);
        postUnID_ = hostapp::LibPartUnID(part.mainGuid, part.revisionGuid);
        // A copy of Post with another name and main GUID; it keeps the revision GUID and the
        // parameters, so only the main GUID separates the two unique IDs.
        hostapp::LibraryPart other = part;
        other.name = "Beam end";
        other.mainGuid = GS::NewGuid();
        hostapp::Library::Get().Add(other);

        hostapp::Application& app = hostapp::Application::Get();
        hostapp::ElementRec& o = *app.FindElement(app.AddElement(API_ObjectID));
        o.libInd = 1;
        o.libPartGuid = part.mainGuid;
        o.params = part.params;
        // The part and its parameters were set beside rec, so the record is synchronised before it
        // is copied; obj_ would otherwise start from the state before these assignments.
        hostapp::SyncRecordFromGeometry(o);
        obj_ = o.rec;
        // A fatal assertion leaves only this helper, not the test that called it; the test goes on
        // with params_ not open.
        ASSERT_TRUE(params_.OpenElem(obj_, false));
    }

    // Reads through the open handler, so it sees edits that have not reached the host yet. A
    // missing parameter fails the test under its name and yields 0.
    double Num(const char* name)
    {
        double v = 0;
        EXPECT_TRUE(params_.GetNum(name, v)) << name;
        return v;
    }

    // Wraps the fragment in the root element the applier expects, so xml may hold several objparam
    // tags in a row. A null params means the fixture's own handler, not a run without one.
    bool ApplyParam(const std::string& xml, bool strict = true, vx::CParamHandler* params = nullptr)
    {
        return vx::ApplyXmlToElem(Parse("<e>" + xml + "</e>"), &obj_, params != nullptr ? params : &params_, strict);
    }

    // The test's own copy of the placed object's record. Fields written by the XML change this
    // copy; the host's record is looked up again by its GUID.
    API_Element obj_{};
    vx::CParamHandler params_;
    std::string postUnID_;
};

// Refuses every edit, as a handler does that may not change its element.
class RefusingHandler : public vx::CParamHandler {
public:
    // The error is set before false is returned, because ObjParamErrors expects both this code and
    // the text NeedEdit in the exception that results.
    bool NeedEdit() override
    {
        SetError(vx::kParamErrEditRefused, "NeedEdit");
        return false;
    }
};

TEST_F(XmlToElemTest, ObjectFieldsAngleAndPenZero)
{
    // The expected pen, taken from the first alternative of "Pen 7|Pen 8"; the second one must not
    // be used.
    const int16_t pen = 7;
    API_Element e = Elem(API_ObjectID);
    e.object.pen = 3;
    e.object.ltypeInd = 2;
    const XmlNode node = Parse("<e><elemparam name='#angle'>45.9</elemparam>"
                               "<elemparam name='level'>1.25</elemparam>"
                               "<elemparam name='linetype'>0</elemparam>"
                               "<elemparam name='cutlinepen'>Pen 7|Pen 8</elemparam></e>");
    EXPECT_TRUE(vx::ApplyXmlToElem(node, &e, nullptr, true));
    // The angle is given in degrees and cut to whole ones before it is turned into radians: 45.9
    // gives 45 degrees, about 0.7854, not 0.8011.
    EXPECT_DOUBLE_EQ(e.object.angle, 45 * M_PI / 180);
    EXPECT_DOUBLE_EQ(e.object.level, 1.25);
    EXPECT_EQ(e.object.ltypeInd, 2) << "0 leaves the field";
    EXPECT_EQ(e.object.sectContPen, pen);

    // A pen of 0 is accepted, so the call succeeds, yet the 3 set at the start stays.
    EXPECT_TRUE(vx::ApplyXmlToElem(Parse("<e><elemparam name='pen'>0</elemparam></e>"), &e, nullptr, true));
    EXPECT_EQ(e.object.pen, 3);
}

TEST_F(XmlToElemTest, LabelPenWritesAllThreePensAndFontStyle)
{
    const int16_t pen = 12;
    API_Element e = Elem(API_LabelID);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='pen'>Pen 12</elemparam>"
                             "<elemparam name='fontstyle'>Bold, underline</elemparam>"
                             "<elemparam name='just'>right</elemparam></e>"),
                       &e, nullptr, true);
    EXPECT_EQ(e.label.textPen, pen);
    EXPECT_EQ(e.label.leaderPen, pen);
    EXPECT_EQ(e.label.arrowPen, pen);
    // The style bits add up: bold 1 and underline 4 make 5, while italic is the 2 expected in the
    // dimension test. The words are recognised whatever their case and with a space after the
    // comma.
    EXPECT_EQ(e.label.faceBits, 5);
    EXPECT_EQ(e.label.frameFaceBits, 5);
    EXPECT_EQ(e.label.just, 2);
}

TEST_F(XmlToElemTest, FillsCompositesAndMaterials)
{
    const int16_t fill = Add(API_FilltypeID, "WoxFill Solid");
    const int16_t comp = Add(API_CompWallID, "WoxComp Log");
    const int16_t red = Add(API_MaterialID, "WoxRed", 0.9, 0.1, 0.1);
    // The index is not needed; the material is there as a wrong candidate for the colour search
    // below.
    Add(API_MaterialID, "WoxGreen", 0.1, 0.9, 0.1);
    const int16_t bm = Add(API_BuildingMaterialID, "WoxBM Brick");

    API_Element obj = Elem(API_ObjectID);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='cutfill'>WoxFill Solid</elemparam></e>"), &obj, nullptr, true);
    EXPECT_EQ(obj.object.sectFill, fill);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='cutfill'>WoxComp Log</elemparam></e>"), &obj, nullptr, true);
    EXPECT_EQ(obj.object.sectFill, -comp) << "a composite is stored negated";
    // No material created here has exactly this colour. WoxRed is off by 0.1 in each channel and
    // WoxGreen by 0.9 in two of them, so the search has to settle on WoxRed.
    vx::ApplyXmlToElem(Parse("<e><elemparam name='materialrgb'>1,0,0</elemparam></e>"), &obj, nullptr, true);
    EXPECT_EQ(obj.object.mat, red);
    // An empty colour gives no material; without strict that is reported by the result and not by
    // an exception.
    EXPECT_FALSE(vx::ApplyXmlToElem(Parse("<e><elemparam name='materialrgb'/></e>"), &obj, nullptr, false));

    API_Element wall = Elem(API_WallID);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='fill'>WoxBM Brick</elemparam>"
                             "<elemparam name='material'>WoxRed</elemparam>"
                             "<elemparam name='thickness'>0.2</elemparam></e>"),
                       &wall, nullptr, true);
    // The same tag name lands in different fields by element type: fill sets a building material
    // on a wall, where cutfill on an object took a fill or a composite.
    EXPECT_EQ(wall.wall.buildingMaterial, bm);
    EXPECT_EQ(wall.wall.refMat.attributeIndex, red);
    // Setting the material must also switch on the override of the side surface, not just store an
    // index in the reference surface.
    EXPECT_TRUE(wall.wall.sidMat.overridden);
    EXPECT_DOUBLE_EQ(wall.wall.thickness1, 0.2);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='fill'>WoxComp Log</elemparam></e>"), &wall, nullptr, true);
    EXPECT_EQ(wall.wall.buildingMaterial, bm) << "walls take building materials only";
}

TEST_F(XmlToElemTest, CompareKeepsTheFirstDifference)
{
    const int16_t other = 20;
    API_Element e = Elem(API_TextID);
    e.text.pen = other;
    e.text.size = 2.5;
    CAcadXmlToElem applier;
    applier.SetTarget(&e, nullptr);
    applier.SetCompareMode(true);
    // Both values differ from the record, but the type is compared first. Its difference is the
    // record's value less the one in the XML, and the later font size must not replace it.
    applier.Apply(Parse("<e><elemtype>19</elemtype><elemparam name='fontsize'>3</elemparam></e>"), true);
    EXPECT_EQ(applier.FirstDifference(), API_TextID - 19);

    applier.SetTarget(&e, nullptr);
    applier.SetCompareMode(true);
    // The first font size equals the record, so it leaves no difference. Pen 20 is neither 5 nor
    // 6, which gives 1, and the font size of 3 comes too late to count.
    applier.Apply(Parse("<e><elemparam name='fontsize'>2.5</elemparam><elemparam name='pen'>Pen 5|Pen 6</elemparam>"
                        "<elemparam name='fontsize'>3</elemparam></e>"),
                  true);
    EXPECT_EQ(applier.FirstDifference(), 1) << "pen mismatch first";
    EXPECT_EQ(e.text.size, 2.5) << "compare never writes";
}

TEST_F(XmlToElemTest, ErrorsNameTheTag)
{
    API_Element e = Elem(API_ObjectID);
    // Strictness decides only about the unknown tag: it throws when strict and gives false
    // otherwise. A missing name attribute throws even without strict. The name with percent signs
    // must travel through the error text as plain characters.
    const struct {
        const char* xml;
        bool strict;
        const char* message;  // null: no exception, result false
    } cases[] = {
        {"<e><bogus/></e>", true, "Parsing element info, unknown tag bogus"},
        {"<e><bogus/></e>", false, nullptr},
        {"<e><elemparam>1</elemparam></e>", false, "required attribute name is missing"},
        {"<e><objparam name='x'>1</objparam></e>", true, "unknown tag objparam"},
        {"<e><elemparam name='%s%n'>1</elemparam></e>", true, "unknown tag elemparam"},
    };
    for (const auto& c : cases) {
        try {
            // Applied without a parameter handler, which is why even a well-formed objparam is
            // reported as an unknown tag.
            const bool ok = vx::ApplyXmlToElem(Parse(c.xml), &e, nullptr, c.strict);
            // Reached only when nothing was thrown, so a case that expects a message fails here.
            EXPECT_EQ(c.message, nullptr) << c.xml;
            EXPECT_FALSE(ok) << c.xml;
        } catch (const XMLException& ex) {
            // Fatal, because the search in the next statement must not be given a null message.
            ASSERT_NE(c.message, nullptr) << c.xml << ": " << ex.what();
            EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
        }
    }
}

TEST_F(XmlToElemTest, FindAttrIndexForms)
{
    const int16_t stone = Add(API_MaterialID, "WoxStone grey");
    const int16_t brick = Add(API_MaterialID, "WoxBrick red");
    // Of several matches the lowest index wins, whatever the order of the alternatives. The test
    // works out which of the two that is instead of relying on the order of creation.
    const int16_t first = stone < brick ? stone : brick;
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "WoxBrick*|WoxStone*", nullptr), first);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "WoxBrick red", nullptr), brick);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "WoxNothing", nullptr), 0);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, std::to_string(brick).c_str(), nullptr), brick);
    // A text of digits is taken as an index, but only if such an attribute exists. 30000 fits a
    // 16-bit index and names nothing; the next text does not even fit 64 bits. Both must give 0.
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "30000", nullptr), 0);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "99999999999999999999", nullptr), 0);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, (std::string(100000, '*') + "x").c_str(), nullptr), 0)
        << "a long pattern is matched whole, not cut to its stars";
}

TEST_F(XmlToElemTest, TextsLongerThanTheirFieldAreRefusedNotCut)
{
    const std::string longName(100000, 'L');
    // Counted before and after, because a name that was cut to the field's length could leave a
    // new layer behind even though the call threw.
    int32_t layers = 0;
    ACAPI_Attribute_GetNum(API_LayerID, &layers);
    for (const char* tag : {"layer", "floor"}) {
        API_Element e = Elem(API_ObjectID);
        // Layer and floor are tags of their own directly under the root, not elemparam names, and
        // both go through the same length check.
        const std::string xml = std::string("<e><") + tag + ">" + longName + "</" + tag + "></e>";
        try {
            vx::ApplyXmlToElem(Parse(xml), &e, nullptr, true);
            ADD_FAILURE() << tag << ": no exception";
        } catch (const XMLException& ex) {
            EXPECT_NE(std::string(ex.what()).find("Parsing element info, bad string LLLL"), std::string::npos) << tag;
        }
    }
    int32_t after = 0;
    ACAPI_Attribute_GetNum(API_LayerID, &after);
    EXPECT_EQ(after, layers) << "no layer named by the first 255 characters";
    // 255 characters still fit.
    API_Element e = Elem(API_ObjectID);
    // The longest name that fits together with its terminator in 256 characters. Nothing in the
    // test creates this layer beforehand, so the call has to provide it and store its index in the
    // record.
    EXPECT_TRUE(vx::ApplyXmlToElem(Parse("<e><layer>" + std::string(255, 'L') + "</layer></e>"), &e, nullptr, true));
    std::string name(256, '\0');
    API_Attribute attr{};
    attr.header.typeID = API_LayerID;
    attr.header.index = e.header.layer;
    ASSERT_EQ(ACAPI_Attribute_Get(&attr), NoError);
    EXPECT_EQ(std::string(attr.header.name), std::string(255, 'L'));
}

TEST_F(XmlToElemTest, ObjParamConvertsByTypeAttributeAndParameterKind)
{
    const int16_t fill = Add(API_FilltypeID, "WoxFill Solid");
    const int16_t comp = Add(API_CompWallID, "WoxComp Log");
    const int16_t red = Add(API_MaterialID, "WoxRed", 0.9, 0.1, 0.1);
    // Created directly after WoxRed, so its index is expected to be red + 1 in the cases below.
    Add(API_MaterialID, "WoxGreen", 0.1, 0.9, 0.1);
    const int16_t dash = Add(API_LinetypeID, "WoxDash");
    PlacePost();
    // The cases run in this order on one handler and build on each other: the last one expects the
    // 3 that the first wrote to iWidth, and the composite refused as a fill leaves the index
    // written just before it.
    const struct {
        const char* xml;
        const char* param;
        int expected;
    } cases[] = {
        {"<objparam name='iWidth'>3</objparam>", "iWidth", 3},
        {"<objparam name='iMat' type='attr_material'>WoxRed</objparam>", "iMat", red},
        {"<objparam name='iMat' type='materialrgb'>0.1,0.9,0.1</objparam>", "iMat", red + 1},
        {"<objparam name='iLine'>WoxDash</objparam>", "iLine", dash},
        {"<objparam name='iFill' type='composite'>WoxComp Log</objparam>", "iFill", -comp},
        {"<objparam name='iFill' type='fill'>WoxFill Solid</objparam>", "iFill", fill},
        {"<objparam name='iFill' type='fill'>WoxComp Log</objparam>", "iFill", fill},  // only fills: no match
        {"<objparam name='iFill'>WoxComp Log</objparam>", "iFill", -comp},  // a fill parameter falls back
        {"<objparam name='iWidth' type='linetype'>WoxNothing</objparam>", "iWidth", 3},  // no match: kept
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ApplyParam(c.xml)) << c.xml;
        EXPECT_EQ(Num(c.param), c.expected) << c.xml;
    }
    // PlacePost opened the handler without edit mode; the first value that really changed has
    // switched it on.
    EXPECT_TRUE(params_.IsEditMode());
    // Closing writes to the host, which has to happen inside an undo step. The host's record is
    // read only afterwards.
    ASSERT_TRUE(woxtest::InUndoStep([&] { return params_.Close(); }));
    for (const auto& p : hostapp::Application::Get().FindElement(obj_.header.guid)->params) {
        if (p.name == "iFill") {
            EXPECT_EQ(p.numbers[0], -comp) << "written back on close";
        }
    }
}

TEST_F(XmlToElemTest, ObjParamChangesOnlyWhatDiffers)
{
    PlacePost();
    // 0.100001 differs from the stored 0.1 by 0.000001, a tenth of the 0.00001 that counts as a
    // change.
    EXPECT_TRUE(ApplyParam("<objparam name='iName'>old</objparam><objparam name='iWidth'>0.100001</objparam>"));
    EXPECT_FALSE(params_.IsEditMode()) << "equal text and a number within 1e-5 change nothing";
    EXPECT_TRUE(ApplyParam("<objparam name='iName'>new name</objparam>"));
    EXPECT_TRUE(params_.IsEditMode());
    char text[256];
    ASSERT_TRUE(params_.GetStr("iName", text, sizeof text));
    EXPECT_STREQ(text, "new name");
}

TEST_F(XmlToElemTest, ObjParamSizesIdAndObjectLineType)
{
    PlacePost();
    // The lower-case a must find parameter A. A and B go to the record's ratios and to the
    // parameters alike, while the names with # address the element itself.
    EXPECT_TRUE(ApplyParam("<objparam name='a'>1.5</objparam><objparam name='B'>0.5</objparam>"
                           "<objparam name='#useobjlinetype'>1</objparam><objparam name='#id'>P-7</objparam>"));
    EXPECT_DOUBLE_EQ(obj_.object.xRatio, 1.5);
    EXPECT_DOUBLE_EQ(obj_.object.yRatio, 0.5);
    EXPECT_DOUBLE_EQ(Num("A"), 1.5) << "the parameter of that name follows";
    EXPECT_DOUBLE_EQ(Num("B"), 0.5);
    EXPECT_TRUE(obj_.object.useObjLtype);
    // Until the handler is closed the ID waits in its memo, so the host's idText is checked only
    // after Close.
    ASSERT_NE(params_.GetMemo().elemInfoString, nullptr);
    EXPECT_EQ(params_.GetMemo().elemInfoString->ToUTF8(), "P-7");
    ASSERT_TRUE(woxtest::InUndoStep([&] { return params_.Close(&obj_); }));
    const hostapp::ElementRec& host = *hostapp::Application::Get().FindElement(obj_.header.guid);
    EXPECT_EQ(host.idText, "P-7") << "the ID goes with the parameters";

    // Closed, the handler has no memo to take the ID: not a silent success.
    EXPECT_THROW(ApplyParam("<objparam name='#id'>P-8</objparam>"), vx::CAcadException);
}

TEST_F(XmlToElemTest, ObjParamErrors)
{
    PlacePost();
    RefusingHandler refusing;
    // A second handler on the same element, so that a refused edit cannot disturb params_, which
    // the other cases use.
    ASSERT_TRUE(refusing.OpenElem(obj_, false));
    const struct {
        const char* xml;
        bool strict;
        vx::CParamHandler* params;
        const char* message;  // null: false without an exception
        int32_t code;         // 0: XMLException, else vx::CAcadException with this code
    } cases[] = {
        {"<objparam name='iNone'>1</objparam>", false, nullptr, nullptr, 0},
        {"<objparam name='iNone'>1</objparam>", true, nullptr, "object Post does not have parameter iNone.", 0},
        {"<objparam name='iList'>1</objparam>", false, nullptr, "object Post does not have parameter iList.", 0},
        {"<objparam name='iMat' type='brick'>1</objparam>", false, nullptr, "bad string brick", APIERR_BADID},
        {"<objparam name='iWidth'>2</objparam>", true, &refusing, "NeedEdit", vx::kParamErrEditRefused},
        {"<objparam name='iName'>x</objparam>", true, &refusing, "NeedEdit", vx::kParamErrEditRefused},
    };
    // Each case ends in one of three ways: false without an exception, an XMLException, or a
    // CAcadException with its code. A null handler in the table means params_.
    for (const auto& c : cases) {
        try {
            EXPECT_FALSE(ApplyParam(c.xml, c.strict, c.params)) << c.xml;
            EXPECT_EQ(c.message, nullptr) << c.xml;
        } catch (const vx::CAcadException& ex) {
            EXPECT_EQ(ex.ErrCode(), c.code) << c.xml;
            EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
        } catch (const XMLException& ex) {
            ASSERT_NE(c.message, nullptr) << c.xml << ": " << ex.what();
            EXPECT_EQ(c.code, 0) << c.xml;
            EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
        }
    }
}

TEST_F(XmlToElemTest, LibNameByNameOrUniqueIdAndItsCompare)
{
    PlacePost();
    // The unique ID is the main GUID in braces followed by the revision GUID. Cutting after the
    // first closing brace leaves the main part, which must match whatever the revision;
    // otherRevision joins it to a revision that no part has.
    const std::string mainOnly = postUnID_.substr(0, postUnID_.find('}') + 1);
    const std::string otherRevision = mainOnly + "-{" + GS::GuidToString(GS::NewGuid()) + "}";
    const struct {
        std::string write;  // written first
        int32_t libInd;     // then expected
        std::string pattern;
        int32_t difference;  // of comparing with the pattern
    } cases[] = {
        {"Beam end", 2, "beam*|post", 0},
        {postUnID_, 1, "Beam end|Other", 1},
        {"Nothing loaded", 1, mainOnly, 0},  // an unknown part leaves the element's
        {mainOnly, 1, postUnID_, 0},
        {"Post", 1, otherRevision, 1},
    };
    // Written and compared on the same record in turn, so the unknown part is expected to leave
    // the index 1 of the row before it. The comparison ignores case and accepts wildcards, as
    // "beam*|post" shows.
    for (const auto& c : cases) {
        vx::ElemFieldItem item;
        item.mode = vx::ElemFieldItem::kWrite;
        item.name = "libname";
        item.text = c.write.c_str();
        EXPECT_TRUE(vx::ElemFieldByName(obj_, item));
        EXPECT_EQ(obj_.object.libInd, c.libInd) << c.write;
        item.mode = vx::ElemFieldItem::kCompare;
        item.text = c.pattern.c_str();
        EXPECT_TRUE(vx::ElemFieldByName(obj_, item));
        EXPECT_EQ(item.difference, c.difference) << c.pattern;
    }
}

TEST_F(XmlToElemTest, DimensionFieldsAndTheHostKeepsThem)
{
    API_Element dim{};
    dim.header.typeID = API_DimensionID;
    // Starts from the host's defaults rather than from zeros, since this record is later created
    // in the host.
    ASSERT_EQ(ACAPI_Element_GetDefaults(&dim, nullptr), NoError);
    EXPECT_TRUE(vx::ApplyXmlToElem(Parse("<e><elemparam name='dimensiontype'>cumulative, bogus</elemparam>"
                                         "<elemparam name='witness'>3</elemparam>"
                                         "<elemparam name='dimwitnessgap'>0.05</elemparam>"
                                         "<elemparam name='dimlinepen'>4</elemparam>"
                                         "<elemparam name='pen'>6</elemparam>"
                                         "<elemparam name='markerpen'>5</elemparam>"
                                         "<elemparam name='markersize'>2</elemparam>"
                                         "<elemparam name='markertype'>3</elemparam>"
                                         "<elemparam name='fontstyle'>italic</elemparam></e>"),
                                   &dim, nullptr, true));
    const API_DimensionType& d = dim.dimension;
    EXPECT_EQ(d.dimKind, APIDim_Cumulative);
    EXPECT_EQ(d.witnessKind, 3);
    EXPECT_DOUBLE_EQ(d.witnessGap, 0.05);
    EXPECT_EQ(d.linPen, 4);
    EXPECT_EQ(d.textPen, 6) << "pen is the text's";
    EXPECT_EQ(d.marker.markerPen, 5);
    EXPECT_DOUBLE_EQ(d.marker.markerSize, 2);
    EXPECT_EQ(d.marker.markerType, 3);
    EXPECT_EQ(d.faceBits, 2);
    const struct {
        const char* text;
        int32_t kind;
    } kinds[] = {{"linear,cumulative , linear", APIDim_Linear}, {"Cumulative", APIDim_Cumulative}, {"none", 1}};
    // Each text is written and then read back through the same item, so writing and reading must
    // agree on the number.
    for (const auto& k : kinds) {
        vx::ElemFieldItem item;
        item.mode = vx::ElemFieldItem::kWrite;
        item.name = "#dimensiontype";
        item.text = k.text;
        EXPECT_TRUE(vx::ElemFieldByName(dim, item));
        item.mode = vx::ElemFieldItem::kRead;
        EXPECT_TRUE(vx::ElemFieldByName(dim, item));
        EXPECT_EQ(item.result, k.kind) << k.text << ": the last recognised token wins";
    }
    // The mode is left as constructed, which reads: the 0.05 written from the XML comes back in
    // result.
    vx::ElemFieldItem gap;
    gap.name = "dimwitnessgap";
    EXPECT_TRUE(vx::ElemFieldByName(dim, gap));
    EXPECT_DOUBLE_EQ(gap.result, 0.05);
    gap.mode = vx::ElemFieldItem::kCompare;
    EXPECT_FALSE(vx::ElemFieldByName(dim, gap)) << "compared only through the table";

    API_Element angle{};
    angle.header.typeID = API_AngleDimensionID;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&angle, nullptr), NoError);
    // On an angle dimension pen sets the line, the marker and the text together, unlike the linear
    // dimension above, where it reached the text alone.
    vx::ApplyXmlToElem(Parse("<e><elemparam name='pen'>7</elemparam><elemparam name='radius'>2</elemparam></e>"),
                       &angle, nullptr, true);
    const API_AngleDimensionType& a = angle.angleDimension;
    EXPECT_EQ(a.linPen, 7);
    EXPECT_EQ(a.marker.markerPen, 7);
    EXPECT_EQ(a.textPen, 7);
    CAcadXmlToElem compare;
    compare.SetTarget(&angle, nullptr);
    compare.SetCompareMode(true);
    compare.Apply(Parse("<e><elemparam name='radius'>2</elemparam><elemparam name='radius'>2.5</elemparam></e>"),
                  true);
    // The equal radius leaves no difference; the record's 2 against 2.5 then gives -1, the sign
    // for a record below the pattern.
    EXPECT_EQ(compare.FirstDifference(), -1);

    // Both are created and stored like other records, and project files keep them.
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&dim, nullptr); }), NoError);
    ASSERT_EQ(woxtest::InUndoStep([&] { return ACAPI_Element_Create(&angle, nullptr); }), NoError);
    std::string error;
    // Writes the whole project out and loads it again, so the elements read below come from the
    // loaded data. Their GUIDs must survive for them to be found.
    ASSERT_TRUE(hostapp::ProjectFromJson(hostapp::ProjectToJson(), error)) << error;
    API_Element back{};
    back.header.guid = dim.header.guid;
    ASSERT_EQ(ACAPI_Element_Get(&back), NoError);
    EXPECT_EQ(back.dimension.witnessGap, 0.05);
    EXPECT_EQ(back.dimension.marker.markerType, 3);
    back.header.guid = angle.header.guid;
    ASSERT_EQ(ACAPI_Element_Get(&back), NoError);
    EXPECT_EQ(back.angleDimension.radius, 2);
}

}  // namespace
