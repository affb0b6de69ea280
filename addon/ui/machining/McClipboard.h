#pragma once
// The machining clipboard: the selected machinings of the list as the text of an XML
// document with the root "qp_opmcclip", one "mc" element per machining, held by the add-on
// from loading to unloading and pasted onto the pieces selected later.

#include <cstdint>
#include <string>
#include <vector>

namespace DG {
class TreeView;
}
struct McListData;
struct McTreeEntry;
class CWoxMcListDlg;

// The clipboard text; empty at start. Copy replaces it, Paste only reads it.
std::string& McClipboardText();

// The selected machinings (pieces by GUID, each piece's in its list order) as clipboard text
// into out, their number into count, and the selected entries in that order into entries
// when given. With nothing selected out stays empty; operations add nothing, stale indexes
// and pieces that cannot be opened neither. True when a machining was written.
bool CopyMachiningsToClip(const McListData& list, const DG::TreeView& tree, std::string& out, int32_t& count,
                          std::vector<const McTreeEntry*>* entries);

// Adds every machining of the text to each selected piece (made by hand: par15 0; an equal
// hand-made one is not doubled) as one undoable command. False, with the reader's line in the
// log and nothing changed, when the text does not parse. An "mc" element the reader refuses
// (an attribute missing) throws its XMLException before any piece changes.
bool PasteMachiningsFromClip(CWoxMcListDlg& page, const std::string& text);
