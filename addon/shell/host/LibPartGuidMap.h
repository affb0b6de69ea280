#pragma once
// The loaded library parts by main GUID: the first library index of each main GUID and
// its further indices (other revisions of the same part).

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ApiTypes.h"

class LibPartGuidMap {
public:
    // Empties the map and reads every loaded part again.
    void Build();
    bool HasIndex(int32_t libIndex, const API_Guid& mainGuid) const;
    // The first index (0 when the GUID is unknown); with a set, all indices are inserted.
    int32_t GetIndices(const API_Guid& mainGuid, std::set<int32_t>* indices) const;
    bool IsEmpty() const { return map_.empty(); }

private:
    struct Entry {
        int32_t first = 0;
        std::vector<int32_t> further;
    };
    std::map<API_Guid, Entry> map_;
};

// The global map, built on first use.
LibPartGuidMap& GetLibPartGuidMap();

// The main GUID of a unique ID text "{MAIN}-{REVISION}"; false when it has none.
bool MainGuidOfUnID(const char* unID, API_Guid& mainGuid);

struct API_LibPart;

// Finds a library part by name (host code page) or, for a text beginning with "{", by its
// unique ID text; a part found by name that users cannot place gives way to the first
// placeable part of that name. Index and record (when given) are zeroed first; the host's
// error, or APIERR_BADNAME when no placeable part has the name.
GSErrCode FindLibPart(const char* name, int32_t* index, API_LibPart* part, int32_t partType);
