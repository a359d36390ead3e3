#pragma once

namespace vbButtonCore {

// The one rule for ovals, shared by the oval face and the oval window shape so that the face's rim
// lines up with the window's edge: a pixel belongs to the ellipse inscribed in (x, y, x + w, y + h)
// when its centre lies inside or on that ellipse. Exact integer arithmetic, so the set is symmetric.
bool InsideEllipse(int px, int py, int x, int y, int w, int h);

} // namespace vbButtonCore
