#pragma once
// Element layer objects placed in the simulated host as the user (or an earlier run of the
// add-on) left them: the "WoxElement" part of the shipped library with its parameters,
// element types of a small elements document in the test's data folder.

#include <string>
#include <vector>

#include "ApiTypes.h"
#include "PieceTestSupport.h"

namespace woxtest {

// W1: one core layer 0.145 thick. W3: inner (type IN, 0.05), core (W1) and outer (type OUT,
// 0.03 after a gap); its master is the layer of type id W1. W2: IN then W1.
extern const char* const kElemLayerTypes;

// One row of "iPolygon": x, y, and -1 on the last row of a contour.
struct PolyRow {
    double x, y, flag;
};
// A rectangle contour.
std::vector<PolyRow> RectRows(double x1, double y1, double x2, double y2);

struct LayerPlacement {
    double x = 0.0, y = 0.0, level = 0.0, angle = 0.0;
    double tilt = 1.5707963267948966;
    double thickness = 0.0;
    std::vector<PolyRow> polygon = RectRows(0, 0, 4, 2.5);
    const char* typeId = "";
    bool mirrored = false;
    int16_t layer = 1;
};

class ElemLayerFixture : public PieceFixture {
protected:
    void SetUp() override;

    // A layer object in the model (no add-on data yet).
    API_Guid PlaceLayer(const LayerPlacement& p);
    // Sets a number, text or the polygon of the object in the model, as a host edit would.
    static void SetNum(const API_Guid& guid, const char* name, double value);
    static void SetText(const API_Guid& guid, const char* name, const std::string& value);
    static void SetPolygon(const API_Guid& guid, const std::vector<PolyRow>& rows);
    static double GetNum(const API_Guid& guid, const char* name);
    static std::vector<double> GetCells(const API_Guid& guid, const char* name);
    // Stores the blocks on the element (one undo step).
    static void PutBlocks(const API_Guid& guid, const std::vector<std::pair<std::string, std::string>>& blocks);
    // A block's payload on the element ("" when none).
    static std::string Block(const API_Guid& guid, const char* tag);
    // The log lines from `from` on.
    static std::string Log(size_t from = 0);

    int32_t layerPart_ = 0;
};

}  // namespace woxtest
