#pragma once
// Host utilities: making a layer usable, the file and folder dialogs, the current database
// and window, modifier keys, opening files with their programs, rubber rectangles and the
// release of host records.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ApiAttributes.h"
#include "ApiNotify.h"
#include "ApiStories.h"

// Permissions of EnsureLayer.
constexpr int32_t kLayerMayShow = 0x1;
constexpr int32_t kLayerMayUnlock = 0x2;
constexpr int32_t kLayerMustNotCreate = 0x4;

// Text index of a layer string list, with the layer's name put in for its one %s (the name
// is never read as a format).
std::string LayerText(int32_t textBase, int32_t index, const char* name = nullptr);

// Makes the layer of the name (or, without a name, of the index) visible and unlocked,
// creating a missing one, as the permissions allow. With ask, the user is told and asked
// (texts 1 to 5 of the string list textBase); otherwise refusals go to err. The layer's
// index comes back through index. True when the layer can be used.
bool EnsureLayer(int16_t& index, const char* name, int32_t textBase, bool ask, GSErrCode* err, int32_t permissions);

// The open or save dialog. filter: description and pattern texts separated by '|' (or
// already NUL-separated), ending with a double NUL. path: in the initial file, out the
// chosen one. True when the user chose a file.
bool BrowseFile(bool save, char* path, size_t size, const char* title, const char* filter, const char* defExt);
// The folder browser; the chosen folder's path goes to path. True when one was chosen.
bool BrowseFolder(char* path, size_t size, const char* title);

// The current window type (APIWind_...); 0 when the host does not answer.
int32_t GetCurrentWindowType();
// The current database type (APIWind_...): it may differ from the window's while the add-on
// reads another database; 0 when the host does not answer.
int32_t CurrentDatabaseType();
// Makes the database of the type (and, when given, the GUID) current; nothing when it is.
GSErrCode ChangeDatabase(int32_t type, const API_Guid* guid);
// Stores the current database in the record (zeroed when the query fails); with the flag
// the floor plan is made current.
API_DatabaseInfo& SaveDatabase(API_DatabaseInfo& record, bool switchToPlan);
// Makes the stored database current again; nothing when none was stored or it is current.
GSErrCode RestoreDatabase(const API_DatabaseInfo& record);
// RestoreDatabase, then the record is cleared: the end of a save/restore scope.
void RestoreDatabaseAndClear(API_DatabaseInfo& record);

// Saves the current database, switches to the floor plan, and restores it on every exit.
class CFloorPlanScope {
public:
    CFloorPlanScope() { SaveDatabase(saved_, true); }
    ~CFloorPlanScope() { RestoreDatabaseAndClear(saved_); }
    CFloorPlanScope(const CFloorPlanScope&) = delete;
    CFloorPlanScope& operator=(const CFloorPlanScope&) = delete;

private:
    API_DatabaseInfo saved_;
};

// 0 Shift, 1 Alt, 2 Ctrl: whether the key is held now; false for any other number.
bool IsModifierKeyDown(int32_t key);
// Opens the file or address with its program; true when the shell reports success.
bool ShellOpen(const char* fileOrUrl);
// The rectangle's four edges as rubber lines of the host's interactive input, from
// (xMin, yMin) along x first.
void DrawRubberRect(const API_Box& rect);

// Frees a host memory handle and sets it to null; nothing for null.
void DisposeHandle(GSHandle& handle);
// Frees the story list of the record and sets it to null.
void DisposeStoryInfo(API_StoryInfo& info);
// Release an attribute record (and its definitions) and zero them.
void DisposeAttributeGuard(API_Attribute& attribute);
void DisposeAttrWithDefs(API_Attribute& attribute, API_AttributeDef& defs);
