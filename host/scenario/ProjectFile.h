#pragma once
// Project files of the simulated host: the model as JSON (format in docs/project-files.md).

#include <string>

namespace hostapp {

// The current model as project-file text: keys in schema order, numbers in the shortest
// form that reads back exactly, binary data as hex.
std::string ProjectToJson();

// Replaces the current model by the project in the text. On failure the model is left as
// it was and *error names the field at fault ("elements[2].geometry.points[1]: ...").
bool ProjectFromJson(const std::string& text, std::string& error);

// Real paths. Saving writes a temporary file next to the target and renames it into place.
bool SaveProjectFile(const std::string& path, std::string& error);
bool OpenProjectFile(const std::string& path, std::string& error);

}  // namespace hostapp
