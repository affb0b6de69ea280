#pragma once
// Custom layer offsets: named groups of per-layer offsets against the core layer of a wall
// or floor element, for the layers' edges or for the sides of their openings. The groups of
// each kind live in a user file ("WoxbuilderOffsetsEdge.xml", "WoxbuilderOffsetsOpening.xml",
// top element `offitems`), UTF-8 on disk and 8-bit (host code page) in memory; built-in
// groups are appended after every load and never written.
//
// The element page owns one object per kind, shows each as a popup (FillPopup, SyncPopup),
// applies the chosen group to elements (CustomLayerOffsetsApply.cpp) and edits the groups in
// the dialog (CustomLayerOffsetsDlg.h, RunDialog).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "elements/ElemProjItems.h"
#include "geometry/Vector3D.h"
#include "shell/XmlAccess.h"

class CWoxElemParent;
namespace UC {
class UC257;
}

// 0 when both names without their trailing decimal digits are equal (case-sensitive).
int CompareNameStems(const char* a, const char* b);

class CWoxCustomLayerOffsets {
public:
    enum Side { kLeft = 0, kRight = 1, kBottom = 2, kTop = 3 };

    struct CSideOffset {
        bool active = false;
        double offset = 0.0;  // metres, outward of the core's side
    };

    class COffsetItem {
    public:
        std::string layerType;
        int32_t layerIndex = 0;  // position minus the core's position; not used when matching
        CSideOffset sides[4];    // left, right, bottom, top

        // Every side active in either item has offsets within 0.0001.
        bool IsSameOffsets(const COffsetItem& other) const;
    };

    class COffsetGroup {
    public:
        std::string id;  // "" an unnamed group, never written
        std::vector<COffsetItem> items;
        bool builtIn = false;

        // The item of the layer at the position (the group has items).
        size_t MatchLayer(CWoxElemParent& parent, size_t layer) const;
        // True when an active side differs from the element by more than 1e-5; with a test
        // flag nothing changes and the flag says whether the group has a non-zero active
        // offset for some layer.
        bool ApplyToEdges(CWoxElemParent& parent, bool* testFlag) const;
        // True when some layer's outline differs from its openings rebuilt from the core's.
        // The marquee is a polygon in the plan (or null).
        bool ApplyToOpenings(CWoxElemParent& parent, bool* testFlag, const PolyShape* marquee) const;
        // The element's present edge offsets: one item per layer, unnamed.
        void InitFromEdges(CWoxElemParent& parent, bool standingLayerRule);
        // The same for openings; false (items new) when the core layer has no opening.
        bool InitFromOpenings(CWoxElemParent& parent);
        // Same item count and each pair of items the same.
        bool IsSameOffsets(const COffsetGroup& other) const;
    };

    using COffsetGroupPtr = boost::shared_ptr<COffsetGroup>;

    struct CImportCounts {
        int32_t added = 0;
        int32_t replaced = 0;
        int32_t skipped = 0;
    };

    explicit CWoxCustomLayerOffsets(bool opening) : opening_(opening) {}

    // The user file read again, sorted, then the built-in groups.
    void Load();
    // Sorts the list and writes the user file (beside, then in place of the old one); a
    // failure is logged ("Writing file %s failed.") and the old file stays.
    void Save();
    // The written form of the list, in list order (named user groups only).
    void WriteXml(std::string& text) const;
    // The node's `offsetgroup` children into the list.
    void ReadGroups(const XmlNode& root, CImportCounts* counts);
    // The groups of a UTF-8 text; with clear the list is emptied first and the built-in
    // groups appended afterwards.
    void LoadFromText(const std::string& utf8, bool clear);
    // False (nothing changed) when the file cannot be read; else its groups are read with
    // counters and the message says how many.
    bool ImportFile(const char* path, std::string& message);
    // The same for a text already read.
    void ImportText(const std::string& utf8, std::string& message);
    COffsetGroupPtr FindGroup(const std::string& id) const;
    COffsetGroupPtr DuplicateGroup(const COffsetGroup& source);
    bool RemoveGroup(const COffsetGroupPtr& group, size_t* position);
    void AddBuiltInGroups();
    // User groups first, then by id without regard to case; stable.
    void Sort();

    // The page popup: "Own layer offsets...", the ids, "Unknown"; shows the last group of
    // that id (else "Unknown").
    void FillPopup(UC::UC257& popup, const char* id) const;
    // 0 nothing to do, 1 open the dialog, 2 apply the selected group.
    int SyncPopup(UC::UC257& popup);
    void ApplySelected(CWoxElemParent& parent, UC::UC257& popup, const PolyShape* marquee);
    void MarkMatchingGroup(CWoxElemParent& parent, UC::UC257& popup);
    // The dialog (CustomLayerOffsetsDlg.cpp); true for OK.
    bool RunDialog(CWoxElemParent* parent, COffsetGroupPtr& group, UC::UC257* popup);

    // The last path of the dialog's file choices ("WEOO" / "WEOE"), and storing it.
    std::string ReadLastPath() const;
    void WriteLastPath(const char* path) const;
    // The user file of this kind.
    std::string UserFilePath() const;

    std::vector<COffsetGroupPtr>& Groups() { return groups_; }
    const std::vector<COffsetGroupPtr>& Groups() const { return groups_; }
    COffsetGroupPtr& Selected() { return selected_; }
    bool IsOpening() const { return opening_; }

private:
    std::vector<COffsetGroupPtr> groups_;
    COffsetGroupPtr selected_;
    bool opening_;
    // The user file was there but could not be read: the next save keeps it aside first.
    bool keepAside_ = false;
};

// The marquee area of an opening offset run for a layer whose filled outline F lies in the
// core plane: the marquee carried into the core plane from the plan when the layer is on the
// current story, else through the first projection record on that story whose box overlaps
// the marquee's; false when none overlaps F.
bool FindMarqueeArea(const PlanePolygon& corePlane, const Vector3D& coreRefPoint, int16_t layerStory,
                     int16_t currentStory, const PolyShape& marquee, const std::vector<CWoxElemProjItem>& records,
                     const PolyShape& filled, PolyShapeList& area);

// Writes a text the way the offsets file holds `id` and `layertype`: the five XML characters
// as entities, cut before escaping at the last character whose escaped form still fits in
// 255 bytes, then UTF-8.
std::string OffsetsAttrText(const std::string& text);
// The whole file; false when it cannot be read.
bool ReadOffsetsFile(const char* path, std::string& utf8);
// Writes a new file beside the target and puts it in the target's place only when all was
// written and closed; false (the old file as it was) otherwise.
bool WriteOffsetsFile(const std::string& target, const std::string& bytes);

// The path a last-path block holds: at most 260 bytes, the last one always ending the text.
std::string OffsetsPathFromBlock(const char* payload, int32_t size);
// What the readers report (CustomLayerOffsets.cpp): "NOTE: Replaced offset group ..." and
// the exception with "Skipped offset group:\n%s" and the group's XML.
void LogOffsetGroupReplaced(const std::string& id);
void LogOffsetGroupSkipped(const std::exception& e, const std::string& xml);

// The offsets file text parsed: its top element (a missing end tag at the end tolerated), or
// an empty node.
XmlNode ParseOffsetsText(const std::string& utf8);
