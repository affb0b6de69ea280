#pragma once
// What the pages of the plank palette keep: reading a page's stored record from the main
// configuration file, the records' own reading and writing ("TBAD", "TBBA", "TBGR", "TBCO",
// "TBAE", "TBJE"), the convert page's back-link on a converted element ("WXCO"), and the
// reference point of a joint, which is the user origin of the moment.
//
// A stored real (float64) that is not finite is none a page can show or a command can work
// with: reading a record gives such a field its default instead.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "ApiTypes.h"

struct CWoxJointSettings;
class DataBlockStore;

// Every float64 of the record at the byte offsets that is not finite takes its value in
// `defaults` (a record of the same layout).
void KeepFiniteReals(void* record, const void* defaults, std::initializer_list<size_t> reals);

// Copies the page's stored block of the tag over the record, at most size bytes: a shorter
// block fills only its own length and the rest keeps what the record held. A block of
// another version, or shorter than minSize bytes, is not one this page wrote: false, and the
// record stays as it was. The reals (float64 fields at these offsets) that the block leaves
// not finite keep what the record held before.
bool ReadPageRecord(const char tag[4], void* record, int32_t size, int32_t minSize = 1,
                    std::initializer_list<size_t> reals = {});

// The join-ends page's gap ("TBJE", one float64, version 0): false, the gap as it was, when
// none of at least 8 bytes and of version 0 is stored or the stored gap is not finite.
bool ReadJoinEndGap(double& gap);
void WriteJoinEndGap(double gap);

// The back-link a converted element keeps to the plank made from it ("WXCO", 32 bytes: the
// plank's GUID, then zeros, version 0). False, the GUID null, when the store holds none of
// version 0 long enough for a GUID.
bool ReadConvertLink(const DataBlockStore& store, API_Guid& plank);
void WriteConvertLink(DataBlockStore& store, const API_Guid& plank);

// The joint's reference point from the host: the user origin of the current database. A
// joint made from a point the host did not give could keep the wrong end, so a host that
// cannot tell it is an error naming the caller, and the record is left as it was.
void SetJointReferencePointX(CWoxJointSettings& joint, const char* caller);
