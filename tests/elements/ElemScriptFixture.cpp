/*
 * Builds an elements document as text, writes it to the test's data folder and resets the shared
 * document, then opens a placed element to hand out its layer.
 */
#include "ElemScriptFixture.h"

#include "elements/ElemDoc.h"

namespace woxtest {

void ElemScriptFixture::SetUp()
{
    ElemLayerFixture::SetUp();
    WriteElemDoc("");
}

void ElemScriptFixture::WriteElemDoc(const std::string& scripts, const std::string& options,
                                     const std::string& corners)
{
    std::string doc = kElemLayerTypes;
    const std::string close = "</elemtypes>";
    doc.insert(doc.find(close), "  <elemtype id='ST' idstamp='Stamp-ST'><layers><layer type='core' "
                                "thickness='0.1'/></layers></elemtype>\n");
    // Searched after the ST insert, which can shift positions; the '>' keeps it from matching
    // </elemtypes>.
    const size_t end = doc.find("</elem>");
    doc.insert(end, "<settings><scripts>" + scripts + "</scripts></settings><options>" + options +
                        "</options><corners>" + corners + "</corners>\n");
    WriteRealFile(dataDir_ + "/WoxbuilderElements.xml", doc);
    GetElemDoc().Reset();
}

CWoxElem& ElemScriptFixture::ScriptLayer(const char* typeId)
{
    LayerPlacement p;
    p.typeId = typeId;
    const API_Guid g = PlaceLayer(p);
    // Destroys the parent of an earlier call, so don't keep a layer reference across calls.
    parent_ = std::make_unique<CWoxElemParent>();
    EXPECT_TRUE(parent_->Open(g, false, nullptr, 0));
    return *parent_->Layers().front();
}

}  // namespace woxtest
