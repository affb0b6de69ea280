#pragma once
// The projection updater of a drawing update: the places of the drawings on a story, found
// free for a new drawing and recorded as used.
//
// Element drawings are not built yet: an updater is only handed on by the element
// generation; each of its operations raises std::runtime_error naming itself.

#include <cstdint>

#include "ApiTypes.h"

class CWoxProjHandler {
public:
    // Collects the drawings placed on the story from the library-part objects of the project.
    void CollectStory(int16_t story);
    // A free place on the story for a drawing of the box's size; the box moved there. True
    // when the place differs from the box's own.
    bool FindPlace(API_Box& box);
    // The box counts as taken by a drawing.
    void MarkUsed(const API_Box& box);
};
