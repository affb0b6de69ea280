// The interface language: from the version information of the host's companion file, or
// the preference record's override; and the menu the add-on registers in it.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "GSResources.h"
#include "HostFixture.h"
#include "HostUi.h"
#include "shell/AddOnMain.h"
#include "shell/WoxEnv.h"
#include "shell/WoxSettings.h"

namespace {

// Runs two tables of host languages through the add-on's language choice. The first table sets the
// host language and the preference override, initialises the configuration record and checks the
// code and resource bases that result. The second registers the interface and compares the menu
// the host received with the strings of the expected block. Both the language and the override
// must be in place before the call under test, because that call reads them.
struct LanguageCase {
    const char* name;
    int32_t hostLanguage;  // 0: no version information
    const char* override;  // the preference record's language override
    const char* code;
    int32_t resBase;
    int32_t menuBlock;
};

// Lets a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

// Text base and menu block are chosen separately: Swedish has its own texts at 31600 but uses the
// English menu at 32550. An override beats the host language whatever its case, and langCode keeps
// the spelling given, so "gEr" stays "gEr".
const LanguageCase kLanguageCases[] = {
    {"NoVersionInformationIsEnglish", 0, "", "eng", 31200, 32550},
    {"UnlistedLanguageIsEnglish", 1033, "", "eng", 31200, 32550},
    {"SwedishTextsWithTheEnglishMenu", 1053, "", "swe", 31600, 32550},
    {"SwedishFinland", 2077, "", "swe", 31600, 32550},
    {"Finnish", 1035, "", "fin", 31000, 32500},
    {"Norwegian", 1044, "", "nor", 31400, 32600},
    {"NorwegianNynorsk", 2068, "", "nor", 31400, 32600},
    {"German", 1031, "", "ger", 32300, 32700},
    {"GermanSwiss", 2055, "", "ger", 32300, 32700},
    {"GermanAustrian", 3079, "", "ger", 32300, 32700},
    {"GermanLuxembourg", 4103, "", "ger", 32300, 32700},
    {"GermanLiechtenstein", 5127, "", "ger", 32300, 32700},
    {"OverrideGerInAFinnishHost", 1035, "Ger", "Ger", 32300, 32700},
    {"OverrideIgnoresCase", 1035, "gEr", "gEr", 32300, 32700},
    {"OverrideEngInAGermanHost", 1031, "Eng", "Eng", 31200, 32550},
};

class LanguageChoice : public woxtest::HostFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, ChoosesBasesAndMenuBlock)
{
    const LanguageCase& c = GetParam();
    hostapp::HostUi::Get().SetHostLanguage(c.hostLanguage);
    // Three letters and the terminator fill the 4 bytes written here; a longer override would be
    // cut.
    std::snprintf(WoxSettings().Prefs().langOverride, 4, "%s", c.override);

    CWoxConfigRecord& record = WoxEnvOwn().ConfigRecord();
    InitConfigRecord(record);
    EXPECT_EQ(GetMenuResBase(), c.menuBlock);
    EXPECT_STREQ(record.langCode, c.code);
    EXPECT_EQ(record.resBase, c.resBase);
    // The selection texts lie 40 above the menu block, for example 32550 + 40 = 32590 for English.
    EXPECT_EQ(record.selTextBlock, c.menuBlock + 40);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, LanguageChoice, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MenuCase {
    const char* name;
    int32_t hostLanguage;
    int32_t menuBlock;
    const char* prompt;  // Windows-1252
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// A hex escape runs on as long as hex digits follow. Here it ends by itself, because k and y are
// not hex digits; before a letter from a to f the literal would have to be split.
const MenuCase kMenuCases[] = {
    {"Finnish", 1035, 32500, "Woxbuilder ty\xF6kalut"},
    {"English", 0, 32550, "Woxbuilder tools"},
    {"Swedish", 1053, 32550, "Woxbuilder tools"},
    {"Norwegian", 1044, 32600, "Woxbuilder verkt\xF8y"},
    {"German", 1031, 32700, "Woxbuilder Werkzeuge"},
};

class MenuRegistration : public woxtest::HostFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuRegistration, RegistersTheLanguagesMenuBlock)
{
    const MenuCase& c = GetParam();
    hostapp::HostUi::Get().SetHostLanguage(c.hostLanguage);
    ASSERT_EQ(RegisterInterface(), NoError);

    const auto& menus = hostapp::HostUi::Get().Menus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].menuStrResID, c.menuBlock);
    // Menu text and prompt are separate string resources with neighbouring numbers, such as 32700
    // and 32701 for German.
    EXPECT_EQ(menus[0].promptStrResID, c.menuBlock + 1);
    EXPECT_EQ(menus[0].posCode, 5);
    EXPECT_EQ(menus[0].flags, 0);
    std::string text, prompt, question;
    ASSERT_TRUE(GS::GetResourceString(menus[0].menuStrResID, 1, text));
    ASSERT_TRUE(GS::GetResourceString(menus[0].promptStrResID, 1, prompt));
    // The menu text is the same in all these blocks; only the prompt differs by language.
    EXPECT_EQ(text, "Woxbuilder^ES^EE^EW^EI^ED^EL^E3");
    EXPECT_EQ(prompt, c.prompt);
    // The selection questions of the block exist in every language (English texts).
    ASSERT_TRUE(GS::GetResourceString(c.menuBlock + 40, 3, question));
    // Block + 40 is the selTextBlock that the configuration record test expects, so a new menu
    // block needs its selection texts there too.
    EXPECT_EQ(question, "Can select only from floor plan or 3D-window.");
}

INSTANTIATE_TEST_SUITE_P(Table, MenuRegistration, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
