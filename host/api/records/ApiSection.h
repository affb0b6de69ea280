#pragma once
// Element of a section window: the picture of a model element. Included by ApiTypes.h.

struct API_SectElemType {
    API_Elem_Head head;
    API_ElemTypeID parentID;  // type of the element it shows
    int32_t filler1;
    API_Guid parentGuid;      // the element it shows (in the floor plan)
    int32_t filler2[8];
};
