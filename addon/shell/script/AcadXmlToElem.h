#pragma once
// vx::CAcadXmlToElem: applies a settings fragment that describes a host element (story,
// layer, element type, object parameters, element fields) to an element record and its
// parameters, or compares an existing element with it. ElemFieldByName is the table-driven
// engine of named element fields, shared with the scripts' '#' names.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ApiAttributes.h"
#include "ApiTypes.h"
#include "shell/XmlAccess.h"

namespace vx {

class CParamHandler;
class CAcadXmlToElem;

struct ElemFieldItem {
    enum Mode : int32_t { kRead = 0, kWrite = 1, kCompare = 2 };
    int32_t mode = kRead;
    const char* name = nullptr;
    CAcadXmlToElem* applier = nullptr;
    double number = 0.0;
    const char* text = nullptr;
    XmlNode node;
    double result = 0.0;
    char* buffer = nullptr;
    size_t bufferSize = 0;
    int32_t difference = 0;
};

class CAcadXmlToElem {
public:
    CAcadXmlToElem() = default;
    virtual ~CAcadXmlToElem() = default;

    virtual bool ExpandValue(const char* text, char* buffer, size_t size);
    virtual void ReportLayerError(GSErrCode err, const char* layerName);
    virtual double ConvertLength(const XmlNode& node, int32_t fieldId, double value);
    virtual bool ParseNumber(const char* text, double& value);
    virtual const char* GetString(int32_t kind, char* buffer, size_t size);

    void SetTarget(API_Element* element, CParamHandler* params);
    void SetCompareMode(bool compare) { compare_ = compare; }
    bool IsCompareMode() const { return compare_; }
    int32_t FirstDifference() const { return firstDifference_; }

    bool Apply(const XmlNode& node, bool strict);
    bool ApplyTag(const XmlNode& child, bool strict);
    bool ApplyPath(const XmlNode& node, const char* path, bool strict);

protected:
    void RecordMismatch(int32_t difference);
    // The value through ExpandValue into the buffer; a result that does not fit (size - 1
    // bytes) raises the "bad string" message instead of being cut.
    void ExpandFitting(const XmlNode& node, const char* value, char* buffer, size_t size);
    // The message of the kind with its arguments (kind 5 has two: library part, parameter).
    [[noreturn]] void ThrowKind(const XmlNode& node, int32_t kind, const char* argument,
                                const char* second = nullptr);
    // The parameter handler's error code and context.
    [[noreturn]] void ThrowHandlerError();

private:
    bool ApplyFloor(const XmlNode& child, const char* value);
    bool ApplyLayer(const XmlNode& child, const char* value);
    bool ApplyObjParam(const XmlNode& child, bool strict);

    API_Element* element_ = nullptr;
    CParamHandler* params_ = nullptr;
    bool compare_ = false;
    int32_t firstDifference_ = 0;
};

bool ApplyXmlPathToElem(const XmlNode& node, const char* path, API_Element* element, CParamHandler* params,
                        bool strict);
bool ApplyXmlToElem(const XmlNode& node, API_Element* element, CParamHandler* params, bool strict);

bool ElemFieldByName(API_Element& element, ElemFieldItem& item);
// The record bytes (offset, size) that writing the named field touches in an element of
// the type, for change masks; empty when the name is no element field of the type.
void ElemFieldSpans(API_ElemTypeID type, const char* name, std::vector<std::pair<size_t, size_t>>& spans);
// The default size of an object's library part along "a" (its A) or "b" (its B), of which
// the object record keeps its size as a ratio; the host's error when the part cannot be read.
GSErrCode GetObjectDefaultSize(const API_Element& object, bool alongA, double& size);
// Both default sizes (A and B) of the object's library part from one host call.
GSErrCode GetObjectDefaultSizes(const API_Element& object, double& a, double& b);
// Whether the element field of that name can hold the number: integer fields (attribute
// indexes, kinds, flags) take whole parts within their width, real fields finite numbers.
bool ElemFieldNumberFits(API_ElemTypeID type, const char* name, double value);
int16_t FindAttrIndex(API_AttrTypeID type, const char* text, CAcadXmlToElem* applier);
int16_t FindMaterialByRgb(const char* text);

}  // namespace vx
