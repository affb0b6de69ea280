// The template store: instances from the user file and the project block "WEET", the same id
// in both and twice in one file, the older file name, damaged blocks, skipped instances,
// saving (also when the writing fails), the recent list, new ids, copies, deletes, imports.

#include <filesystem>

#include <boost/make_shared.hpp>

#include "TemplateFixture.h"

namespace fs = std::filesystem;

namespace woxtest {

namespace {

// Any entry but the user file counts, so a file under the older name would be reported too. The
// folder must exist, or the iterator throws.
bool HasTempFile(const std::string& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string() != CWoxElemTemplates::kUserTemplateFileName)
            return true;
    return false;
}

}  // namespace

// b and B are equal for sorting but two instances for look-up. The file gives b, A, B; sorting
// moves A to the front and leaves b before B, and Loc joins from the project. The element named
// other yields no instance.
TEST_F(TemplateFixture, InstancesOfTheUserFileAndTheProjectSortedWithoutRegardToCase)
{
    WriteOwn(LayerXml("b", "0.1") + LayerXml("A", "0.2") + LayerXml("B", "0.3") + "<other id='x'/>\n");
    WriteProject(LayerXml("Loc", "0.4", " local=\"1\""));
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"A", "b", "B", "Loc"})) << "b and B side by side in load order";
    // The thicknesses differ, so this also proves that B did not replace b on loading.
    EXPECT_EQ(Value(store.FindInstance("b", false), "thickness"), "0.1");
    EXPECT_EQ(Value(store.FindInstance("B", false), "thickness"), "0.3");
    EXPECT_FALSE(store.FindInstance("a", false)) << "look-ups compare exactly";
    EXPECT_TRUE(store.FindInstance("Loc", false)->IsLocal());
    EXPECT_THROW(store.FindInstance("nope", true), XMLException);
    // The templates of the document, without the one whose CDATA section is not closed.
    std::vector<std::string> templates;
    for (const auto& t : store.Templates())
        templates.push_back(t->Id());
    // Templates keep the order of the document instead of being sorted, and the element named
    // other is not among them.
    EXPECT_EQ(templates, (std::vector<std::string>{"TL", "TB", "TC", "TX"}));
    EXPECT_TRUE(store.FindTemplate("TL", true));
    EXPECT_FALSE(store.FindTemplate("tl", false));
    EXPECT_THROW(store.FindTemplate("none", true), XMLException);
}

// One id in both places: the list shows the local instance only, while the shared one waits in
// SharedBehindLocal() so that Save can write it back. Without that, saving this project would take
// the shared instance from other projects.
TEST_F(TemplateFixture, ALocalInstanceStandsInFrontOfTheSharedOneWhichTheUserFileKeeps)
{
    WriteOwn(LayerXml("Same", "0.05") + LayerXml("Other", "0.06"));
    const std::string before = ReadRealFile(OwnPath());
    WriteProject(LayerXml("Same", "0.07", " local=\"1\""));
    CWoxElemTemplates& store = GetElemTemplates();
    const size_t log = LogSize();
    store.Load();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Other", "Same"}));
    const auto same = store.FindInstance("Same", true);
    EXPECT_EQ(Value(same, "thickness"), "0.07") << "this project sees its own";
    EXPECT_TRUE(same->IsLocal());
    // Only Same has a local counterpart; Other stays in the normal list and is not set aside.
    ASSERT_EQ(store.SharedBehindLocal().size(), 1u);
    EXPECT_EQ(Value(store.SharedBehindLocal()[0], "thickness"), "0.05") << "the shared one is kept as it was";
    EXPECT_NE(Log(log).find("NOTE: Replaced element template \"Same\" with newer one"), std::string::npos);

    // Save has to separate the two again: 0.05 to the user file, 0.07 to the project block,
    // neither value in the other place.
    store.Save();
    const std::string after = ReadRealFile(OwnPath());
    EXPECT_NE(after.find("id=\"Same\""), std::string::npos) << after;
    EXPECT_NE(after.find(">0.05<"), std::string::npos) << "the user file keeps the shared one unchanged";
    EXPECT_EQ(after.find("0.07"), std::string::npos);
    std::vector<std::string> project;
    ASSERT_TRUE(ReadProject(project));
    EXPECT_NE(project.at(0).find(">0.07<"), std::string::npos);
    EXPECT_EQ(project.at(0).find("0.05"), std::string::npos);

    // Another project sees the shared one.
    WriteProjectPayload(nullptr);
    // Load starts afresh: with the block gone, the local instance does not linger, and the shared
    // one moves back into the list.
    store.Load();
    EXPECT_EQ(Value(store.FindInstance("Same", true), "thickness"), "0.05");
    (void)before;
}

