#pragma once
// The projection updater of a drawing update: the places of the drawings on a story, found
// free for a new drawing and recorded as used.
//
// Element drawings are not built yet: an updater is only handed on by the element
// generation; each of its operations raises std::runtime_error naming itself.

#include <cstdint>

#include "ApiTypes.h"

namespace vx {
class CElemListHolder;
}

class CWoxProjHandler {
public:
    // Collects the drawings placed on the story from the listed library-part objects (with
    // visibleOnly those on visible layers only). Nothing to collect while none of them
    // belongs to an element drawing (a reference 4001 or 4002); element drawings are not
    // built yet, so otherwise std::runtime_error naming itself.
    void CollectFloor(int16_t story, const vx::CElemListHolder& objects, bool visibleOnly);
    // Collects the drawings placed on the story from the library-part objects of the project.
    void CollectStory(int16_t story);
    // A free place on the story for a drawing of the box's size; the box moved there. True
    // when the place differs from the box's own.
    bool FindPlace(API_Box& box);
    // The box counts as taken by a drawing.
    void MarkUsed(const API_Box& box);
};
