#pragma once
// Element scripts against the simulated host: an elements document of the test's data
// folder with element types, scripts (elem/settings/scripts), option and corner definitions,
// and the one way the tests make the layer a script works on.

#include <memory>
#include <string>

#include "ElemLayerFixture.h"
#include "elements/ElemParent.h"

namespace woxtest {

class ElemScriptFixture : public ElemLayerFixture {
protected:
    void SetUp() override;

    // Writes the elements document: the layer types of ElemLayerFixture, a type ST with an
    // idstamp, then the given children of elem/settings/scripts, elem/options and
    // elem/corners.
    void WriteElemDoc(const std::string& scripts, const std::string& options = "",
                      const std::string& corners = "");

    // An element of type W1 placed and opened as scripts get their layer; its only layer.
    CWoxElem& ScriptLayer(const char* typeId = "W1");

    std::unique_ptr<CWoxElemParent> parent_;
};

}  // namespace woxtest
