#pragma once
// The machining list of one piece: its machinings in order, owned, and the piece they belong
// to. Machinings are not read from a piece's parameters, so a list holds none.

class IWoxPlankHandler;

class CWoxMcList {
public:
    explicit CWoxMcList(IWoxPlankHandler* owner) : owner_(owner) {}
    ~CWoxMcList();
    CWoxMcList(const CWoxMcList&) = delete;
    CWoxMcList& operator=(const CWoxMcList&) = delete;

    IWoxPlankHandler* Owner() const { return owner_; }

private:
    IWoxPlankHandler* owner_;
};
