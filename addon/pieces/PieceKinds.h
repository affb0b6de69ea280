#pragma once
// Piece kinds: each names the library-part subtype its parts derive from, a kind flag and
// the factory of its piece handlers; and the factory that picks the handler for an element.

#include <cstdint>

#include "ApiTypes.h"

class CWoxElemBase;
class IWoxPlankHandler;

struct WoxSubtypeRecord {
    API_Guid guid;
    int32_t kindFlag;  // 1 plank, 2 log and log column, 4 board
};

class IWoxType {
public:
    virtual ~IWoxType() = default;
    virtual const WoxSubtypeRecord& GetSubtypeGuid() = 0;
    // A new handler bound to the element.
    virtual CWoxElemBase* CreateHandler(const API_Element& elem) = 0;
};

class CWoxTypePlank : public IWoxType {
public:
    const WoxSubtypeRecord& GetSubtypeGuid() override;
    CWoxElemBase* CreateHandler(const API_Element& elem) override;
};

class CWoxTypeLog : public IWoxType {
public:
    const WoxSubtypeRecord& GetSubtypeGuid() override;
    CWoxElemBase* CreateHandler(const API_Element& elem) override;
};

class CWoxTypeLogCol : public IWoxType {
public:
    const WoxSubtypeRecord& GetSubtypeGuid() override;
    CWoxElemBase* CreateHandler(const API_Element& elem) override;
};

// The record of a kind, its GUID parsed from text on first use.
const WoxSubtypeRecord& MakeSubtypeRecord(WoxSubtypeRecord& record, bool& parsed, const char* guidText,
                                          int32_t kindFlag);

// Kind masks of look-ups: the editable pieces (planks, logs and log columns, boards), the
// same with the read-only wrappers of host elements, and every kind.
constexpr int32_t kPieceMaskEditable = 7;
constexpr int32_t kPieceMaskWithReadOnly = 15;
constexpr int32_t kPieceMaskAll = 0xFFFF;

// A new handler for the element, or null when no kind the mask allows takes it. With 8 in the
// mask, a roof and a host element that can be read as a piece get a read-only wrapper; a
// library-part object gets the handler of the first registered kind whose subtype its part
// carries, when the mask allows that kind. A kind's own failure is raised, not hidden. The
// caller owns the handler.
CWoxElemBase* CreateHandlerForElem(const API_Element& elem, int32_t kindMask);
// The same with the mask 7 (editableOnly) or 15, as a piece handler.
IWoxPlankHandler* CreatePlankHandlerForElem(const API_Element& elem, bool editableOnly);
