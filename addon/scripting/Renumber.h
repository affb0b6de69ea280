#pragma once
// Renumbering: id templates such as P-F2-001 and the sequence of IDs they give, the run
// that puts a set of pieces, elements and host elements in order, gives identical pieces one
// common ID and hands the IDs out one after another, and the renumber commands of the plank,
// element and truss palettes, which ask for the template in the renumber dialog
// (RenumberDlg.h).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ApiTypes.h"
#include "pieces/PlankHandler.h"

namespace DG {
class Item;
}
namespace vx {
class CElemListHolder;
}

// Run flags of RenumberElems.
enum : uint32_t {
    kRenumOrderMask = 0xff,       // 0 storey, y, x; 1 storey, x, y; 2 size; 3, 4 clockwise
    kRenumNoPropagate = 0x100,    // pieces keep a new ID from their copies and projections
    kRenumReverse = 0x200,
};

// A parsed id template: the text before the counted part, the counted part (a zero-padded
// number of at least width digits, or letters counting like a base-26 number) and the text
// after it. No part holds a "%".
struct CWoxIdTemplate {
    // The printf form of the template, for display: prefix, "%0<width>d" or "%s", suffix.
    std::string format;
    std::string prefix;
    std::string suffix;
    int32_t width = 0;
    int64_t counter = 0;
    int32_t lettersMode = 0;
    std::string letters;
};

// One element of a run.
struct CWoxRenumEntry {
    bool mark = false;
    size_t groupStart = 0;          // index into the identity-sorted list
    CWoxRenumEntry* next = nullptr;  // the next member of the same group
    IWoxRenumElem* elem = nullptr;
    CWoxRenumInfo info{};
    double angle = 0.0;
    double dist2 = 0.0;
};

// The runner of renumberings: the template with its counter, which goes on from run to run,
// and the figures of the last run.
class CWoxRenumElems {
public:
    CWoxRenumElems() = default;
    CWoxRenumElems(const CWoxRenumElems&) = default;
    CWoxRenumElems& operator=(const CWoxRenumElems&) = default;
    virtual ~CWoxRenumElems();

    // Slot 0: may reorder the group heads of a run, which come in numbering order. The base
    // keeps them.
    virtual void OrderGroups(std::vector<CWoxRenumEntry*>& heads);

    CWoxIdTemplate tmpl;
    int32_t count = 0;      // elements that received an ID in the last run
    int32_t different = 0;  // IDs handed out in the last run
    bool unique = false;    // every element its own ID, identical pieces not grouped
    // The element type ids of layers whose element the caller holds open, by the layer's
    // GUID: a run takes them instead of opening that element again to read its type.
    std::map<API_Guid, std::string> ownerTypes;
};

// The longest digit run a template may count: 18 digits always fit the counter.
constexpr size_t kIdTemplateMaxDigits = 18;

// Parses the text (at most 256 characters are read, every "%" left out) into the runner's
// template. begin and end (end exclusive, counted in the text as given) name the counted
// part; -1 and -1, or a range that does not qualify, mean: the last run of digits, else the
// whole text when it is letters a-z and A-Z only. False with the error text set, and the
// template unchanged: the main string list's entry 18 with the text for a template without
// digits that is not letters only (or empty) and for a digit run longer than 18 digits,
// "Internal error: id-string begin or end out of range" for a range outside the text.
bool ParseIdTemplate(CWoxRenumElems& runner, const char* text, std::string& error, int32_t begin = -1,
                     int32_t end = -1);

// The current ID into the buffer (cut to its size), the counter moved on afterwards with
// advance. "[parentid]" becomes the ID of the piece the given piece was duplicated from in
// this command; otherwise it stays as written. Returns the buffer.
char* NextIdString(CWoxRenumElems& runner, char* buffer, size_t size, bool advance, CWoxElemBase* piece);
std::string NextIdString(CWoxRenumElems& runner, bool advance, CWoxElemBase* piece = nullptr);

// An element id template of the elements document ("%s-001") with the element's ID put in:
// the first "%s" becomes the ID, "%%" a "%", every other character stays as written (so a
// template is never a printf format). Cut to 255 characters.
std::string ExpandElemIdTemplate(const char* tmpl, const char* elemId);

// The hooks the id templates reach the add-on through (Renumber.cpp): the main string
// list's entry 18 with the template put in, and the ID of the piece a piece was duplicated
// from in this command (false when it is none).
std::string IdTemplateNoNumberText(const std::string& text);
bool IdTemplateParentId(CWoxElemBase* piece, std::string& id);

// One renumbering: the elements of the holder (element layers as whole elements, pieces,
// projections as their masters, trusses, other objects, walls, columns and beams) and the
// caller's extra elements get IDs in the order the flags give. True when some ID changed.
// Needs the operation environment whose close writes the pieces' IDs.
bool RenumberElems(CWoxRenumElems& runner, vx::CElemListHolder* holder, std::vector<IWoxRenumElem*>* extra,
                   uint32_t flags);

// Any host element that is no piece: a copy of its record.
class CWoxRenumAny : public IWoxRenumElem {
public:
    explicit CWoxRenumAny(const API_Element& elem);
    ~CWoxRenumAny() override;
    // By address: never identical.
    int32_t CompareForRenum(IWoxRenumElem& other) override;
    // The record's head and the host's box of the element (zero when the host gives none).
    void GetRenumInfo(CWoxRenumInfo& info) override;

private:
    API_Element elem_;
};

// The renumber commands (RenumberCommands.cpp). The plank palette's command: the selection,
// else every plank on a visible layer of the active storey (of all storeys while the 3D
// window is current), numbered from the template the user gives in the renumber dialog
// ("TBRP"), in one undoable command. No target: "Nothing
// done" in a box. It writes no result text; the status item is only cleared. A host error
// while numbering is thrown after the command has ended.
void RenumberPlanks(DG::Item* statusText);

// The element and truss palettes' command: the elements of the GUID list, else the
// selection, else every object of the library part (any revision) on a visible layer of the
// active storey (of all storeys while the 3D window is current), numbered as the dialog of
// the kind says (settings under the tag, count texts at the main string list's entry resIdx).
// The status item gets "Gave ID to %d elements, %d different", with two zeros when there is
// no target (and no dialog); it stays empty when the user cancels. A host error while
// numbering is thrown after the command has ended.
void RenumberObjects(const API_Guid& partGuid, DG::Item* statusText, const char tag[4], int32_t resIdx, int32_t kind,
                     const std::vector<API_Guid>* guids);
