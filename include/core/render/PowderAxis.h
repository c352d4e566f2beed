// Axis arithmetic of the powder-pattern drawing.
#pragma once

namespace powderaxis {

// Left margin of the plot: room for the widest intensity label when the
// intensity scale exceeds 999 (digitWidth: the width of "8" at size 11),
// else 80.
int LeftMargin(double intensityScale, int digitWidth);
// The tick step for a range: for p = pLow .. pHigh (skipping powers that
// would give more than 100 steps) the first of 1, 2, 2.5, 5, 10 times 10^p
// that gives fewer than `fewerThan` steps; past the table 10^pHigh, raised
// by powers of ten while it would give more than 1000 steps.
double TickStep(double range, int pLow, int pHigh, double fewerThan);

}  // namespace powderaxis
