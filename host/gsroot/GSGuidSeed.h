#pragma once
// The host's GUID sequence starts again from its seed, as in a freshly started host: the
// tests start each case on a fresh host in one process.

namespace GS {

void RestartGuidSequence();

}  // namespace GS
