// Export of the main grid sampled along a straight line: title, the two end
// points (fractional), the number of samples, then one line per sample with
// its distance from the first point (angstrom) and the interpolated value.
#pragma once

#include <string>

class Crystal;

// Samples `count` points evenly from ends[0..2] to ends[3..5] (fractional
// coordinates). One sample lies at the first point; no sample is written
// for a count below 1. Returns 1 on success; 0 with a message when the file
// cannot be created or the phase has no grid.
[[nodiscard]] int exportLineProfile(const std::string &path, Crystal &phase, int count, float *ends);
