#include "elements/ElemMarkings.h"

#include <stdexcept>

void DoLayerMarkings(CWoxElem& /*layer*/, const XmlNode& /*markings*/)
{
    throw std::runtime_error("DoLayerMarkings: not available yet");
}
