#pragma once
// The module's process-wide state back to what a freshly loaded module holds. A host maps
// the module anew for each start, so the module itself never needs this; the tests link it
// into one process and start it case after case, where a case must not meet what the one
// before it left. Each part is defined beside its state.

// Everything below, the element types to be loaded again, no element model cached, the
// flags of the module's start and unload, the machining clipboard, the multiply command's
// settings and the XML options as loaded.
void ResetModuleState();

// The log window may open again after an unload step closed it for good.
void ResetMessagesState();
// No damage of the configuration file noted.
void ResetAddOnDataState();
// The host notifications not installed, nobody listening, no selection seen.
void ResetElemNotifyState();
// The settings object made anew (its destructor and constructor).
void ResetSettingsState();
// The library parts' GUID map to be built again at its next use.
void ResetLibPartGuidMapState();
