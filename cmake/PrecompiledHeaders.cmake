# Precompiled headers (WOX_PCH): the standard library, the host's API and the add-on's widest
# headers are parsed once for a target instead of once for each of its unity batches, where
# their parse is most of a test file's compile time. Only the targets with many batches take
# them; a target of one or two batches would pay for the header's compile as much as it saves.
# Off without WOX_UNITY by default: a developer build compiles each file with its own includes
# only, so that a missing include still shows there.

set(WOX_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <limits> <map> <memory> <set> <stdexcept> <string> <unordered_map> <utility> <vector>)

# The host's application library: its own widest header over the API records.
set(WOX_PCH_HOST ${WOX_PCH_STD} [["HostApp.h"]] [["HostOpsImpl.h"]])

# The add-on: its settings, the host API forwarding and the piece and plank classes most
# of its files stand on.
set(WOX_PCH_ADDON ${WOX_PCH_STD} [["shell/WoxSettings.h"]] [["shell/ApiForward.h"]] [["shell/Messages.h"]]
    [["shell/TextUtils.h"]] [["pieces/PlankHandler.h"]] [["pieces/OpEnv.h"]] [["pieces/body/PlankBody.h"]])

# The test programs: GoogleTest and the fixtures over the host and the add-on.
set(WOX_PCH_TESTS ${WOX_PCH_STD} <gtest/gtest.h> <gmock/gmock.h> [["HostApp.h"]] [["HostFixture.h"]]
    [["shell/WoxSettings.h"]] [["pieces/OpEnv.h"]] [["pieces/PlankHandler.h"]] [["PieceTestSupport.h"]])

# wox_precompile_headers(target list): target compiles the headers of list (a variable's name)
# once, before its own sources.
function(wox_precompile_headers target list)
  if(WOX_PCH)
    target_precompile_headers(${target} PRIVATE ${${list}})
  endif()
endfunction()

# wox_reuse_precompiled_headers(target from): target, compiled with the same options as from,
# uses from's precompiled headers rather than compiling its own.
function(wox_reuse_precompiled_headers target from)
  if(WOX_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
