/*
 * Looks up the preset node and applies it to the element and parameters; without a node both stay
 * unchanged.
 */
#include "drawings/ProjBaseSettings.h"

#include "shell/WoxSettings.h"
#include "shell/script/AcadXmlToElem.h"

void ApplyProjBaseSettings(API_Element* element, vx::CParamHandler* params)
{
    const XmlNode node = XmlFindPath(WoxSettings().BlocksXml().Tree(), "settings/misc/projections/projbase");
    if (!node.IsEmpty())
        vx::ApplyXmlToElem(node, element, params, false);
}
