// One-dimensional root (or |f| minimum) search: bracketing by multiplicative
// steps, then parabolic interpolation through three points with a
// golden-section step when the bracket holds no sign change.
#include <cmath>

#include "base/MatrixD.h"
#include "core/util/IO.h"

namespace {

// Enough for the bracketing and the interpolation to reach rounding level
// on any function that has a root or minimum to find; a function that is
// non-finite or monotonic everywhere would otherwise make the widening
// loops run forever.
constexpr int kMaxEvaluations = 500;

struct Evaluator {
  double (*f)(void *, double);
  void *data;
  double &x;
  int count;

  double operator()(double at) {
    x = at;  // every new position is stored before f sees it
    count++;
    return f(data, at);
  }
  bool Spent() const { return count >= kMaxEvaluations; }
};

bool Usable(double v) { return std::isfinite(v); }

}  // namespace

double LineSearch(double (*f)(void *, double), void *data, double &x, double tol,
                  double ratio) {
  Evaluator eval{f, data, x, 0};
  double x1 = x, f1 = eval(x1);
  if (std::fabs(f1) < tol) return x1;
  double x0 = x1 / ratio, x2 = x1 * ratio;
  double f0 = eval(x0);
  double f2 = eval(x2);
  x = x0;

  // Widen downwards while the lower end is the better one.
  while (!Usable(f1) || (std::fabs(f1) > std::fabs(f0) && f0 * f1 > 0)) {
    if (eval.Spent()) return x = x1;
    x2 = x1, f2 = f1;
    x1 = x0, f1 = f0;
    x0 = x0 / ratio;
    f0 = eval(x0);
  }
  // Widen upwards while the upper end is the better one and usable.
  x = x2;
  while (Usable(f2) && std::fabs(f1) > std::fabs(f2) && f1 * f2 > 0) {
    if (eval.Spent()) return x = x1;
    x0 = x1, f0 = f1;
    x1 = x2, f1 = f2;
    x2 = x2 * ratio;
    f2 = eval(x2);
  }
  // Pull the upper end back from a position where f is unusable.
  while (!Usable(f2) || (std::fabs(f1) > std::fabs(f2) && f1 * f2 > 0)) {
    if (eval.Spent()) return x = x1;
    double xt = x1 + (x2 - x1) / ratio;
    double ft = eval(xt);
    if (!Usable(ft)) {
      x2 = xt;
    } else if (std::fabs(tol * x2) > std::fabs(x2 - x1)) {
      if (std::fabs(f1) > std::fabs(f2)) x1 = x2;
      break;
    } else if (std::fabs(f1) > std::fabs(f2) && f1 * f2 > 0) {
      x0 = x1, f0 = f1;
      x1 = x2, f1 = f2;
      x2 = xt, f2 = ft;
    } else {
      x2 = xt, f2 = ft;
    }
  }

  // The same for the lower end, which the widening above leaves unusable
  // when f is invalid below the start (a logarithm, a square root): without
  // this the parabola would be fitted through a NaN.
  while (!Usable(f0)) {
    if (eval.Spent()) return x = x1;
    double xt = x1 + (x0 - x1) / ratio;
    double ft = eval(xt);
    if (!Usable(ft)) {
      x0 = xt;
    } else {
      x0 = xt, f0 = ft;
    }
  }

  MatrixDD A(3, 3), B(3, 1);
  SolverData sd;
  sd.CreateForGeTRS(A);
  const double g = 0.3819660112501051;  // golden section, (3 - sqrt 5) / 2
  for (;;) {
    if (std::fabs(f1) <= tol || std::fabs(f0 - f1) <= std::fabs(f0 * tol) ||
        std::fabs(f2 - f1) <= std::fabs(f2 * tol) || std::fabs(x2 - x1) <= std::fabs(x2 * tol) ||
        std::fabs(x1 - x0) <= std::fabs(tol * x1)) {
      eval(x1);  // so that the last evaluation is at the answer
      return x1;
    }
    if (eval.Spent()) return x = x1;

    // Parabola y = a t^2 + b t + c through the three points.
    const double xs[3] = {x0, x1, x2}, fs[3] = {f0, f1, f2};
    for (int i = 0; i < 3; i++) {
      A(i, 0) = xs[i] * xs[i];
      A(i, 1) = xs[i];
      A(i, 2) = 1.0;
      B(i, 0) = fs[i];
    }
    int status = A.GeTRS(B, sd, 'N');
    double a = B(0, 0), b = B(1, 0), c = B(2, 0);
    double d = b * b - 4 * a * c;
    auto outside = [&](double t) {
      return (t - x1) / (x0 - x1) >= 1 || (t - x1) / (x2 - x1) >= 1;
    };
    double xn;
    if (d < 0) {
      xn = -b / (2 * a);
    } else {
      xn = -(b + std::sqrt(d)) / (2 * a);
      if (outside(xn)) xn = (-b + std::sqrt(d)) / (2 * a);
    }
    // Two coinciding or collinear points leave no parabola (singular system,
    // a = 0): the candidate is not finite and counts as lying outside.
    if (status != 0 || !std::isfinite(xn) || outside(xn)) {
      IO::Printf(d < 0 ? "Oops! Something is wrong! (d<0)\n"
                       : "Oops! Something is wrong! (d>=0)\n");
      x = std::isfinite(xn) ? xn : x1;
      return x1;
    }

    double fn = eval(xn);
    if (std::fabs(fn) < tol) return xn;
    if (std::fabs(x1) > std::fabs(xn)) {  // on the x0 side
      if ((fn - f1) / (f0 - f1) >= 1) return x1;
      if (fn * f0 <= 0 || fn * f1 <= 0 || std::fabs(f1) > std::fabs(fn)) {
        x2 = x1, f2 = f1;
        x1 = xn, f1 = fn;
      } else {
        x0 = xn, f0 = fn;
      }
    } else {  // on the x2 side
      if ((fn - f1) / (f2 - f1) >= 1) return x1;
      if (fn * f1 <= 0 || f2 * fn <= 0 || std::fabs(f1) > std::fabs(fn)) {
        x0 = x1, f0 = f1;
        x1 = xn, f1 = fn;
      } else {
        x2 = xn, f2 = fn;
      }
    }

    if (f0 * f1 > 0 && f1 * f2 > 0) {
      // No sign change inside the bracket: a golden-section step into the
      // longer side.
      if (std::fabs(x0 - x1) > std::fabs(x1 - x2)) {
        double xg = x1 + g * (x0 - x1), fg = eval(xg);
        if (std::fabs(fg) > std::fabs(f1)) {
          x0 = xg, f0 = fg;
        } else {
          x2 = x1, f2 = f1;
          x1 = xg, f1 = fg;
        }
      } else {
        double xg = x1 - g * (x1 - x2), fg = eval(xg);
        if (std::fabs(fg) > std::fabs(f1)) {
          x2 = xg, f2 = fg;
        } else {
          x0 = x1, f0 = f1;
          x1 = xg, f1 = fg;
        }
      }
    }
  }
}
