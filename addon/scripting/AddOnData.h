#pragma once
// Start-up and shutdown of the add-on's global data: the main configuration file, the
// preference record, the notification listener and the main settings document.

// Reads the configuration file into the preference store and copies block "WXS1" into the
// preference record. A damaged file is copied to "<name>.bad" (replacing an older one)
// before anything can overwrite it; the log says so at the end of initialisation.
void LoadPrefsFile(const char* path);
void InitAddOnData(const char* path);
void FreeAddOnData();

// Writes the note about a damaged configuration file to the log, once.
void LogConfigFileDamage();
// False when a damaged configuration file could not be kept aside: writing the file would
// then destroy the only copy of its records.
bool ConfigFileMayBeWritten();
