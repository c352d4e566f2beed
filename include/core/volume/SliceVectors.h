// The two vectors that span a plane (h k l) in the slices spanned by
// vectors and in the projections along [h k l]: the test a pair must pass,
// and a pair that passes it for any indices, to propose where the user has
// given none that fits.
#pragma once

// Why a pair of vectors (cell components) does not span the plane (h k l):
// a vector whose component along [hkl], u h + v k + w l, exceeds 1e-5 in
// size does not lie in the plane (V1 is tested first); two vectors whose
// cross product is shorter than 1e-6 are parallel.
enum class SpanFault { kNone, kV1NotInPlane, kV2NotInPlane, kParallel };
SpanFault CheckSpanningVectors(const double *hkl, const double *v1, const double *v2);

// Two vectors of the plane (h k l) that pass CheckSpanningVectors, also
// once they are rounded to float, with v1 x v2 pointing to the side of
// [hkl] and the first non-zero component of v1 positive. Whole indices up
// to 1000000 in size (or indices that a factor up to 64 makes whole, such as
// 0.5 or 1.25) give a reduced basis of the plane's lattice vectors, the
// smallest cell of the plane: (1 0 0) and (0 1 0) for (0 0 1), (1 -1 0)
// and (0 1 -1) for (1 1 1). Other indices give two directions with
// components of at most 1 in size (they pass the test after rounding to
// float for indices up to about 150 in size). False, with nothing written,
// when h, k and l are all 0 or one is not a finite number.
bool ProposeSpanningVectors(const double *hkl, double *v1, double *v2);
