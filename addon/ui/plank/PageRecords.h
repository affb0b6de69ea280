#pragma once
// What the joint pages of the plank palette share about the records they keep and fill:
// reading a page's stored record from the main configuration file, and the reference point
// of a joint, which is the user origin of the moment.

#include <cstdint>

struct CWoxJointSettings;

// Copies the page's stored block of the tag over the record, at most size bytes: a shorter
// block fills only its own length and the rest keeps what the record held. A block of
// another version, or shorter than minSize bytes, is not one this page wrote: false, and the
// record stays as it was.
bool ReadPageRecord(const char tag[4], void* record, int32_t size, int32_t minSize = 1);

// The joint's reference point from the host: the user origin of the current database. A
// joint made from a point the host did not give could keep the wrong end, so a host that
// cannot tell it is an error naming the caller, and the record is left as it was.
void SetJointReferencePointX(CWoxJointSettings& joint, const char* caller);
