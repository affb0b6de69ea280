/*
 * Orders two pieces by their host objects, from coarse to fine: class name, element type,
 * parameters, storey, layer, and last the fields of the object record. Every step returns at its
 * first difference, so a later step runs only when the earlier ones found none. The mask goes
 * untouched through ComparePieceObjects and is read by the record comparison alone. A difference
 * in whole numbers is returned as it is, so callers may rely on the sign but not on the size of
 * the result.
 */
#include "scripting/PieceObjects.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>

#include "pieces/PlankHandler.h"
#include "shell/Messages.h"

namespace {

// The mask leaves a field out when any byte of the field is set.
template <typename T>
bool Masked(const API_Element* mask, const T API_ObjectType::*field)
{
    // Without a mask no field is left out.
    if (mask == nullptr)
        return false;
    const T& bytes = mask->object.*field;
    // Reading raw bytes lets one template serve whole numbers and doubles alike; a ratio of 1.0 in
    // the mask has set bytes and masks the field, 0.0 has none.
    const auto* p = reinterpret_cast<const uint8_t*>(&bytes);
    for (size_t i = 0; i < sizeof(T); ++i)
        if (p[i] != 0)
            return true;
    return false;
}

// -1 or 1 by the sign of the difference once it is more than the tolerance, else 0.
int32_t CompareWithin(double a, double b, double tolerance)
{
    const double d = a - b;
    // A difference equal to the tolerance still counts as none. With 1e-4, levels 3.00005 and 3.0
    // give 0, while 3.0002 and 3.0 give 1.
    if (std::fabs(d) <= tolerance)
        return 0;
    return d < 0.0 ? -1 : 1;
}

// The standard fixes only the sign of a text comparison, not its size, so it is brought to -1, 0
// or 1.
int32_t SignOfText(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

constexpr double kAngleTolerance = 0.0017453292519943296;  // 0.1 degree
constexpr double kLengthTolerance = 1e-4;

}  // namespace

int32_t ComparePieceObjectRecords(IWoxPlankHandler& first, IWoxPlankHandler& second, const API_Element* mask)
{
    const API_ObjectType& a = first.Elem().object;
    const API_ObjectType& b = second.Elem().object;
    if (!Masked(mask, &API_ObjectType::pen) && a.pen != b.pen)
        return a.pen - b.pen;
    if (a.ltypeInd != b.ltypeInd)
        return a.ltypeInd - b.ltypeInd;
    if (!Masked(mask, &API_ObjectType::mat) && a.mat != b.mat)
        return a.mat - b.mat;
    // These fields have no mask test: they count even when the mask sets them.
    for (int16_t API_ObjectType::*field : {&API_ObjectType::sectContPen, &API_ObjectType::sectFill,
                                           &API_ObjectType::sectFillPen, &API_ObjectType::sectBGPen}) {
        if (a.*field != b.*field)
            return a.*field - b.*field;
    }
    for (bool API_ObjectType::*field :
         {&API_ObjectType::useObjPens, &API_ObjectType::useObjLtype, &API_ObjectType::useObjMaterials}) {
        // As whole numbers false is 0 and true is 1, so a switch that is off sorts first.
        if (a.*field != b.*field)
            return int32_t(a.*field) - int32_t(b.*field);
    }
    if (int32_t c = CompareWithin(a.angle, b.angle, kAngleTolerance))
        return c;
    if (int32_t c = CompareWithin(a.level, b.level, kLengthTolerance))
        return c;
    if (!Masked(mask, &API_ObjectType::xRatio))
        if (int32_t c = CompareWithin(a.xRatio, b.xRatio, kLengthTolerance))
            return c;
    if (!Masked(mask, &API_ObjectType::yRatio))
        if (int32_t c = CompareWithin(a.yRatio, b.yRatio, kLengthTolerance))
            return c;
    if (int32_t c = SignOfText(first.GetElemId().compare(second.GetElemId())))
        return c;
    // The host's object record holds no further lengths between the sizes and the position.
    if (int32_t c = CompareWithin(a.pos.x, b.pos.x, kLengthTolerance))
        return c;
    return CompareWithin(a.pos.y, b.pos.y, kLengthTolerance);
}

int32_t ComparePieceObjects(IWoxPlankHandler& first, IWoxPlankHandler& second, const char* const* ignore,
                            const API_Element* mask)
{
    // 1.
    if (int32_t c = SignOfText(TypeNameOf(typeid(first)).compare(TypeNameOf(typeid(second)))))
        return c;
    const API_Elem_Head& a = first.Elem().header;
    const API_Elem_Head& b = second.Elem().header;
    // 5. Elements that are no library-part objects are not compared, only ordered: the
    // projection update takes 0 for "nothing to copy", which only the handler itself is.
    if (a.typeID != API_ObjectID || b.typeID != API_ObjectID) {
        // std::less gives a total order even for pointers to unrelated objects, which the plain <
        // operator does not promise.
        if (&first == &second)
            return 0;
        return std::less<const IWoxPlankHandler*>()(&first, &second) ? -1 : 1;
    }
    // 2.
    if (int32_t c = first.GetParams().CompareParams(second.GetParams(), ignore))
        return c;
    // 3.
    if (a.floorInd != b.floorInd)
        return a.floorInd - b.floorInd;
    if (a.layer != b.layer)
        return a.layer - b.layer;
    // 4.
    return ComparePieceObjectRecords(first, second, mask);
}
