/*
 * Converts the drawing records gathered by the other CollectProjItems overload into projection
 * items and appends them to the caller's list; if the gathering fails, it answers false and leaves
 * the list untouched.
 */
#include "elements/ElemParent.h"

bool CWoxElemParent::CollectProjItems(std::vector<CWoxElemProjItem>& items)
{
    std::vector<ElemDrawingRecord> records;
    if (!CollectProjItems(records))
        return false;
    for (const ElemDrawingRecord& r : records) {
        CWoxElemProjItem item;
        item.offsetX = r.originX;
        item.offsetY = r.originY;
        for (int i = 0; i < 3; ++i) {
            item.xAxis[i] = r.xRow[i];
            item.yAxis[i] = r.yRow[i];
            item.normal[i] = r.zRow[i];
        }
        item.xmin = r.box[0];
        item.ymin = r.box[1];
        item.xmax = r.box[2];
        item.ymax = r.box[3];
        item.story = r.head.floorInd;
        items.push_back(item);
    }
    return true;
}