TEST_F(TemplateFixture, TheTextOfAllInstancesListsEachInstanceOnceInListOrder)
{
    WriteOwn(LayerXml("Same", "0.05") + LayerXml("Zed", "0.06") + LayerXml("Alpha", "0.04"));
    WriteProject(LayerXml("Same", "0.07", " local=\"1\""));
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    ASSERT_EQ(store.SharedBehindLocal().size(), 1u);
    std::string snapshot;
    // The snapshot covers the visible list, shared and local together, so Same appears once, with
    // its local value 0.07.
    store.WriteInstances(snapshot, true, true);
    EXPECT_EQ(Count(snapshot, "id=\"Same\""), 1u) << snapshot;
    EXPECT_EQ(snapshot.find("0.05"), std::string::npos) << "the shared one kept aside is the user file's only";
    const size_t alpha = snapshot.find("id=\"Alpha\""), same = snapshot.find("id=\"Same\""),
                 zed = snapshot.find("id=\"Zed\"");
    // The file had Same, Zed, Alpha; the text follows the sorted list instead.
    EXPECT_TRUE(alpha < same && same < zed) << snapshot;

    // Restoring the snapshot replaces nothing and keeps what each place stores.
    const size_t log = LogSize();
    CWoxTemplateLoadCounts counts;
    // With true, the instances already in the list are not matched as replaced: the three of the
    // snapshot count as added. The test of the same id twice passes false, where a known id counts
    // as replaced.
    store.ReplaceInstancesFromText(snapshot.c_str(), true, &counts);
    EXPECT_EQ(counts.replaced, 0);
    EXPECT_EQ(counts.added, 3);
    // Restoring again must work as well, here without counts, for which null is allowed.
    store.ReplaceInstancesFromText(snapshot.c_str(), true, nullptr);
    EXPECT_EQ(Log(log).find("NOTE: Replaced element template"), std::string::npos) << Log(log);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Alpha", "Same", "Zed"}));
    EXPECT_EQ(Value(store.FindInstance("Same", true), "thickness"), "0.07");
    // The snapshot did not contain 0.05, so finding it in the user file shows that the shared
    // instance set aside outlived both restores.
    store.Save();
    const std::string own = ReadRealFile(OwnPath());
    EXPECT_EQ(Count(own, "id=\"Same\""), 1u) << own;
    EXPECT_NE(own.find(">0.05<"), std::string::npos) << own;
    std::vector<std::string> project;
    ASSERT_TRUE(ReadProject(project));
    EXPECT_NE(project.at(0).find(">0.07<"), std::string::npos);
}

