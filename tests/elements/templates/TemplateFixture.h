#pragma once
// A host with an elements document holding element templates, an own-files folder
// c:\woxout\own\ for the user template file, and the project's add-on data for "WEET".

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "HostUi.h"
#include "IOFiles.h"
#include "elements/ElemDoc.h"
#include "elements/templates/ElemTemplates.h"
#include "shell/DataBlockStore.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace woxtest {

// TL: a layer template whose type id, material and thickness are tags; TB: a boarding
// template; TC: a composite template; TX: a template with a CDATA section and a tag in it.
inline const char* kTemplateTypes =
    "<woxbuilder><elem>\n"
    "<elemtypes><elemtype id='Existing'><layers><layer type='core' thickness='0.1'/></layers></elemtype></elemtypes>\n"
    "<elemtemplates>\n"
    "  <elemtemplate templateid='TL' class='layer' templatename='Log layer' id='[id]' name='[name;default=Log > beam]'>\n"
    "    <layers><layer type='core' matid='[matid;type=matid;default=LOG]' "
    "thickness='[thickness;type=length;default=0.045;prompt=Thickness]'/></layers>\n"
    "    <note>[angle;type=angle;default=0.5]|[ratio;type=real;default=1.5]|[board;type=panelid]|[hostlayer;type=layer]</note>\n"
    "  </elemtemplate>\n"
    "  <elemtemplate templateid='TB' class='boarding' id='[id]'><layers><boarding type='board' thickness='[thickness;default=0.022]'/></layers></elemtemplate>\n"
    "  <elemtemplate templateid='TC' class='composite' id='[id]' stamp='[idstamp]'/>\n"
    "  <elemtemplate templateid='TX' class='layer' id='[id]'><script><![CDATA[if a[x] < 2 then end]]></script><v>[x]</v></elemtemplate>\n"
    "  <other templateid='NOT'/>\n"
    "</elemtemplates>\n"
    "<panelings><paneling id='P1'/><paneling/><paneling id='P2'/></panelings>\n"
    "</elem></woxbuilder>\n";

// The user file as the code under test names it, needed to lock it; OwnPath() is the same file
// under its real path.
constexpr const char* kOwnWin = "c:\\woxout\\own\\WoxbuilderOwnElems.xml";

class TemplateFixture : public HostFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the steps below work on the host it prepares.
        HostFixture::SetUp();
        InitConfigRecord(WoxEnvOwn().ConfigRecord());
        // Set after InitConfigRecord, so that the initialisation cannot overwrite it. Four bytes
        // are just enough for three letters and the terminating zero.
        std::snprintf(WoxEnvOwn().ConfigRecord().langCode, 4, "%s", "eng");
        GetElemDoc().Reset();
        hostapp::HostUi::Get().SetClock(5000);
        std::filesystem::create_directories(outDir_ + "/own");
        CWoxPrefsRecord& prefs = WoxSettings().Prefs();
        // snprintf writes only up to its terminating zero; clearing the whole field first leaves
        // no rest of a longer path behind it.
        std::memset(prefs.ownFilesFolder, 0, sizeof prefs.ownFilesFolder);
        std::snprintf(prefs.ownFilesFolder, sizeof prefs.ownFilesFolder, "c:\\woxout\\own\\");
        WriteRealFile(dataDir_ + "/" + CWoxElemDoc::kFileName, kTemplateTypes);
    }
    void TearDown() override
    {
        // Undone here as well as in the tests, because a failed ASSERT leaves a test before its
        // own clean-up lines.
        IO::InjectWriteFailure(-1);
        IO::InjectLockedFile("");
        HostFixture::TearDown();
    }

    std::string OwnPath(const char* name = CWoxElemTemplates::kUserTemplateFileName) const
    {
        return outDir_ + "/own/" + name;
    }
    // Replaces the whole file; body holds just the instance elements, as the root element is added
    // here.
    void WriteOwn(const std::string& body, const char* name = CWoxElemTemplates::kUserTemplateFileName)
    {
        WriteRealFile(OwnPath(name), "<templateinstances>\n" + body + "</templateinstances>\n");
    }
    // The project block WEET with this payload, or without the block.
    static void WriteProjectPayload(const std::vector<char>* payload)
    {
        DataBlockStore store;
        // Load, change, save: the block is set in what the project already holds, not in an empty
        // store.
        store.LoadFromProject();
        store.SetBlock("WEET", payload != nullptr ? int32_t(payload->size()) : 0, 0,
                       payload != nullptr ? payload->data() : nullptr);
        // ASSERT needs a function returning void, and a failure leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(store.SaveToProject(), NoError);
    }
    static std::vector<char> StringList(const std::vector<std::string>& strings)
    {
        // Two passes: the call without a buffer returns the size needed, the second one fills a
        // block of exactly that size.
        std::vector<char> block(size_t(SerializeStringList(strings, nullptr, 0)));
        SerializeStringList(strings, block.data(), int32_t(block.size()));
        return block;
    }
    // The payload is a string list with one entry, the complete XML text.
    static void WriteProject(const std::string& body)
    {
        const std::vector<char> payload =
            StringList({"<templateinstances>\n" + body + "</templateinstances>\n"});
        WriteProjectPayload(&payload);
    }
    // The strings of the project's WEET block; false without one.
    static bool ReadProject(std::vector<std::string>& strings)
    {
        DataBlockStore store;
        store.LoadFromProject();
        const DataBlockHeader* header = nullptr;
        const char* payload = store.Find("WEET", &header);
        // Cleared before the look-up, so a false result never comes with strings of an earlier
        // call.
        strings.clear();
        if (payload == nullptr)
            return false;
        StringListFromBlock(strings, payload, header->size);
        return true;
    }
    // Take LogSize() before an action and pass it here to get only the lines reported since.
    static std::string Log(size_t from = 0)
    {
        std::string all;
        const std::vector<std::string>& lines = hostapp::HostUi::Get().ReportLines();
        for (size_t i = from; i < lines.size(); ++i)
            all += lines[i] + "\n";
        return all;
    }
    static size_t LogSize() { return hostapp::HostUi::Get().ReportLines().size(); }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        // The search goes on one character after the start of a match, so overlapping matches
        // count: "aa" is found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Keeps the store's order, so comparing the result checks sorting too.
    static std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (const auto& p : GetElemTemplates().Instances())
            ids.push_back(p->Id());
        return ids;
    }
    // A missing instance or tag becomes a readable text, so the comparison fails with a message
    // instead of following a null pointer.
    static std::string Value(const CWoxElemTemplates::CParsedInstancePtr& p, const char* name)
    {
        if (!p)
            return "<none>";
        const CWoxTemplateTag* t = CWoxElemTemplates::CParsedTemplate::FindTag(p->values, name);
        return t != nullptr ? t->value : "<no value>";
    }
};

// A layer instance of TL with a thickness.
inline std::string LayerXml(const std::string& id, const std::string& thickness, const char* extra = "")
{
    // extra goes unchanged into the opening tag and must start with a space, as in " local=\"1\"".
    // Nothing is escaped, so id and thickness must be valid XML text.
    return "<layer based=\"TL\" id=\"" + id + "\" type=\"layer\"" + extra +
           "><strings><replace source=\"thickness\">" + thickness + "</replace></strings></layer>\n";
}

}  // namespace woxtest
