// Composites and layer types: the test an instance must pass, the numbering of slot types,
// rebasing on a template, and the instance's id, stamp and storage place.

#include "TemplateFixture.h"

namespace woxtest {

namespace {

// LOG is the material the matid values in these tests refer to. Validate accepts it written as
// "log" too, so the look-up ignores case.
const char* kBlocks =
    "<woxbuilder><materials>"
    "<material id='LOG' name='Log' shape='plane' thickness='0.2' height='0.2'/>"
    "<material id='FLAT' name='Flat' shape='rect' thickness='0.02' height='0'/>"
    "</materials></woxbuilder>";

using Instance = CWoxElemTemplates::CParsedInstance;
using Tpl = CWoxElemTemplates::CParsedTemplate;
using InstancePtr = CWoxElemTemplates::CParsedInstancePtr;

// The instance is only parsed, not added to the loaded templates, so Validate treats it as a
// newcomer whose id may clash with a loaded one.
InstancePtr Make(const std::string& xml)
{
    auto p = boost::shared_ptr<Instance>(new Instance());
    p->Parse(XmlParseText(xml, nullptr, nullptr));
    return p;
}

// With anchored false, both anchor names are empty on every entry, which is the state Validate
// must refuse. An empty type list gives an empty layers element.
std::string Layers(const std::vector<std::string>& types, bool anchored = true)
{
    std::string out = "<layers>";
    for (const std::string& t : types)
        out += "<layer ref='r' anchorname1='" + std::string(anchored ? "a" : "") + "' anchorname2='' type='" + t +
               "' studs='' spacepre='0'/>";
    return out + "</layers>";
}

}  // namespace

class CompositesTest : public TemplateFixture {
protected:
    // The order matters: the base class comes first because the files go into its directory, and
    // each file is written before the Load that reads it.
    void SetUp() override
    {
        TemplateFixture::SetUp();
        WriteRealFile(dataDir_ + "/WoxbuilderBlocks.xml", kBlocks);
        WoxSettings().BlocksXml().Load(false, nullptr);
        // "Taken" serves the case of a repeated id, "b" the case where the ids differ only in
        // upper and lower case.
        WriteOwn(LayerXml("Taken", "0.1") + LayerXml("b", "0.1"));
        GetElemTemplates().Load();
    }
};

TEST_F(CompositesTest, Validate)
{
    // The message also carries the expected result: an empty one means that Validate must return
    // true.
    struct Case {
        const char* name;
        std::string xml;
        const char* message;  // "" when valid
    };
    auto layer = [](const char* id, const std::string& strings) {
        return std::string("<layer based='TL' id='") + id + "'><strings>" + strings + "</strings></layer>";
    };
    auto value = [](const char* name, const char* v) {
        return std::string("<replace source='") + name + "'>" + v + "</replace>";
    };
    // Ids are compared in two ways: EXISTING clashes with an element type whatever its case, while
    // B is allowed beside the loaded instance b. A thickness is read from its leading number, so
    // "0.1m" passes as 0.1, but "@other" is refused although the value it names is 0.1. Messages
    // are joined by a line break, with none after the last.
    const Case cases[] = {
        {"a sound layer", layer("New", value("thickness", "0.045") + value("matid", "log")), ""},
        {"an element type of the file, other case", layer("EXISTING", ""), "ID EXISTING is already used. Please edit the ID."},
        {"another instance's id", layer("Taken", ""), "ID Taken is already used. Please edit the ID."},
        {"only the case differs from an instance", layer("B", ""), ""},
        {"an empty id", layer("", ""), "Please enter the ID."},
        {"no material of that id", layer("N", value("matid", "NONE")), "Material \"NONE\" does not exist, please check."},
        {"an empty material", layer("N", value("matid", "")), ""},
        {"a thickness below the limit", layer("N", value("thickness", "0.00009")), "Please enter layer thickness."},
        {"a thickness without a number", layer("N", value("thickness", "abc")), "Please enter layer thickness."},
        {"a reference reads as 0", layer("N", value("thickness", "@other") + value("other", "0.1")),
         "Please enter layer thickness."},
        {"a leading number counts", layer("N", value("thickness", "0.1m")), ""},
        {"two board sizes, two messages", layer("N", value("boardwidth", "0") + value("boardheight", "")),
         "Please enter board size.\nPlease enter board size."},
        {"several messages, one per line", layer("", value("thickness", "0") + value("matid", "X")),
         "Please enter the ID.\nPlease enter layer thickness.\nMaterial \"X\" does not exist, please check."},
        {"a composite without layer entries", "<composite based='TC' id='C'/>", ""},
        {"a composite with anchors", "<composite based='TC' id='C'>" + Layers({"core", "extstud2"}) + "</composite>", ""},
        {"no anchor at all", "<composite based='TC' id='C'>" + Layers({"core"}, false) + "</composite>",
         "Enter at least single anchor name."},
        {"unknown types, one message", "<composite based='TC' id='C'>" + Layers({"wall", "UNKNOWN2", "core"}) + "</composite>",
         "Please check layer types, at least one is unknown."},
    };
    for (const Case& c : cases) {
        // The old text shows that Validate replaces the message, and empties it for a valid
        // instance, rather than adding to it.
        std::string message = "old";
        EXPECT_EQ(Make(c.xml)->Validate(GetElemTemplates(), message), *c.message == 0) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
    // The instance itself does not count as another one of its id.
    std::string message;
    EXPECT_TRUE(GetElemTemplates().FindInstance("Taken", true)->Validate(GetElemTemplates(), message)) << message;
    // A missing id attribute throws, unlike an empty one, which only gives a message.
    EXPECT_THROW(Make("<layer based='TL'/>")->Validate(GetElemTemplates(), message), XMLException);
}

// A type that occurs once loses its number, so a lone extstud7 becomes extstud. Repeated types
// count from 2 with any old number dropped: intstud and intstud2 become intstud2 and intstud3. On
// the outer side the entry nearest the core gets the 2. Unknown types share one count across both
// sides, and without a core the count runs from first to last.
TEST_F(CompositesTest, SlotTypesAreNumberedFromTheCoreOutwards)
{
    struct Case {
        std::vector<std::string> types, expected;
    };
    const Case cases[] = {
        {{"finish_ext", "extstud", "extstud", "core", "intstud"}, {"finish_ext", "extstud3", "extstud2", "core", "intstud"}},
        {{"extstud", "extstud"}, {"extstud2", "extstud3"}},
        {{"extstud7", "core", "intstud", "intstud2", "finish_int"}, {"extstud", "core", "intstud2", "intstud3", "finish_int"}},
        {{"wall", "core", "other"}, {"UNKNOWN2", "core", "UNKNOWN3"}},
        {{"core", "core"}, {"core3", "core2"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        auto composite = Make("<composite based='TC' id='C'>" + Layers(c.types) + "</composite>");
        composite->AssignLayerTypes();
        std::vector<std::string> got;
        for (const auto& l : composite->layers)
            got.push_back(l.type);
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(GetCompositeSlot("boarding_ext2"), 2);
    EXPECT_EQ(GetCompositeSlot("Core"), kCompositeSlotUnknown) << "prefixes compare exactly";
    EXPECT_EQ(GetCompositeSlotDisplayName(3), "Main framing");
    EXPECT_EQ(GetCompositeSlotDisplayName(7), "Unknown");
    EXPECT_EQ(GetTemplateClass("composite"), kTemplateClassComposite);
    EXPECT_EQ(GetTemplateClass("Layer"), 0);
}

TEST_F(CompositesTest, RebasingOnATemplate)
{
    const auto tb = GetElemTemplates().FindTemplate("TB", true);  // tags id and thickness (default 0.022)
    struct Case {
        const char* name;
        bool reset;
        const char* thickness;
        const char* id;
    };
    const Case cases[] = {
        {"values kept", false, "0.1", "Mine"},
        {"a non-empty default replaces the value", true, "0.022", "Mine"},
    };
    for (const Case& c : cases) {
        // Rebasing changes the instance in place, so each case parses a fresh one.
        auto instance = Make(
            "<layer based='TL' id='Mine' type='layer'><strings><replace source='id'>Mine</replace>"
            "<replace source='thickness'>0.1</replace><replace source='gone'>x</replace></strings>"
            "<layers><layer ref='r' anchorname1='' anchorname2='' type='core' studs='' spacepre='0'/></layers></layer>");
        instance->RebaseOnTemplate(*tb, c.reset);
        // The node's attributes follow the template as well: based changes from TL to TB and type
        // from layer to boarding.
        EXPECT_EQ(XmlFindAttr(instance->node, "based"), "TB") << c.name;
        EXPECT_EQ(XmlFindAttr(instance->node, "type"), "boarding") << c.name;
        // The lines below index the values directly, so a wrong count has to end the test here.
        ASSERT_EQ(instance->values.size(), 2u) << c.name << ": the tag the template lacks is dropped";
        EXPECT_EQ(instance->values[0].name, "id");
        EXPECT_EQ(instance->values[0].value, c.id) << c.name << ": an empty default keeps the value";
        EXPECT_EQ(instance->values[1].source, "thickness");
        EXPECT_EQ(instance->values[1].value, c.thickness) << c.name;
        EXPECT_EQ(instance->layers.size(), 1u) << "layer entries stay";
    }
    // A tag new to the template starts from its default.
    auto bare = Make("<layer based='TB' id='Bare'/>");
    // The instance holds no values yet, so the defaults of TL are filled in even though reset is
    // false.
    bare->RebaseOnTemplate(*GetElemTemplates().FindTemplate("TL", true), false);
    EXPECT_EQ(Value(bare, "thickness"), "0.045");
    EXPECT_EQ(Value(bare, "matid"), "LOG");
    // This template has a node but no id attribute, so there is nothing to write into based and
    // the call must throw.
    Tpl noId;
    noId.node = XmlParseText("<elemtemplate class='layer'/>", nullptr, nullptr);
    EXPECT_THROW(bare->RebaseOnTemplate(noId, false), XMLException);
}

TEST_F(CompositesTest, IdStampAndStoragePlace)
{
    auto instance = Make("<layer based='TL'><strings><replace source='id'>old</replace>"
                         "<replace source='idstamp'>s</replace></strings></layer>");
    // The id is 1507 characters long and contains text that already looks escaped. It has to
    // survive literally, neither shortened nor unescaped.
    std::string id(1500, 'x');
    id += "&amp;\"<";
    instance->SetId(id);
    instance->SetIdStamp("W-&");
    instance->SetLocal(true);
    // The parsed layer had no id attribute, only a replace entry, so SetId has to create the one
    // and update the other.
    EXPECT_EQ(instance->Id(), id) << "the attribute added, nothing cut";
    EXPECT_EQ(Value(instance, "id"), id);
    EXPECT_EQ(Value(instance, "idstamp"), "W-&");
    EXPECT_TRUE(instance->IsLocal());
    instance->SetLocal(false);
    // Switching local off writes a 0 and does not remove the attribute.
    EXPECT_EQ(XmlFindAttr(instance->node, "local"), "0");
    // The round trip exposes wrong escaping: the & of "&amp;" must be written as "&amp;amp;" to
    // read back as "&amp;". Escaping twice or not at all would change the id.
    Instance reread;
    reread.Parse(instance->BuildXml());
    EXPECT_EQ(reread.Id(), id) << "escaped once when written";
}

}  // namespace woxtest
