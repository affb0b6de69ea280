#include "machining/OpXml.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "GSGuid.h"
#include "machining/GrooveJoint.h"
#include "machining/JoinEnds.h"
#include "machining/JoinTo.h"
#include "pieces/PieceUtils.h"
#include "pieces/PlankHandler.h"
#include "pieces/PlankList.h"
#include "shell/TextUtils.h"
#include "shell/XmlAccess.h"

namespace {

enum RuleKind { kRuleJoinTo, kRuleJoinEnds, kRuleGroove, kRuleUnknown };

// Rule tags are compared exactly: a settings file's "Groove" is no groove rule.
RuleKind KindOfRule(const char* tag)
{
    if (std::strcmp(tag, "jointo") == 0)
        return kRuleJoinTo;
    if (std::strcmp(tag, "joinends") == 0)
        return kRuleJoinEnds;
    if (std::strcmp(tag, "groove") == 0)
        return kRuleGroove;
    return kRuleUnknown;
}

// One side of a rule: the pieces its selector, qualifier and skip list choose, and the list
// flags they get.
struct RuleSide {
    std::string selector;
    std::optional<std::string> qualifier;
    std::string skip;
    uint32_t bits = 0;

    RuleSide(const XmlNode& rule, const char* name, const char* exName, const char* skipName, uint32_t sideBits)
        : selector(XmlGetAttr(rule, name)),
          qualifier(QualifierOf(rule, exName)),
          skip(XmlFindAttr(rule, skipName)),
          bits(sideBits)
    {
    }

    // The XML reader answers "" for a missing attribute and an empty one alike, so an empty
    // qualifier counts as none asked for: a settings file's targetex="" must not choose nothing.
    static std::optional<std::string> QualifierOf(const XmlNode& rule, const char* exName)
    {
        std::string value = XmlFindAttr(rule, exName);
        return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
    }

    bool NameMatches(const CWoxOpXmlCurrent& cur) const
    {
        return WXMISC_MatchBarList(selector.c_str(), cur.name.c_str());
    }
    // No qualifier asked for, or the piece's equals it exactly.
    bool QualifierMatches(const CWoxOpXmlCurrent& cur) const
    {
        return !qualifier || (cur.qualifier && *cur.qualifier == *qualifier);
    }
    // A selector beginning with "#" also lists piece numbers, separated by ",".
    bool NumberMatches(int32_t number) const
    {
        if (selector.empty() || selector[0] != '#')
            return false;
        std::string text = selector.substr(1);
        std::vector<char*> items;
        SplitTokens(items, text.data(), ',');
        for (char* item : items)
            if (std::strtol(item, nullptr, 10) == number)
                return true;
        return false;
    }
    bool Skips(const CWoxOpXmlCurrent& cur) const;
};

// A skip item names a piece by its handle ("@" and the text scripts receive for it), by its
// element's GUID in braces, or by a wildcard pattern of its name. An item that begins with
// "{" but is no GUID names no piece.
bool RuleSide::Skips(const CWoxOpXmlCurrent& cur) const
{
    if (skip.empty())
        return false;
    std::string text = skip;
    std::vector<char*> items;
    SplitTokens(items, text.data(), ',');
    for (char* raw : items) {
        const char* item = TrimChars(raw);
        // As an empty selector item matches nothing, an empty skip item skips nothing.
        if (item[0] == '\0')
            continue;
        if (item[0] == '@') {
            char handle[32];
            if (std::strcmp(item, WXMISC_ElemToRefString(cur.piece, handle)) == 0)
                return true;
        } else if (item[0] == '{') {
            API_Guid guid = APINULLGuid;
            if (GS::StringToGuid(item, guid) && guid == cur.piece->Guid())
                return true;
        } else if (WildcardMatch(item, cur.name.c_str())) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CWoxOpXml::ThrowNoCurrent(const char* className)
{
    throw std::out_of_range(std::string(className) + "::GetCurrent");
}

void CWoxOpXml::SelectPieces(const XmlNode& rule, CWoxPlankList& planks)
{
    // 1., 2. Both selectors are required, the target's asked for first. A groove's operators
    //    are the pieces that receive it, so the flags of its two sides are swapped.
    planks.Clear();
    const bool groove = KindOfRule(rule.Name()) == kRuleGroove;
    const RuleSide target(rule, "target", "targetex", "targetskip", groove ? 6u : 5u);
    const RuleSide op(rule, "operator", "operatorex", "operatorskip", groove ? 5u : 6u);

    // 3. Every piece counts for the numbers, those marked for deletion too.
    Reset();
    int32_t number = 0;
    CWoxOpXmlCurrent cur;
    while (Next()) {
        ++number;
        cur = CWoxOpXmlCurrent();
        GetCurrent(cur);
        if (cur.piece == nullptr || cur.piece->DeleteState() != 0)
            continue;
        // 3.1, 3.2
        uint32_t bits = 0;
        if (target.NameMatches(cur) && target.QualifierMatches(cur))
            bits = target.bits;
        if (op.NameMatches(cur) && op.QualifierMatches(cur))
            bits |= op.bits;
        // 3.3 A piece the names made a full target is chosen by number only where the owner
        //     opens the numbers to it.
        if ((bits & target.bits) != target.bits || cur.numbered) {
            if (target.NumberMatches(number))
                bits |= target.bits;
            if (op.NumberMatches(number))
                bits |= op.bits;
        }
        // 3.4 A skip clears its side's whole flags, the bit 4 the two sides share included.
        if ((bits & target.bits) != 0 && target.Skips(cur))
            bits &= ~target.bits;
        if ((bits & op.bits) != 0 && op.Skips(cur))
            bits &= ~op.bits;
        // 3.5
        if (bits != 0)
            planks.AddOnce(cur.piece, bits);
    }
}

void CWoxOpXml::ApplyRules(const XmlNode& operations)
{
    CWoxPlankList planks;
    XmlChildIter children(operations);
    XmlNode rule;
    for (; children.Get(rule); children.Next()) {
        SelectPieces(rule, planks);
        const size_t chosen = planks.Count();
        // 4.
        switch (KindOfRule(rule.Name())) {
        case kRuleJoinTo:
            RunJoinToRule(rule, planks);
            break;
        case kRuleJoinEnds:
            RunJoinEndsRule(rule, planks);
            break;
        case kRuleGroove:
            RunGrooveRule(rule, planks);
            break;
        case kRuleUnknown:
            ThrowXmlException(rule, "Unknown operation %s", rule.Name());
        }
        // 5.
        const std::vector<CWoxPlankList::Entry>& entries = planks.Entries();
        for (size_t i = chosen; i < entries.size(); ++i)
            created_.push_back(entries[i].piece);
    }
}
