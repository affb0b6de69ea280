#pragma once
// The listings page's stored choices: its record "TBLI" in the main configuration file and
// the chosen CNC script file in the preference record. Names are read bounded by their
// fields, so that a damaged record without terminators cannot run past them, and written
// cut to their fields with a terminator.

#include <cstddef>
#include <cstdint>
#include <string>

struct CWoxPrefsRecord;

// "TBLI", 72 bytes, byte for byte.
struct ListingToolSettings {
    uint8_t wholeModel = 0;   // 0: 1 when "Whole model" is chosen
    uint8_t reserved[7] = {};  // 1..7 zero
    char listing[32] = {};     // 8: the chosen listing's name
    char cncWriter[32] = {};   // 40: the chosen CNC writer's name

    static constexpr char kTag[4] = {'T', 'B', 'L', 'I'};
    static constexpr int32_t kSize = 72;

    // From stored bytes: at most 72 are taken, missing ones count as zeros.
    static ListingToolSettings FromBytes(const void* data, size_t size);

    std::string Listing() const { return Bounded(listing, sizeof listing); }
    std::string CncWriter() const { return Bounded(cncWriter, sizeof cncWriter); }
    void SetListing(const std::string& name) { Put(listing, sizeof listing, name); }
    void SetCncWriter(const std::string& name) { Put(cncWriter, sizeof cncWriter, name); }

    static std::string Bounded(const char* field, size_t size);
    static void Put(char* field, size_t size, const std::string& text);
};
static_assert(sizeof(ListingToolSettings) == ListingToolSettings::kSize, "TBLI is 72 bytes");

// The CNC script file name of the preference record (byte 312), read within its field.
std::string GetCncScriptName(const CWoxPrefsRecord& prefs);
// Stores the name cut to 63 characters with its terminator, the rest of the field zeros.
void SetCncScriptName(CWoxPrefsRecord& prefs, const std::string& name);
