#pragma once
// The modal commands of the machining palette that the plank palette's add and edit page
// offers in its machining tools menu (ui/machining/EndingShapes.cpp and HipValleyRafter.cpp).

void RunEndingShapes();
void RunHipValleyRafter();