// The same rule as for loading, but the local instance arrives by import while the shared one is
// already in the list. Replacing the content in place would turn the shared instance into a local
// one, and the next Save would drop it from the user file.
TEST_F(TemplateFixture, AnImportedLocalInstanceStandsInFrontOfTheSharedOneWhichTheUserFileKeeps)
{
    WriteOwn(LayerXml("Same", "0.05") + LayerXml("Other", "0.06"));
    WriteProjectPayload(nullptr);
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    // Held across the import to show that the shared object itself is not changed.
    const auto held = store.FindInstance("Same", true);
    WriteRealFile(outDir_ + "/import.xml", "<templateinstances>\n" + LayerXml("Same", "0.07", " local=\"1\"") +
                                              "</templateinstances>\n");
    std::string message;
    ASSERT_TRUE(store.ImportFromFile("c:\\woxout\\import.xml", message));
    // The import counts as replaced although the shared instance lives on, because the visible
    // entry for that id has changed.
    EXPECT_EQ(message, "Added 0, replaced 1, skipped 0. You can cancel import by canceling this dialog.");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Other", "Same"}));
    const auto same = store.FindInstance("Same", true);
    EXPECT_TRUE(same->IsLocal());
    EXPECT_EQ(Value(same, "thickness"), "0.07");
    EXPECT_EQ(Value(held, "thickness"), "0.05") << "the shared one is kept as it was";
    EXPECT_FALSE(held->IsLocal());

    store.Save();
    const std::string own = ReadRealFile(OwnPath());
    EXPECT_EQ(Count(own, "id=\"Same\""), 1u) << own;
    EXPECT_NE(own.find(">0.05<"), std::string::npos) << "the user file keeps the shared one: " << own;
    EXPECT_EQ(own.find("0.07"), std::string::npos);
    std::vector<std::string> project;
    ASSERT_TRUE(ReadProject(project));
    EXPECT_NE(project.at(0).find(">0.07<"), std::string::npos);

    // A second local import of that id replaces the local one; the user file still keeps 0.05.
    WriteRealFile(outDir_ + "/import.xml", "<templateinstances>\n" + LayerXml("Same", "0.08", " local=\"1\"") +
                                              "</templateinstances>\n");
    // Now a local instance is already in front. Only that one may give way: 0.07 becomes 0.08, and
    // the shared 0.05 stays behind it.
    ASSERT_TRUE(store.ImportFromFile("c:\\woxout\\import.xml", message));
    EXPECT_EQ(Value(store.FindInstance("Same", true), "thickness"), "0.08");
    store.Save();
    const std::string again = ReadRealFile(OwnPath());
    EXPECT_EQ(Count(again, "id=\"Same\""), 1u) << again;
    EXPECT_NE(again.find(">0.05<"), std::string::npos) << again;

    // The next load of this project: the local one in front, the shared one behind it.
    store.Load();
    EXPECT_EQ(Value(store.FindInstance("Same", true), "thickness"), "0.08");
    ASSERT_EQ(store.SharedBehindLocal().size(), 1u);
    EXPECT_EQ(Value(store.SharedBehindLocal()[0], "thickness"), "0.05");
}

// The second X does not make a second entry: it overwrites the first, 0.1 becoming 0.3, and the
// replacement is reported once.
TEST_F(TemplateFixture, TheSameIdTwiceInOneFileReplacesTheContentInPlace)
{
    WriteOwn(LayerXml("X", "0.1") + LayerXml("Y", "0.2") + LayerXml("X", "0.3"));
    const size_t log = LogSize();
    GetElemTemplates().Load();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(Value(GetElemTemplates().FindInstance("X", true), "thickness"), "0.3");
    EXPECT_EQ(Count(Log(log), "NOTE: Replaced element template \"X\" with newer one"), 1u);

    // A restore replaces in place too: whoever holds the instance sees the new content.
    const auto held = GetElemTemplates().FindInstance("Y", true);
    CWoxTemplateLoadCounts counts;
    // With false the text is merged into the list: Y is replaced and X, which the text lacks, is
    // not counted. The pointer taken before sees 0.9 because the object is kept and only its
    // content changes.
    GetElemTemplates().ReplaceInstancesFromText(("<templateinstances>" + LayerXml("Y", "0.9") + "</templateinstances>").c_str(),
                                                false, &counts);
    EXPECT_EQ(Value(held, "thickness"), "0.9");
    EXPECT_EQ(counts.replaced, 1);
    EXPECT_EQ(counts.added, 0);
}

// The older name is used only while the current file does not exist. The first Load moves it, so
// afterwards just the new name is there.
TEST_F(TemplateFixture, TheOlderFileIsMovedAndLeftAloneWhenBothExist)
{
    WriteOwn(LayerXml("Old", "0.1"), CWoxElemTemplates::kOlderUserTemplateFileName);
    GetElemTemplates().Load();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Old"}));
    EXPECT_TRUE(fs::exists(OwnPath()));
    EXPECT_FALSE(fs::exists(OwnPath(CWoxElemTemplates::kOlderUserTemplateFileName)));

    // The current file now exists from the move. The older one must neither overwrite it nor be
    // merged, so Older does not show up and its file stays.
    WriteOwn(LayerXml("Older", "0.1"), CWoxElemTemplates::kOlderUserTemplateFileName);
    GetElemTemplates().Load();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Old"}));
    EXPECT_TRUE(fs::exists(OwnPath(CWoxElemTemplates::kOlderUserTemplateFileName)));
}

