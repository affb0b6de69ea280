/*
 * Answers the hip and valley rafter command by throwing a std::runtime_error.
 */
#include "ui/machining/McCommands.h"

#include <stdexcept>

void RunHipValleyRafter() { throw std::runtime_error("RunHipValleyRafter: not available yet"); }
