// Exported named constants of the math value types.
#include <bit>
#include <cstdint>
#include <limits>

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

constinit const Vector2 V_VECTOR2_0(0.0f, 0.0f), V_VECTOR2_1(1.0f, 1.0f), V_VECTOR2_X(1.0f, 0.0f),
    V_VECTOR2_Y(0.0f, 1.0f), V_VECTOR2_MIN(-c_fFloatMax, -c_fFloatMax), V_VECTOR2_MAX(c_fFloatMax, c_fFloatMax);

constinit const Vector3 V_VECTOR3_0(0.0f, 0.0f, 0.0f), V_VECTOR3_1(1.0f, 1.0f, 1.0f), V_VECTOR3_X(1.0f, 0.0f, 0.0f),
    V_VECTOR3_Y(0.0f, 1.0f, 0.0f), V_VECTOR3_Z(0.0f, 0.0f, 1.0f), V_VECTOR3_MIN(-c_fFloatMax),
    V_VECTOR3_MAX(c_fFloatMax);

constinit const Vector4 V_VECTOR4_0(0.0f, 0.0f, 0.0f, 0.0f), V_VECTOR4_1(1.0f, 1.0f, 1.0f, 1.0f),
    V_VECTOR4_X(1.0f, 0.0f, 0.0f, 0.0f), V_VECTOR4_Y(0.0f, 1.0f, 0.0f, 0.0f), V_VECTOR4_Z(0.0f, 0.0f, 1.0f, 0.0f),
    V_VECTOR4_W(0.0f, 0.0f, 0.0f, 1.0f), V_VECTOR4_MIN(-c_fFloatMax), V_VECTOR4_MAX(c_fFloatMax),
    V_VECTOR4_ZW(0.0f, 0.0f, 1.0f, 1.0f);

constinit const float F_INFINITY = std::numeric_limits<float>::infinity();
constinit const float F_MATH_NAN = std::bit_cast<float>(uint32_t{0xFFC00000u});

constinit const Quaternion Q_QUATERNION_IDENTITY(0.0f, 0.0f, 0.0f, 1.0f);

namespace {
constexpr float c_afIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float c_afZero[16] = {};
constexpr float c_afZReversal[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 1, 1};
}  // namespace

constinit const Matrix44 M_MATRIX_IDENTITY(c_afIdentity44), M_MATRIX_0(c_afZero), M_MATRIX_Z_REVERSAL(c_afZReversal);
constinit const Matrix34 M_MATRIX34_IDENTITY(c_afIdentity44), M_MATRIX34_0(c_afZero);
constinit const Matrix33 M_MATRIX33_IDENTITY(c_afIdentity44), M_MATRIX33_0(c_afZero);

}  // namespace Arvenne::Math
