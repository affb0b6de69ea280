// Element fragments from settings XML applied to element records and compared with them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApiAttributes.h"
#include "Attributes.h"
#include "HostApp.h"
#include "HostFixture.h"
#include "shell/AcadException.h"
#include "shell/script/AcadXmlToElem.h"

namespace {

using vx::CAcadXmlToElem;

class XmlToElemTest : public woxtest::HostFixture {
protected:
    int16_t Add(API_AttrTypeID type, const char* name, double r = 0, double g = 0, double b = 0)
    {
        API_Attribute a{};
        a.header.typeID = type;
        std::strcpy(a.header.name, name);
        if (type == API_MaterialID)
            a.material.surfaceRGB = {r, g, b};
        std::vector<API_CompositeSkin> skins(1);
        skins[0].buildingMaterial = 1;
        skins[0].fillIndex = 1;
        skins[0].thickness = 0.1;
        EXPECT_EQ(hostapp::Attributes().Create(a, type == API_CompWallID ? &skins : nullptr), NoError);
        return a.header.index;
    }

    static XmlNode Parse(const std::string& text)
    {
        XmlParseError error;
        XmlNode node = XmlParseText(text, nullptr, &error);
        EXPECT_FALSE(node.IsEmpty()) << error.Message();
        return node;
    }

    static API_Element Elem(API_ElemTypeID type)
    {
        API_Element e{};
        e.header.typeID = type;
        return e;
    }
};

TEST_F(XmlToElemTest, ObjectFieldsAngleAndPenZero)
{
    const int16_t pen = 7;
    API_Element e = Elem(API_ObjectID);
    e.object.pen = 3;
    e.object.ltypeInd = 2;
    const XmlNode node = Parse("<e><elemparam name='#angle'>45.9</elemparam>"
                               "<elemparam name='level'>1.25</elemparam>"
                               "<elemparam name='linetype'>0</elemparam>"
                               "<elemparam name='cutlinepen'>Pen 7|Pen 8</elemparam></e>");
    EXPECT_TRUE(vx::ApplyXmlToElem(node, &e, nullptr, true));
    EXPECT_DOUBLE_EQ(e.object.angle, 45 * M_PI / 180);
    EXPECT_DOUBLE_EQ(e.object.level, 1.25);
    EXPECT_EQ(e.object.ltypeInd, 2) << "0 leaves the field";
    EXPECT_EQ(e.object.sectContPen, pen);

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
    EXPECT_EQ(e.label.faceBits, 5);
    EXPECT_EQ(e.label.frameFaceBits, 5);
    EXPECT_EQ(e.label.just, 2);
}

TEST_F(XmlToElemTest, FillsCompositesAndMaterials)
{
    const int16_t fill = Add(API_FilltypeID, "WoxFill Solid");
    const int16_t comp = Add(API_CompWallID, "WoxComp Log");
    const int16_t red = Add(API_MaterialID, "WoxRed", 0.9, 0.1, 0.1);
    Add(API_MaterialID, "WoxGreen", 0.1, 0.9, 0.1);
    const int16_t bm = Add(API_BuildingMaterialID, "WoxBM Brick");

    API_Element obj = Elem(API_ObjectID);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='cutfill'>WoxFill Solid</elemparam></e>"), &obj, nullptr, true);
    EXPECT_EQ(obj.object.sectFill, fill);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='cutfill'>WoxComp Log</elemparam></e>"), &obj, nullptr, true);
    EXPECT_EQ(obj.object.sectFill, -comp) << "a composite is stored negated";
    vx::ApplyXmlToElem(Parse("<e><elemparam name='materialrgb'>1,0,0</elemparam></e>"), &obj, nullptr, true);
    EXPECT_EQ(obj.object.mat, red);
    EXPECT_FALSE(vx::ApplyXmlToElem(Parse("<e><elemparam name='materialrgb'/></e>"), &obj, nullptr, false));

    API_Element wall = Elem(API_WallID);
    vx::ApplyXmlToElem(Parse("<e><elemparam name='fill'>WoxBM Brick</elemparam>"
                             "<elemparam name='material'>WoxRed</elemparam>"
                             "<elemparam name='thickness'>0.2</elemparam></e>"),
                       &wall, nullptr, true);
    EXPECT_EQ(wall.wall.buildingMaterial, bm);
    EXPECT_EQ(wall.wall.refMat.attributeIndex, red);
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
    applier.Apply(Parse("<e><elemtype>19</elemtype><elemparam name='fontsize'>3</elemparam></e>"), true);
    EXPECT_EQ(applier.FirstDifference(), API_TextID - 19);

    applier.SetTarget(&e, nullptr);
    applier.SetCompareMode(true);
    applier.Apply(Parse("<e><elemparam name='fontsize'>2.5</elemparam><elemparam name='pen'>Pen 5|Pen 6</elemparam>"
                        "<elemparam name='fontsize'>3</elemparam></e>"),
                  true);
    EXPECT_EQ(applier.FirstDifference(), 1) << "pen mismatch first";
    EXPECT_EQ(e.text.size, 2.5) << "compare never writes";
}

TEST_F(XmlToElemTest, ErrorsNameTheTag)
{
    API_Element e = Elem(API_ObjectID);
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
            const bool ok = vx::ApplyXmlToElem(Parse(c.xml), &e, nullptr, c.strict);
            EXPECT_EQ(c.message, nullptr) << c.xml;
            EXPECT_FALSE(ok) << c.xml;
        } catch (const XMLException& ex) {
            ASSERT_NE(c.message, nullptr) << c.xml << ": " << ex.what();
            EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
        }
    }
}

TEST_F(XmlToElemTest, FindAttrIndexForms)
{
    const int16_t stone = Add(API_MaterialID, "WoxStone grey");
    const int16_t brick = Add(API_MaterialID, "WoxBrick red");
    const int16_t first = stone < brick ? stone : brick;
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "WoxBrick*|WoxStone*", nullptr), first);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "WoxBrick red", nullptr), brick);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "WoxNothing", nullptr), 0);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, std::to_string(brick).c_str(), nullptr), brick);
    EXPECT_EQ(vx::FindAttrIndex(API_MaterialID, "30000", nullptr), 0);
}

}  // namespace
