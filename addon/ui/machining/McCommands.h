#pragma once
// The modal commands of the machining palette that the plank palette's add and edit page
// offers in its machining tools menu.

// The ending shapes of rafters (ui/machining/EndingShapes.cpp).
void RunEndingShapes();
// The hip and valley rafter. Not built yet: throws std::runtime_error naming itself.
void RunHipValleyRafter();
