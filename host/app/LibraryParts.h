#pragma once
// The host's loaded library: library parts read from a folder of part files (the format is
// described in data/library/README.md). Indices are 1-based in load order (files sorted by
// name), as the host numbers its loaded parts.

#include <memory>
#include <string>
#include <vector>

#include "ApiMemo.h"
#include "ApiTypes.h"
#include "HostModel.h"

namespace hostapp {

struct LibraryPart {
    std::string name;
    API_Guid mainGuid = APINULLGuid;
    API_Guid revisionGuid = APINULLGuid;
    std::vector<API_Guid> ancestry;  // the subtypes it derives from, nearest first
    std::string type = "object";    // "object", "window" or "door"
    std::vector<LibParam> params;   // defaults
    bool placeable = true;          // false: a macro or a base part users do not place
};

// What the host works out once for a loaded part's default parameters and keeps while the
// library stays as it is.
struct PreparedPart {
    // For each parameter: no other parameter of the part has a name equal to its own without
    // regard to case.
    std::vector<bool> nameAlone;
    // The part's size (its plain numbers A and B, as ParamSizes finds them), 1 where it has
    // none or one not above zero: an object's A and B are kept as ratios to it.
    double sizeA = 1.0;
    double sizeB = 1.0;
    // The defaults as the records of a handed-out list, each array's record without its
    // handle, and each array's cells as its handle holds them (empty for a single value).
    std::vector<API_AddParType> records;
    std::vector<std::vector<char>> arrays;
};

class Library {
public:
    static Library& Get();

    // Replaces the loaded parts by the part files of a real folder. False with an error
    // naming the file and the field; the loaded parts are then unchanged.
    bool LoadFolder(const std::string& folder, std::string& error);
    // Parses one part file's text; false with an error naming the field.
    static bool ParsePart(const std::string& text, LibraryPart& part, std::string& error);

    void Clear()
    {
        parts_.clear();
        prepared_.clear();
    }
    void Add(const LibraryPart& part)
    {
        parts_.push_back(part);
        prepared_.clear();
    }
    int32_t Count() const { return int32_t(parts_.size()); }
    const LibraryPart* ByIndex(int32_t index) const;
    // The index of the first part with this main GUID (or name), 0 when none.
    int32_t IndexOf(const API_Guid& mainGuid) const;
    int32_t IndexOfName(const std::string& name) const;
    const std::vector<LibraryPart>& Parts() const { return parts_; }
    // The prepared form of a loaded part's defaults (index as ByIndex), made at its first use;
    // null when there is no such part.
    const PreparedPart* Prepared(int32_t index) const;

private:
    std::vector<LibraryPart> parts_;
    mutable std::vector<std::shared_ptr<const PreparedPart>> prepared_;  // by index - 1
};

// The first plain number (a single value, no text) named A and the first named B of a list;
// 1 for one it lacks: an object's size, and a part's.
void ParamSizes(const std::vector<LibParam>& params, double& a, double& b);

// The host's part type of a part (APILib_ObjectID, APILib_WindowID, APILib_DoorID).
int32_t LibPartType(const LibraryPart& part);

// The unique ID text of a part: "{MAIN}-{REVISION}".
std::string LibPartUnID(const API_Guid& mainGuid, const API_Guid& revisionGuid);

}  // namespace hostapp