TEST_F(TemplateFixture, ShortAndDamagedProjectBlocksGiveNoInstancesAndNoMessage)
{
    const std::string good = "<templateinstances>" + LayerXml("L", "0.1", " local=\"1\"") + "</templateinstances>";
    const std::vector<char> sound = StringList({good});
    // Overwrites four bytes at an offset in a copy, so each case starts from the sound block and
    // has just one defect.
    auto with = [&sound](int at, int32_t value) {
        std::vector<char> p = sound;
        std::memcpy(p.data() + at, &value, 4);
        return p;
    };
    struct Case {
        const char* name;
        std::vector<char> payload;
        bool found;
    };
    // Twelve bytes are fewer than the 16 the first check in the case name asks for.
    std::vector<char> cut(sound.begin(), sound.begin() + 12);
    // Eight bytes are cut off the end but the size field stays, so the block claims more than it
    // has.
    std::vector<char> shortOfSize(sound.begin(), sound.end() - 8);
    // The value written at offset 16 is the length of the first string. A length equal to the
    // whole block cannot fit, since other bytes come before the string. The last case shows that
    // only the first string is used: the sound text in the second one is not a fallback.
    const std::vector<Case> cases = {
        {"the sound block", sound, true},
        {"shorter than 16 bytes", cut, false},
        {"shorter than its size field", shortOfSize, false},
        {"a negative length", with(16, -5), false},
        {"a string reaching past the size field", with(16, int32_t(sound.size())), false},
        {"no string", StringList({}), false},
        {"a text that does not parse", StringList({"<templateinstances><layer"}), false},
        {"an empty first string, a sound second one", StringList({"", good}), false},
    };
    for (const Case& c : cases) {
        WriteProjectPayload(&c.payload);
        const size_t log = LogSize();
        GetElemTemplates().Load();
        // The sound case runs first, so the later cases also show that a damaged block does not
        // leave the L of an earlier Load in the list.
        EXPECT_EQ(bool(GetElemTemplates().FindInstance("L", false)), c.found) << c.name;
        EXPECT_EQ(Log(log), "") << c.name;
    }
}

// One bad instance costs only itself: of four, the first lacks source, the second spacepre and the
// third its id, and Good is still loaded.
TEST_F(TemplateFixture, AnInstanceWithAMissingAttributeIsSkipped)
{
    WriteOwn("<layer based='TL' id='NoSource'><strings><replace>1</replace></strings></layer>\n"
             "<composite based='TC' id='NoSpace'><layers><layer ref='a' anchorname1='' anchorname2='' type='core' "
             "studs=''/></layers></composite>\n"
             "<layer based='TL'/>\n" +
             LayerXml("Good", "0.1"));
    const size_t log = LogSize();
    GetElemTemplates().Load();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Good"}));
    const std::string text = Log(log);
    EXPECT_EQ(Count(text, "Skipped element template instance:"), 3u) << text;
    EXPECT_NE(text.find("XML-Attribute source missing."), std::string::npos) << text;
    EXPECT_NE(text.find("XML-Attribute spacepre missing."), std::string::npos) << text;
    // The file has single quotes and the report double ones: the text shown is written out from
    // the parsed element, not copied from the file.
    EXPECT_NE(text.find("<layer based=\"TL\"/>"), std::string::npos) << "the instance is shown: " << text;
}

