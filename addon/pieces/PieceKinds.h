#pragma once
// Piece kinds: each names the library-part subtype its parts derive from, a kind flag and
// the factory of its piece handlers.

#include <cstdint>

#include "ApiTypes.h"

class CWoxElemBase;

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
