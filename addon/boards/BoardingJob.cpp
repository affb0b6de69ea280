#include "boards/BoardingJob.h"

#include <stdexcept>

#include "elements/Elem.h"

CWoxBoardingJob::CWoxBoardingJob(CWoxElem& layer)
{
    for (const CWoxElemRef& r : layer.Refs().Refs().Refs())
        if (r.kind == kRefLayerBoard)
            throw std::runtime_error("CWoxBoardingJob: boards of element layers are not available");
}

void CWoxBoardingJob::Run(const XmlNode&, int32_t, CWoxElem&, CWoxElem*)
{
    throw std::runtime_error("CWoxBoardingJob::Run: boards of element layers are not available");
}