TEST_F(TemplateFixture, SaveWritesSharedAndLocalApartAndTheProjectBlockAlsoWhenEmpty)
{
    WriteOwn(LayerXml("S", "0.1"));
    GetElemTemplates().Load();
    GetElemTemplates().Save();
    std::vector<std::string> project;
    ASSERT_TRUE(ReadProject(project));
    ASSERT_EQ(project.size(), 1u);
    // With no local instance the block is still written, holding an empty root element. Otherwise
    // a deleted local instance could stay in the project from an earlier save.
    EXPECT_EQ(project[0], "<templateinstances>\n</templateinstances>\n");

    GetElemTemplates().FindInstance("S", true)->SetLocal(false);
    auto local = GetElemTemplates().NewInstance(nullptr, GetElemTemplates().FindTemplate("TB", true));
    // A new instance made from a template starts as shared, so it must be made local to land in
    // the project block.
    local->SetLocal(true);
    GetElemTemplates().Save();
    const std::string own = ReadRealFile(OwnPath());
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(own.rfind("<templateinstances>\n", 0), 0u) << own;
    EXPECT_NE(own.find("id=\"S\""), std::string::npos);
    EXPECT_EQ(own.find("Untitled"), std::string::npos);
    ASSERT_TRUE(ReadProject(project));
    EXPECT_NE(project[0].find("id=\"Untitled\""), std::string::npos);
    EXPECT_EQ(project[0].find("id=\"S\""), std::string::npos);

    GetElemTemplates().Load();
    // The instances were stored apart, but the next Load joins them in one sorted list.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"S", "Untitled"}));
}

// The two places are saved independently: a user file that cannot be written keeps its old bytes,
// and the project block is written all the same.
TEST_F(TemplateFixture, AFailedWriteLeavesTheUserFileWholeAndStillWritesTheProject)
{
    WriteOwn(LayerXml("Shared", "0.1") + LayerXml("Second", "0.2"));
    const std::string before = ReadRealFile(OwnPath());
    struct Case {
        const char* name;
        int64_t failAfter;  // -1: the file is held by another program
    };
    // The first three fail after that many bytes, so before and in the middle of the text; -1
    // selects the locked file instead.
    const Case cases[] = {{"failing at 0 bytes", 0}, {"at 10 bytes", 10}, {"at 40 bytes", 40}, {"locked", -1}};
    int n = 0;
    for (const Case& c : cases) {
        // Drops the changed stamp that the failed save of the round before left in memory. That
        // round's local instance did reach the project and comes back here, which is why each
        // round needs an id of its own.
        GetElemTemplates().Load();
        auto local = GetElemTemplates().NewInstance(GetElemTemplates().FindInstance("Shared", true), nullptr);
        local->SetId("Local" + std::to_string(++n));
        local->SetLocal(true);
        // Gives the user file something new to store; a write that got through would then differ
        // from the bytes taken before.
        GetElemTemplates().FindInstance("Shared", true)->SetIdStamp("changed");
        const size_t log = LogSize();
        if (c.failAfter >= 0)
            IO::InjectWriteFailure(c.failAfter);
        else
            IO::InjectLockedFile(kOwnWin);
        GetElemTemplates().Save();
        // Both failures are switched off before checking, so that they cannot reach the reads
        // below or the next round.
        IO::InjectWriteFailure(-1);
        IO::InjectLockedFile("");
        EXPECT_EQ(ReadRealFile(OwnPath()), before) << c.name;
        // A save that fails part of the way must also remove its unfinished file.
        EXPECT_FALSE(HasTempFile(outDir_ + "/own")) << c.name;
        EXPECT_NE(Log(log).find("Writing file c:\\woxout\\own\\WoxbuilderOwnElems.xml failed."), std::string::npos)
            << c.name << ": " << Log(log);
        std::vector<std::string> project;
        ASSERT_TRUE(ReadProject(project));
        EXPECT_NE(project[0].find("id=\"Local" + std::to_string(n) + "\""), std::string::npos) << c.name;
    }
    // Without a failure the file is replaced.
    GetElemTemplates().Load();
    GetElemTemplates().FindInstance("Shared", true)->SetIdStamp("changed");
    GetElemTemplates().Save();
    // The counterpart to the rounds above: the same change does reach the file when nothing fails.
    EXPECT_NE(ReadRealFile(OwnPath()).find("idstamp=\"changed\""), std::string::npos);
    EXPECT_FALSE(HasTempFile(outDir_ + "/own"));
}

