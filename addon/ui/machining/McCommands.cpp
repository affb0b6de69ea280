#include "ui/machining/McCommands.h"

#include <stdexcept>

void RunEndingShapes() { throw std::runtime_error("RunEndingShapes: not available yet"); }

void RunHipValleyRafter() { throw std::runtime_error("RunHipValleyRafter: not available yet"); }
