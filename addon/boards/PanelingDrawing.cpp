#include "boards/PanelingDrawing.h"

#include <stdexcept>

#include "shell/host/ElemList.h"

bool PanelingFromDrawing(XmlNode&, const vx::CElemListHolder&)
{
    throw std::runtime_error("PanelingFromDrawing: not built yet");
}