TEST_F(TemplateFixture, RecentCompositesKeptInTheConfigurationFile)
{
    std::string body;
    for (int i = 1; i <= 22; ++i)
        body += "<composite based='TC' id='C" + std::to_string(i) + "'/>\n";
    WriteOwn(body + LayerXml("Lay", "0.1"));
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    // The result tells whether the list changed; the newest id goes to the front.
    EXPECT_TRUE(store.MoveRecentToFront("C1"));
    EXPECT_TRUE(store.MoveRecentToFront("C2"));
    EXPECT_EQ(store.Recent(), (std::vector<std::string>{"C2", "C1"}));
    // The first id: no change, nothing written.
    WoxSettings().WritePref("WEMR", 0, 0, nullptr, 0);
    EXPECT_FALSE(store.MoveRecentToFront("C2"));
    // The stored preference was removed just before, so a call that wrote the list would leave
    // something to read here.
    EXPECT_EQ(WoxSettings().ReadPref("WEMR", nullptr, 1), nullptr);
    // C3 to C21 make 21 different ids with C1 and C2. The list holds 20, so C1, the oldest, drops
    // out and C2 becomes the last.
    for (int i = 3; i <= 21; ++i)
        store.MoveRecentToFront(("C" + std::to_string(i)).c_str());
    ASSERT_EQ(store.Recent().size(), 20u);
    EXPECT_EQ(store.Recent().front(), "C21");
    EXPECT_EQ(store.Recent().back(), "C2") << "the 21st id dropped the oldest";

    // Written to the configuration file; the next run reads it once, into a store of its own.
    const char* cfg = "c:\\woxout\\WoxbuilderMain.cfg";
    ASSERT_TRUE(WoxSettings().PrefStore().WriteFile(cfg));
    // Memory is emptied before reading, so the list can come only from the file.
    WoxSettings().PrefStore().Clear();
    ASSERT_TRUE(WoxSettings().PrefStore().ReadFile(cfg));
    // A second store stands for the next run, as the first one already has its list.
    CWoxElemTemplates next;
    next.Load();
    EXPECT_EQ(next.Recent(), store.Recent());
    // With the preferences empty, a store that read them at each Load would lose its list here.
    WoxSettings().PrefStore().Clear();
    next.Load();
    EXPECT_EQ(next.Recent(), store.Recent()) << "read once per life";

    // Two stale ids: each clean drops the one nearer the end; the count includes the other.
    ASSERT_TRUE(next.MoveRecentToFront("Lay"));   // a layer, not a composite
    ASSERT_TRUE(next.MoveRecentToFront("Gone"));  // no instance at all
    ASSERT_EQ(next.Recent().size(), 20u);
    // Each call removes at most one id: first Lay, leaving Gone and 18 composites, which makes 19;
    // then Gone, leaving 18. The third call finds nothing stale and the count stays.
    EXPECT_EQ(next.CleanRecentList(), 19);
    EXPECT_EQ(next.Recent()[0], "Gone");
    EXPECT_EQ(next.CleanRecentList(), 18);
    EXPECT_EQ(next.Recent()[0], "C21");
    EXPECT_EQ(next.CleanRecentList(), 18);
}

TEST_F(TemplateFixture, NewInstancesAndCopiesTakeTheFirstFreeId)
{
    CWoxElemTemplates& store = GetElemTemplates();
    WriteOwn(LayerXml("Untitled", "0.1") + LayerXml("Untitled 2", "0.1") +
             "<layer based='TL' id='Wall' local='1'><strings><replace source='id'>Wall</replace></strings></layer>\n" +
             LayerXml("Wall - Copy", "0.1"));
    store.Load();
    auto fresh = store.NewInstance(nullptr, store.FindTemplate("TL", true));
    // Untitled and Untitled 2 are taken, so the search ends at 3.
    EXPECT_EQ(fresh->Id(), "Untitled 3");
    EXPECT_FALSE(fresh->IsLocal());
    EXPECT_EQ(Value(fresh, "thickness"), "0.045") << "the tag's default";
    EXPECT_EQ(Value(fresh, "name"), "Log > beam");
    EXPECT_EQ(XmlFindAttr(fresh->node, "type"), "layer");
    EXPECT_EQ(std::string(fresh->node.Name()), "layer");
    EXPECT_EQ(std::string(store.NewInstance(nullptr, store.FindTemplate("TC", true))->node.Name()), "composite");
    // A boarding template also gives a layer element; among these three classes only composite has
    // an element name of its own.
    EXPECT_EQ(std::string(store.NewInstance(nullptr, store.FindTemplate("TB", true))->node.Name()), "layer");

    auto copy = store.NewInstance(store.FindInstance("Wall", true), nullptr);
    // Wall - Copy is taken, so the number is added, here without the space that Untitled 3 has.
    EXPECT_EQ(copy->Id(), "Wall - Copy2");
    // The source also stores its id as a replacement value, Wall. The copy must change that along
    // with its own id, or the two would disagree.
    EXPECT_EQ(Value(copy, "id"), "Wall - Copy2");
    EXPECT_TRUE(copy->IsLocal()) << "the copy keeps its source's place";
    EXPECT_EQ(store.FindInstance("Wall", true)->Id(), "Wall") << "the source is untouched";
}

