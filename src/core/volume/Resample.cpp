/*
 * Changes how finely a periodic grid is sampled. The grid is taken to be a base grid refined
 * `from` times per axis; only the base points are read back, and a new grid with `to` steps per
 * base interval is interpolated between them. Change_Resolution checks the stored grid and the
 * target size, then passes the data and any texture through change_resolution, which works axis by
 * axis with cubic_interpolate, and finally stores the new interval counts and resolution.
 */
#include "core/volume/Resample.h"

#include <cstddef>

#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/volume/GridReaders.h"

namespace {

// Stored size of a grid of n intervals per axis; 0 when a count is below 1
// or the grid would exceed kMaxGridValues.
unsigned long StoredSize(const long long *n) {
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    // Bounding each count before the multiplication, and the product after it, keeps the running
    // size small. The extra 1 per axis is the stored end point that repeats point 0.
    if (n[k] < 1 || n[k] >= (1 << 24)) return 0;
    size *= (unsigned long)n[k] + 1;
    if (size > kMaxGridValues) return 0;
  }
  return size;
}

}  // namespace

// Catmull-Rom cubic between p1 (t = 0) and p2 (t = 1), with p0 and p3 shaping the slopes. A result
// outside the range of p1 and p2 is replaced by the linear value, so no new extremes appear: 0,
// 10, 11, 0 at t = 0.5 gives 11.8125, s = -0.8125, hence 10.5.
float cubic_interpolate(float p0, float p1, float p2, float p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  const float q = 0.5f * ((-t3 + 2.0f * t2 - t) * p0 + (3.0f * t3 - 5.0f * t2 + 2.0f) * p1 +
                          (-3.0f * t3 + 4.0f * t2 + t) * p2 + (t3 - t2) * p3);
  const float linear = p1 * (1.0f - t) + p2 * t;
  // Where q lies relative to p2 and p1: 0 at p2, 1 at p1. Equal neighbours
  // keep q only when it equals them too.
  if (p1 == p2) return q == p2 ? q : linear;
  const float s = (q - p2) / (p1 - p2);
  if (s > 1.000001f || s < 0.0f) return linear;
  return q;
}

// Returns 0 with values untouched on bad arguments or a size mismatch, 1 after replacing them.
// Base 20 with from 2 and to 3 turns 40 intervals into 60.
int change_resolution(std::vector<float> &values, int *base, int from, int to,
                      GridInterpolation interpolate) {
  if (from < 1 || to < 1 || !base || !interpolate) return 0;
  const long long b[3] = {base[0], base[1], base[2]};
  const long long oldN[3] = {b[0] * from, b[1] * from, b[2] * from};
  const long long N[3] = {b[0] * to, b[1] * to, b[2] * to};
  const unsigned long oldSize = StoredSize(oldN), newSize = StoredSize(N);
  if (oldSize == 0 || newSize == 0 || values.size() != oldSize) return 0;

  const long long f = from, r = to;
  auto oldAt = [&](long long x, long long y, long long z) {
    return values[VolData::IndexIn(oldN, f * x, f * y, f * z)];
  };
  std::vector<float> out(newSize, 0.0f);
  auto at = [&](long long x, long long y, long long z) -> float & {
    return out[VolData::IndexIn(N, x, y, z)];
  };
  const float step = 1.0f / (float)r;

  // Along c, on the columns through the base points.
  for (long long x = 0; x <= b[0]; x++)
    for (long long y = 0; y <= b[1]; y++) {
      for (long long k = 0; k < b[2]; k++) {
        // Outer neighbours wrap modulo b, not b + 1, because point b is the image of point 0: k =
        // 0 takes b - 1 as its predecessor.
        const float p0 = oldAt(x, y, (k - 1 + b[2]) % b[2]), p1 = oldAt(x, y, k),
                    p2 = oldAt(x, y, k + 1), p3 = oldAt(x, y, (k + 2) % b[2]);
        at(r * x, r * y, r * k) = p1;
        for (long long m = 1; m < r; m++)
          at(r * x, r * y, r * k + m) = interpolate(p0, p1, p2, p3, (float)m * step);
      }
      at(r * x, r * y, N[2]) = oldAt(x, y, b[2]);
    }
  // Along b, in the planes x = r * (base x), from the new values.
  for (long long x = 0; x <= b[0]; x++)
    for (long long z = 0; z <= N[2]; z++)
      for (long long Y = 0; Y < N[1]; Y += r) {
        // Rows at multiples of r were filled by the pass along c, including the end row N[1], so
        // the passes cannot be reordered.
        const float q0 = at(r * x, (Y - r + N[1]) % N[1], z), q1 = at(r * x, Y, z),
                    q2 = at(r * x, Y + r, z), q3 = at(r * x, (Y + 2 * r) % N[1], z);
        for (long long m = 1; m < r; m++)
          at(r * x, Y + m, z) = interpolate(q0, q1, q2, q3, (float)m * step);
      }
  // Along a, everywhere.
  for (long long z = 0; z <= N[2]; z++)
    for (long long y = 0; y <= N[1]; y++)
      for (long long X = 0; X < N[0]; X += r) {
        const float s0 = at((X - r + N[0]) % N[0], y, z), s1 = at(X, y, z), s2 = at(X + r, y, z),
                    s3 = at((X + 2 * r) % N[0], y, z);
        for (long long m = 1; m < r; m++)
          at(X + m, y, z) = interpolate(s0, s1, s2, s3, (float)m * step);
      }
  values.swap(out);
  return 1;
}

int Change_Resolution(Crystal &phase, int from, int to, int) {
  if (from == to) return 0;
  if (from < 1 || to < 1) {
    IO::PrintError("The grid resolution divisor must be at least 1 (asked: %d to %d).\n", from,
                   to);
    return 0;
  }
  VolData *vol = phase.volData_.get();
  if (vol && vol->HasData()) {
    int base[3];
    long long refined[3];
    for (int k = 0; k < 3; k++) {
      base[k] = vol->n_[k] / from;
      refined[k] = (long long)base[k] * to;
      if (base[k] < 1 || vol->n_[k] % from != 0) {
        IO::PrintError("The grid of %d x %d x %d intervals cannot have been refined %d times.\n",
                       vol->n_[0], vol->n_[1], vol->n_[2], from);
        return 0;
      }
    }
    // Both arrays are checked before either is resampled, so a bad texture cannot leave the data
    // alone at the new size.
    if (vol->data_.size() != vol->ExpectedSize() ||
        (vol->HasTexture() && vol->texture_.size() != vol->data_.size())) {
      IO::PrintError("The grid does not hold the values of its size; it is not resampled.\n");
      return 0;
    }
    if (StoredSize(refined) == 0) {
      IO::PrintError("A grid of %lld x %lld x %lld intervals would be too large (more than %lu "
                     "values); the resolution is not changed.\n",
                     refined[0], refined[1], refined[2], kMaxGridValues);
      return 0;
    }
    change_resolution(vol->data_, base, from, to, cubic_interpolate);
    if (vol->HasTexture()) change_resolution(vol->texture_, base, from, to, cubic_interpolate);
    for (int k = 0; k < 3; k++) vol->n_[k] = to * base[k];
  }
  // Without grid data only this setting changes.
  phase.densityResolution_ = to;
  return 1;
}
