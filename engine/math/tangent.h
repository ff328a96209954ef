// Automatic tangents of curve keys.
#pragma once

namespace Arvenne::Math {

// Tangent (value per time) at key 1 between its neighbours 0 and 2: the chord
// slope, bent toward the steeper side when key 1 lies in the lower or upper
// third of the value range, and never steeper than the chord where that would
// overshoot. Turning points and plateaus give 0.
float CalculateClampedTangent(float fValue0, float fTime0, float fValue1, float fTime1, float fValue2,
                              float fTime2);

}  // namespace Arvenne::Math
