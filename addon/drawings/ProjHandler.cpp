/*
 * Raises std::runtime_error from each operation, with the operation's name in the text; no
 * argument is read or changed, so a box keeps its place.
 */
#include "drawings/ProjHandler.h"

#include <stdexcept>

void CWoxProjHandler::CollectStory(int16_t)
{
    throw std::runtime_error("CWoxProjHandler::CollectStory: element drawings are not built yet");
}

bool CWoxProjHandler::FindPlace(API_Box&)
{
    throw std::runtime_error("CWoxProjHandler::FindPlace: element drawings are not built yet");
}

void CWoxProjHandler::MarkUsed(const API_Box&)
{
    throw std::runtime_error("CWoxProjHandler::MarkUsed: element drawings are not built yet");
}
