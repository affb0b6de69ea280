#include "ui/base/RendererExport.h"

#include <stdexcept>

void ExportToRenderer() { throw std::runtime_error("ExportToRenderer: the export to the renderer is not available yet"); }