TEST_F(TemplateFixture, WithUntitledToUntitled9999TakenTheNewOneIsUntitled10000)
{
    std::string body = LayerXml("Untitled", "0.1");
    // Untitled and the 9998 numbered ones from 2 to 9999 make 9999 instances, so the search for a
    // free number must go on past four digits.
    for (int i = 2; i <= 9999; ++i)
        body += LayerXml("Untitled " + std::to_string(i), "0.1");
    WriteOwn(body);
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    ASSERT_EQ(store.Instances().size(), 9999u);
    EXPECT_EQ(store.NewInstance(nullptr, store.FindTemplate("TL", true))->Id(), "Untitled 10000");
}

TEST_F(TemplateFixture, DeletingALayerThatCompositesUse)
{
    // C1 uses Lay once; C2 refers to both Lay and lay, yet the message may name it only once. Free
    // is used by no composite.
    WriteOwn(LayerXml("Lay", "0.1") + LayerXml("Free", "0.1") +
             "<composite based='TC' id='C1'><layers><layer ref='Lay' anchorname1='a' anchorname2='' type='core' "
             "studs='' spacepre='0'/></layers></composite>\n"
             "<composite based='TC' id='C2'><layers><layer ref='Lay' anchorname1='a' anchorname2='' type='core' "
             "studs='' spacepre='0'/><layer ref='lay' anchorname1='' anchorname2='' type='core' studs='' "
             "spacepre='0'/></layers></composite>\n");
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    // Filled beforehand, so the empty text after the successful delete shows that DeleteInstance
    // clears it.
    std::string message = "left over";
    EXPECT_FALSE(store.DeleteInstance(store.FindInstance("Lay", true), message));
    EXPECT_EQ(message, "Cannot delete layer because it is used in composite structures: \"C1\" \"C2\"");
    // A refused delete must leave the instance in the list, as the composites still refer to it.
    EXPECT_TRUE(store.FindInstance("Lay", false));
    EXPECT_TRUE(store.DeleteInstance(store.FindInstance("Free", true), message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(store.FindInstance("Free", false));
    // Parsed but not added to the store, so there is no entry to delete.
    auto gone = boost::make_shared<CWoxElemTemplates::CParsedInstance>();
    gone->Parse(XmlParseText(LayerXml("Gone", "1"), nullptr, nullptr));
    EXPECT_FALSE(store.DeleteInstance(gone, message));
    EXPECT_EQ(message, "Internal error: Cannot find instance");
}

TEST_F(TemplateFixture, ImportCountsAddedReplacedAndSkipped)
{
    WriteOwn(LayerXml("Have", "0.1"));
    CWoxElemTemplates& store = GetElemTemplates();
    store.Load();
    // New1 and New2 are new, Have exists already and the last layer has no id: two added, one
    // replaced, one skipped.
    WriteRealFile(outDir_ + "/import.xml", "<templateinstances>\n" + LayerXml("New1", "1") + LayerXml("Have", "2") +
                                              LayerXml("New2", "3") + "<layer based='TL'/>\n</templateinstances>\n");
    std::string message = "before";
    EXPECT_FALSE(store.ImportFromFile("c:\\woxout\\missing.xml", message));
    // A file that is not there gives false and leaves the message as it was, so callers must look
    // at the result first.
    EXPECT_EQ(message, "before");
    ASSERT_TRUE(store.ImportFromFile("c:\\woxout\\import.xml", message));
    EXPECT_EQ(message, "Added 2, replaced 1, skipped 1. You can cancel import by canceling this dialog.");
    EXPECT_EQ(Value(store.FindInstance("Have", true), "thickness"), "2");
}

}  // namespace woxtest
