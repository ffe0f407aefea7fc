#pragma once
// Matrix helpers beyond the Direct3D utility layer: inverses of rigid
// transforms, which only need a transpose.
#include "core/math_types.h"

namespace core {

Matrix identityMatrix();

// Row vector times matrix: p' = (p, 1) M, without the divide by w.
Vector3 transformPoint(const Vector3& p, const Matrix& m);

// m = rotation times one uniform scale, plus translation. The 3x3 part
// becomes its transpose over the squared scale (read from the first row),
// the translation -(t R'); the fourth column is copied from m.
Matrix& invertScaledRigidMatrix(Matrix& out, const Matrix& m);

// m = rotation plus translation, inverted in place; the fourth column stays.
Matrix& invertRigidMatrixInPlace(Matrix& m);

}  // namespace core
