#pragma once
// Operation rules of element and cover types. After an owner has made its pieces, each rule
// of its operations list picks target and operator pieces among them by name, number or
// identity and runs one joint on them: "jointo" (targets onto operators), "joinends" (plank
// ends into corners) or "groove" (operators sunk into targets). The owner hands its pieces
// over through the iterator operations of a derived class and takes over the pieces the
// joints made (copies of split planks and the like).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CWoxPlankList;
class IWoxPlankHandler;
class XmlNode;

// What the iterator tells of its current piece.
struct CWoxOpXmlCurrent {
    IWoxPlankHandler* piece = nullptr;
    // Matched by the selectors "target" and "operator".
    std::string name;
    // Matched exactly by "targetex" and "operatorex"; a piece without one never matches them.
    std::optional<std::string> qualifier;
    int32_t index = 0;
    // The piece may also be chosen by its number ("#" selectors) even when its name already
    // made it a target.
    bool numbered = false;
};

class CWoxOpXml {
public:
    CWoxOpXml() = default;
    virtual ~CWoxOpXml() = default;
    CWoxOpXml(const CWoxOpXml&) = delete;
    CWoxOpXml& operator=(const CWoxOpXml&) = delete;

    // --- what the owner supplies, in slot order
    // Applies the rules of the operations node (ApplyRules), then hands the created pieces
    // over to the owner and empties the array.
    virtual void Run(const XmlNode& operations) = 0;
    // Back before the first piece.
    virtual void Reset() = 0;
    // On to the next piece; false past the last.
    virtual bool Next() = 0;
    // The current piece; std::out_of_range "<class>::GetCurrent" before the first Next or
    // past the last piece.
    virtual void GetCurrent(CWoxOpXmlCurrent& current) = 0;

    // Runs every rule of the operations node in document order; the pieces the joints add
    // to a rule's plank list are appended to the created array. A missing "target" or
    // "operator" raises XMLException "XML-Attribute %s missing." and a tag other than
    // "jointo", "joinends" and "groove" "Unknown operation %s", both on the rule node; the
    // rules after a failing one do not run.
    void ApplyRules(const XmlNode& operations);

    // The pieces the rule chooses, added to the list with their flags: 1 target, 2 operator,
    // 4 chosen by a rule; a "jointo" or "joinends" target gets 5 and operator 6, a "groove"
    // the other way round (the groove's operators sink into its targets). Pieces marked for
    // deletion are passed over but keep their numbers. XMLException for a missing "target"
    // or "operator".
    void SelectPieces(const XmlNode& rule, CWoxPlankList& planks);

    std::vector<IWoxPlankHandler*>& Created() { return created_; }

protected:
    // std::out_of_range "<className>::GetCurrent": the derived iterators' answer when no
    // piece is current.
    [[noreturn]] static void ThrowNoCurrent(const char* className);

    // The pieces the rules' joints made, which the owner takes over after a run.
    std::vector<IWoxPlankHandler*> created_;
};
