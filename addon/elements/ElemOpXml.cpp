/*
 * Walks the plank set's entries as a cursor for the operation rules: Next picks an entry,
 * GetCurrent describes it, Reset rewinds. Pieces gathered in created_ reach the set only through
 * HandOver, at a Reset or after the rules.
 */
#include "elements/ElemOpXml.h"

#include "elements/ElemPlanks.h"
#include "pieces/PlankHandler.h"

void CWoxElemOpXml::HandOver()
{
    // Emptying created_ first means a later hand-over cannot offer the same piece twice.
    std::vector<IWoxPlankHandler*> created;
    created.swap(created_);
    for (IWoxPlankHandler* piece : created)
        planks_.AddExistingPlank(piece, false);
}

void CWoxElemOpXml::Run(const XmlNode& operations)
{
    ApplyRules(operations);
    HandOver();
}

void CWoxElemOpXml::Reset()
{
    started_ = false;
    current_ = false;
    next_ = 0;
    HandOver();
}

bool CWoxElemOpXml::Next()
{
    auto& entries = planks_.Entries();
    if (!started_) {
        started_ = true;
        next_ = 0;
    }
    current_ = false;
    // The size is read afresh, so entries appended meanwhile are still reached.
    while (next_ < entries.size()) {
        const size_t i = next_++;
        if (entries[i]->IsMarkedForDeletion())
            continue;
        index_ = i;
        current_ = true;
        return true;
    }
    return false;
}

void CWoxElemOpXml::GetCurrent(CWoxOpXmlCurrent& current)
{
    auto& entries = planks_.Entries();
    if (!current_ || index_ >= entries.size())
        ThrowNoCurrent("CWoxElemOpXml");
    const CWoxElemPlankDef& e = *entries[index_];
    current.piece = e.plank;
    current.name = e.groupText;
    current.qualifier.reset();
    // Skipped entries keep their numbers: if entry 0 is marked for deletion, the first piece
    // delivered is number 2.
    current.index = int32_t(index_ + 1);
    current.numbered = planks_.InChangeAreas(e.line);
}
