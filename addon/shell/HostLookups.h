#pragma once
// Small lookups of the host shared by many tools: resource strings, the add-on's own folder
// and the host's special folders, file times, wildcard matching, and a few vector, box and
// sorting helpers. Element index and GUID conversions are in shell/host/ElemGuidIndex.h,
// wildcard matching without case in shell/host/HostLookups.h, the folder lister
// (FolderFileList) in shell/FileUtils.h.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The string at a 1-based index of a string list of the add-on's resources, cut to the
// buffer; null with an empty buffer when the string does not exist.
char* GetIndString(char* buffer, size_t bufferLength, int32_t listId, int32_t index);
// The string used as a printf format; "string #%d/%d not found" with the list and index when
// it does not exist. The format is cut to 1023 characters, the result to the buffer.
char* FormatIndString(char* buffer, size_t bufferLength, int32_t listId, int32_t index, ...);

// The add-on module's own file as a Windows-form path; without the file name, the folder
// with its trailing backslash (empty when there is none). Empty when the host cannot tell.
char* GetAddOnPath(char* buffer, size_t bufferLength, bool withFileName);

// The host file system's special folder as a Windows-form path, with a backslash appended
// when it lacks one and there is room. 0, or the host's error with the buffer empty.
int32_t GetSpecialFolder(int32_t folderId, char* buffer, size_t bufferLength);

// The file's modification time as the host reports it; 0 when it cannot be read.
int64_t GetFileModTime(const char* path);

// Zeroes the host's selection information record.
template <class SelectionInfo>
void ClearSelectionInfo(SelectionInfo& info)
{
    static_assert(std::is_trivially_copyable<SelectionInfo>::value, "a plain host record");
    std::memset(&info, 0, sizeof info);
}

// The index of the first attribute of the host's attribute kind 12 whose first value after
// the attribute header is set; 0 when none.
int16_t FirstSetAttributeOfKind12();

// 1 when the vectors (x, y, z) are the same within the tolerance (sum of the coordinate
// differences), -1 when they are opposite, else 0.
template <class V>
int32_t IsSameOrOpposite(const V& a, const V& b, double tolerance)
{
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < tolerance)
        return 1;
    if (std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) < tolerance)
        return -1;
    return 0;
}

// point += factor * vector.
template <class P, class V>
void AddScaled(P& point, const V& vector, double factor)
{
    point.x += factor * vector.x;
    point.y += factor * vector.y;
    point.z += factor * vector.z;
}

// Extends a 2D box {xMin, yMin, xMax, yMax} so that it covers the other.
template <class B>
void BoxUnion(B& box, const B& other)
{
    if (other.xMin < box.xMin)
        box.xMin = other.xMin;
    if (other.yMin < box.yMin)
        box.yMin = other.yMin;
    if (other.xMax > box.xMax)
        box.xMax = other.xMax;
    if (other.yMax > box.yMax)
        box.yMax = other.yMax;
}

// Sort order of tagged points: x, then y (each beyond 1e-5), then the integer tag.
template <class P>
bool ByXThenY(const P& a, const P& b)
{
    double d = a.x - b.x;
    if (d < -1e-5)
        return true;
    if (d > 1e-5)
        return false;
    d = a.y - b.y;
    if (d < -1e-5)
        return true;
    if (d > 1e-5)
        return false;
    return a.tag < b.tag;
}
