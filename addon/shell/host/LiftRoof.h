#pragma once
// Roofs above walls that receive new layers are lifted by the added thickness for the time
// of a command and put back at its end.

#include <cstdint>
#include <map>
#include <vector>

#include "ApiTypes.h"

namespace vx {

class CAcadLiftRoofHandler {
public:
    CAcadLiftRoofHandler() = default;
    virtual ~CAcadLiftRoofHandler() = default;
    CAcadLiftRoofHandler(const CAcadLiftRoofHandler&) = delete;
    CAcadLiftRoofHandler& operator=(const CAcadLiftRoofHandler&) = delete;

    // The base shows only the first error of the handler's life.
    virtual int32_t ReportError(int32_t errCode, const char* text);
    virtual bool AcceptRoof(const API_Element&) { return true; }

    // Raises every roof (with elements: the roofs linked to any of them) so that its plane
    // moves by height at right angles to it. A write error names the roof in failing and
    // is returned at once; roofs lifted before stay lifted and remembered.
    int32_t LiftRoofs(double height, API_Guid* failing, const std::vector<API_Guid>* elements = nullptr);
    // Writes the remembered records back; they stay remembered.
    void RestoreLevels();

    double LiftHeight() const { return height_; }
    size_t LiftedCount() const { return lifted_.size(); }

private:
    struct Lifted {
        API_Element mask;
        API_Element before;
    };
    double height_ = 0.0;
    std::map<API_Guid, Lifted> lifted_;
    bool errorReported_ = false;
};

// Receives the planes of a multi-plane roof and notes a slope that differs from the main one.
class CAcadLiftRoofHandlerDecomp : public API_ElementDecomposerInterface {
public:
    explicit CAcadLiftRoofHandlerDecomp(double mainAngle) : mainAngle_(mainAngle) {}
    GSErrCode GeneratePartElement(const API_Guid& guid, const API_Element& part) override;
    bool Differs() const { return differs_; }

private:
    double mainAngle_;
    bool differs_ = false;
};

}  // namespace vx
