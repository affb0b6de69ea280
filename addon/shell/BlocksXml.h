#pragma once
// The main settings document "WoxbuilderBlocks.xml" with its materials and observer script.

#include <string>

class CWoxBlocksXml {
public:
    // Loads the document (from the data folder when no path is given). The settings
    // documents are not read yet: the document stays empty, with no file.
    bool Load(bool reportErrors, const char* path);
    void Free();
    // The path of the loaded file; empty when none is loaded.
    const std::string& FilePath() const { return path_; }
    void ClearPath() { path_.clear(); }

private:
    std::string path_;
};
