#pragma once
// The cover record of a cover group: how the covering boards of one line set (openings on
// one wall face) were made, kept by the group's first plank (its head) as the element data
// block "WXCG", so that the group can be made again after the wall changes. The other planks
// of the group name the head by a reference of kind 5101. Here the record is read; it is
// written when a group is made.
//
// Block "WXCG", version 0, little-endian, 304 + 64 * n bytes for n lines: the header below,
// then the lines in order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ApiTypes.h"

class DataBlockStore;

// The stored header: the face's cover settings (bytes 0 to 151), its plane (152 to 279),
// the line count and the group's GUID.
struct WoxCoverRecordHeader {
    char coverTypeId[64];
    double wallDistance;
    char materialName[64];
    int16_t materialIndex;      // host material attribute, 0 none
    uint8_t autoUpdateOff;      // 1: the group is not made again
    uint8_t sideOne;            // 1: made from side 1 (exterior), 0: side 2
    uint8_t reserved140[4];
    uint32_t sideSetting;       // 1 as in door or window, 2 left of the reference line, 3 right
    uint8_t reserved148[4];
    double origin[3];           // of the face plane, in world coordinates
    API_Guid wallGuid;
    double xAxis[3];            // unit wall direction
    double yAxis[3];            // unit vector in the face
    double plane[4];            // a, b, c (the normal, toward the wall), d
    uint8_t planeRest[8];       // the rest of the host's plane record, kept as it is
    uint32_t lineCount;
    uint8_t reserved284[4];
    API_Guid groupGuid;
};
static_assert(sizeof(WoxCoverRecordHeader) == 304, "the cover record header is 304 bytes");
static_assert(offsetof(WoxCoverRecordHeader, materialIndex) == 136 && offsetof(WoxCoverRecordHeader, sideSetting) == 144 &&
                  offsetof(WoxCoverRecordHeader, origin) == 152 && offsetof(WoxCoverRecordHeader, wallGuid) == 176 &&
                  offsetof(WoxCoverRecordHeader, yAxis) == 216 && offsetof(WoxCoverRecordHeader, plane) == 240 &&
                  offsetof(WoxCoverRecordHeader, lineCount) == 280 && offsetof(WoxCoverRecordHeader, groupGuid) == 288,
              "the cover record header's stored offsets");

// One stored line of the line set, in the face plane's local coordinates.
struct WoxCoverLineEntry {
    double begX, begY;
    double endX, endY;
    API_Guid sourceOpening;
    uint8_t reserved48;
    int8_t kind;                // 0 window, 1 door, 2 narrow
    uint8_t reserved50[6];
    double jambDepth;
};
static_assert(sizeof(WoxCoverLineEntry) == 64 && offsetof(WoxCoverLineEntry, kind) == 49 &&
                  offsetof(WoxCoverLineEntry, jambDepth) == 56,
              "a cover line is stored as 64 bytes");

constexpr char kCoverRecordTag[4] = {'W', 'X', 'C', 'G'};

// A cover record in memory, shared by reference count.
class CWoxCoverPlankData {
public:
    CWoxCoverPlankData();

    // Clears the record and keeps the GUID; then reads the store's "WXCG". False (the
    // record counts as missing) without one, for another version, for a block shorter than
    // the header, and for a size other than 304 + 64 * n for the header's n: the header is
    // then kept, without lines.
    bool Load(const API_Guid& elemGuid, const DataBlockStore& store);

    int32_t refCount = 0;
    API_Guid guid = APINULLGuid;  // of the element the record was read for
    WoxCoverRecordHeader header;
    std::vector<WoxCoverLineEntry> lines;
};

// The cover record of the element read from the host: its own when it is a group's head,
// else its head's, found by its first reference of kind 5101. False when neither can be read.
bool GetElemCoverInfo(CWoxCoverPlankData& out, const API_Element& elem);
