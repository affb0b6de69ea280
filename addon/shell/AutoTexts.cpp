/*
 * Fetches the project's autotexts from the host and replaces their tags in a text. The host's
 * answer is one block of zero-terminated UTF-16 strings, three per entry, which GetAutoTexts walks
 * in order. ExpandAutoTexts converts the entries to ANSI once and then copies the text character
 * by character, looking up a key at each '<'.
 */
#include "shell/AutoTexts.h"

#include <cstring>

#include "ApiGoodies.h"
#include "GSRoot.h"
#include "shell/ApiForward.h"
#include "shell/MemBuffers.h"
#include "shell/TextUtils.h"

bool GetAutoTexts(AutoTextList& list)
{
    list.clear();
    API_AutoTextList answer{};
    if (ACAPI_Goodies(APIAny_GetAutoTextsID, &answer, nullptr, nullptr) != NoError)
        return false;
    // Frees the host's handle on every return below, and also when adding to the list throws.
    struct HandleGuard {
        GSHandle h;
        ~HandleGuard() { BMKillHandle(&h); }
    } guard{answer.texts};
    if (answer.count <= 0 || answer.texts == nullptr)
        return true;
    // Never read past the handle, whatever count says.
    const auto* p = reinterpret_cast<const char16_t*>(*answer.texts);
    // The division rounds down, so a handle of 7 bytes gives 3 whole characters and the odd byte
    // is ignored.
    const char16_t* end = p + BMGetHandleSize(answer.texts) / GSSize(sizeof(char16_t));
    // Takes one string and steps over its terminator. At the end of the block it yields an empty
    // string, so a cut-off last entry gets empty fields.
    auto next = [&p, end](std::u16string& out) {
        const char16_t* s = p;
        while (p < end && *p != 0)
            ++p;
        out.assign(s, p);
        if (p < end)
            ++p;
    };
    for (int32_t i = 0; i < answer.count && p < end; ++i) {
        AutoTextEntry e;
        next(e.description);
        next(e.key);
        next(e.value);
        list.push_back(std::move(e));
    }
    return true;
}

namespace {

struct AnsiAutoText {
    std::string key;
    std::string value;
};

const AnsiAutoText* FindKey(const std::vector<AnsiAutoText>& texts, const std::string& key)
{
    for (const auto& t : texts)
        if (t.key == key)
            return &t;
    return nullptr;
}

// The tag at p ("KEY>") names this key.
bool TagIs(const char* p, const std::string& key)
{
    // The character behind the key is read only after the whole key has matched, so the test never
    // passes the text's end.
    return !key.empty() && std::strncmp(p, key.c_str(), key.size()) == 0 && p[key.size()] == '>';
}

}  // namespace

bool ExpandAutoTexts(const AutoTextList& list, const char* text, TextBuffer& out)
{
    std::vector<AnsiAutoText> texts;
    texts.reserve(list.size());
    for (const auto& e : list) {
        std::string key = U16ToAnsi(e.key);
        if (key.size() > 255)
            key.resize(255);
        texts.push_back({key, U16ToAnsi(e.value)});
    }
    const AnsiAutoText* architect = FindKey(texts, "ARCHITECTNAME");
    const AnsiAutoText* client = FindKey(texts, "CLIENTCOMPANY");

    for (const char* p = text; *p != 0;) {
        if (*p != '<') {
            if (out.AppendChar(*p++) == nullptr)
                return false;
            continue;
        }
        const char* tag = p + 1;
        const AnsiAutoText* hit = nullptr;
        size_t skip = 0;
        for (const auto& t : texts)
            if (TagIs(tag, t.key)) {
                hit = &t;
                skip = t.key.size();
                break;
            }
        // The two short tags are tried only after the list, so a project key of the same name
        // wins.
        if (hit == nullptr && TagIs(tag, "ARCHITECT")) {
            hit = architect;
            skip = 9;
        } else if (hit == nullptr && TagIs(tag, "CLIENT")) {
            hit = client;
            skip = 6;
        }
        // An unknown tag stays as it is: the '<' is copied and the rest follows as ordinary text.
        if (skip == 0) {
            if (out.AppendChar('<') == nullptr)
                return false;
            ++p;
            continue;
        }
        // A short tag whose long key is not in the list has no hit and vanishes from the output.
        if (hit != nullptr && out.Append(hit->value.c_str()) == nullptr)
            return false;
        // Moves behind the '>': for <CLIENT> skip is 6, so p lands 7 characters after the start of
        // the key.
        p = tag + skip + 1;
    }
    return true;
}
