#pragma once
// The machining palette's tests: a fresh host with the data library, the add-on listening to
// the host's notifications as it does when loaded, and the project of
// tests/scenarios/fixtures/mc_palette.json (made by McPaletteFixture.ScenarioFixture).
//
// The project, in the order of its elements:
// 0 A, 1 B: a plank 4 long (0.1 wide, 0.2 high) along +x from the origin, split at x = 2 by a
//   square cut with "Maintain machinings in related planks" and the gap 0.01: A (to 1.995)
//   holds the main cut operation, B (from 2.005) the linked one. Each then holds a later
//   operation: a post stands on it (PA at x = 1, PB at x = 3), sunk 0.05 from z = 0.15 and
//   grooved 0.02 deep into its top by a groove that follows changes (A and B the linked groove
//   operations and the grooves, the posts the main ones).
// 2 PA, 3 PB: the posts, 0.1 x 0.1, up to z = 1.
// 4 C: a plank 3 long along +x at (0, 3) with three machinings made by hand: a groove on its
//   top from x 0.5 to 1.5 (text "Groove <A&B>", 0.02 deep, 0.03 wide), a drilling on its top at
//   x 1.8 (0.012 across) and a machining of the code 999, which has no type name.
// 5 D, 6 E, 7 F: plain planks 2 long along +x at (0, 5), (0, 7) and (0, 9).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiTypes.h"
#include "../UiTestSupport.h"

namespace mctest {

const std::string kFixture = WOX_SOURCE_DIR "/tests/scenarios/fixtures/mc_palette.json";

enum : size_t { kA, kB, kPA, kPB, kC, kD, kE, kF, kCount };

class McFixture : public uitest::UiFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the fixture project; its elements in order.
    std::vector<API_Guid> OpenFixture();
    // Makes the fixture project in the host.
    void MakeFixture();
    // Selects the elements in the host as the user does; the add-on hears of it.
    static void SelectOnly(const std::vector<API_Guid>& guids);
    // The machinings (code and par1..par15) and the operation types of a piece as stored.
    static std::vector<std::vector<double>> Machinings(const API_Guid& g);
    static std::vector<int32_t> Operations(const API_Guid& g);
    static std::vector<std::string> MachiningTexts(const API_Guid& g);

    int32_t part_ = 0;
};

}  // namespace mctest
