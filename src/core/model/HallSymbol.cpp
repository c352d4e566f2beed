// Space-group operators from a Hall symbol: the generators the symbol
// spells out, closed into the group.
#include "core/model/HallSymbol.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/SymOpText.h"
#include "core/model/LatticeCentring.h"

namespace {

// y = R x + t in fractional coordinates.
struct Op {
  // Row first, then column: r[0][1] is the share of y in the new x.
  double r[3][3];
  double t[3];
};

// Seed of the group in Close, and the starting point for centring, inversion and basis operators.
const Op kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};

// A space group has at most 192 operators in a conventional cell; a set
// that grows beyond this bound is no space group.
const size_t kMaxOps = 192;
// Looser than the 1e-9 in Reduce, so that rounding gathered over many products does not make one
// operator look like two.
const double kTol = 1e-6;

// Brings a translation into [0, 1): -0.25 becomes 0.75. Values within 1e-9 of either end snap to
// 0, so a sum such as 1/3 + 2/3 cannot end up just below 1.
double Reduce(double v) {
  v -= std::floor(v);
  if (v > 1.0 - 1e-9 || v < 1e-9) v = 0.0;
  return v;
}

void ReduceOp(Op &o) {
  for (double &v : o.t) v = Reduce(v);
}

// a after b.
Op Compose(const Op &a, const Op &b) {
  // Inserting b into a gives Ra (Rb x + tb) + ta, so b's translation is turned by a's matrix
  // before a's own is added.
  Op c;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      c.r[i][j] = a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j];
    c.t[i] = a.r[i][0] * b.t[0] + a.r[i][1] * b.t[1] + a.r[i][2] * b.t[2] + a.t[i];
  }
  return c;
}

bool Same(const Op &a, const Op &b) {
  for (int i = 0; i < 3; i++) {
    // Translations are compared modulo whole cells: 0.9999999 and 0 differ by a rounded 1 and
    // count as equal.
    double d = a.t[i] - b.t[i];
    d -= std::nearbyint(d);
    if (std::fabs(d) > kTol) return false;
    for (int j = 0; j < 3; j++)
      if (std::fabs(a.r[i][j] - b.r[i][j]) > kTol) return false;
  }
  return true;
}

bool Invert(const Op &a, Op &inv) {
  const double(*m)[3] = a.r;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // Written as a negated comparison so that a NaN determinant is refused as well.
  if (!(std::fabs(det) > 1e-9)) return false;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      // Row and column swap roles here, which gives the transposed cofactors. Taking the indices
      // in cyclic order builds in the cofactor signs, so no separate sign factor is needed.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv.r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  for (int i = 0; i < 3; i++)
    inv.t[i] = -(inv.r[i][0] * a.t[0] + inv.r[i][1] * a.t[1] + inv.r[i][2] * a.t[2]);
  return true;
}

// The rotation of order n about an axis, proper; rows of the matrix.
// Axes: 'x', 'y', 'z'; '\'' and '"' for the twofold axes along the
// difference and the sum of the two axes after `ref` in the cycle x, y, z
// (a-b and a+b for a principal axis c); '*' for the threefold axis a+b+c.
bool Rotation(int n, char axis, char ref, double r[3][3]) {
  // The identity stays in place for the row and column of the axis, since the x, y, z branch below
  // overwrites only the 2 x 2 block of the other two.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r[i][j] = i == j ? 1.0 : 0.0;
  if (n == 1) return true;
  if (axis == 'x' || axis == 'y' || axis == 'z') {
    // The matrices about c; the other axes by the cyclic change x -> y -> z.
    static const int kAboutC[7][2][2] = {
        {{0, 0}, {0, 0}},   {{0, 0}, {0, 0}},  {{-1, 0}, {0, -1}}, {{0, -1}, {1, -1}},
        {{0, -1}, {1, 0}}, {{0, 0}, {0, 0}},  {{1, -1}, {1, 0}}};
    // The table entries for 0, 1 and 5 are fillers of zeros; this test keeps them from being used
    // as matrices.
    if (n != 2 && n != 3 && n != 4 && n != 6) return false;
    const int k = axis - 'x';  // the rotation axis index
    // For axis z, u is x and v is y, so order 4 gives x' = -y, y' = x.
    const int u = (k + 1) % 3, v = (k + 2) % 3;
    r[u][u] = kAboutC[n][0][0];
    r[u][v] = kAboutC[n][0][1];
    r[v][u] = kAboutC[n][1][0];
    r[v][v] = kAboutC[n][1][1];
    return true;
  }
  if (axis == '*') {
    if (n != 3) return false;
    // Maps (x, y, z) to (z, x, y), which leaves the direction a+b+c unchanged.
    const double m[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) r[i][j] = m[i][j];
    return true;
  }
  if (axis == '\'' || axis == '"') {
    if (n != 2 || (ref != 'x' && ref != 'y' && ref != 'z')) return false;
    const int k = ref - 'x', u = (k + 1) % 3, v = (k + 2) % 3;
    const double s = axis == '"' ? 1.0 : -1.0;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) r[i][j] = 0.0;
    // With ref z and '"' this gives x' = y, y' = x, z' = -z, the twofold axis along a+b; '\''
    // negates the two swapped terms and so turns about a-b.
    r[k][k] = -1.0;
    r[u][v] = s;
    r[v][u] = s;
    return true;
  }
  return false;
}

// Returns false so that a caller can report and leave in one statement; a null error pointer just
// drops the message.
bool Fail(std::string *error, const std::string &what) {
  if (error) *error = what;
  return false;
}

// Lattice translations of the centring letters.
bool Centring(char l, std::vector<Op> &out) {
  const LatticeCentring *lat = FindLatticeCentring(l);
  if (!lat) return false;
  // The table omits the zero translation, so 'P' adds no generator at all; the identity comes from
  // Close.
  for (int c = 0; c < lat->count; c++) {
    Op o = kIdentity;
    for (int k = 0; k < 3; k++) o.t[k] = lat->t[c][k];
    out.push_back(o);
  }
  return true;
}

// Adds to t rather than setting it, so letters combine: "bc" gives (0, 1/2, 1/2). Sums of 1 or
// more are reduced later, in Close.
bool TranslationOfLetter(char c, double t[3]) {
  switch (c) {
    case 'a': t[0] += 0.5; return true;
    case 'b': t[1] += 0.5; return true;
    case 'c': t[2] += 0.5; return true;
    case 'n': t[0] += 0.5; t[1] += 0.5; t[2] += 0.5; return true;
    case 'u': t[0] += 0.25; return true;
    case 'v': t[1] += 0.25; return true;
    case 'w': t[2] += 0.25; return true;
    case 'd': t[0] += 0.25; t[1] += 0.25; t[2] += 0.25; return true;
    default: return false;
  }
}

// The change of basis in parentheses: three numbers, an origin shift in
// twelfths, or an operator such as "x,y,z+1/4" or "-x+y,-x,z".
bool ChangeOfBasis(const std::string &text, Op &v, std::string *error) {
  v = kIdentity;
  // A comma tells an operator from an origin shift. In a shift, "0 0 3" moves the origin by 3/12 =
  // 0.25 along z.
  if (text.find(',') == std::string::npos) {
    std::istringstream in(text);
    for (int k = 0; k < 3; k++) {
      long n;
      if (!(in >> n) || std::labs(n) > 1000)
        return Fail(error, "the origin shift \"" + text + "\" is not three integers");
      v.t[k] = static_cast<double>(n) / 12.0;
    }
    std::string rest;
    if (in >> rest) return Fail(error, "the origin shift \"" + text + "\" has more than three numbers");
    return true;
  }
  std::string s;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Matrix4D m;
  SymOpText::SetFromString(m, s.c_str(), SymOpText::kXYZQ, 3);
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) v.r[i][j] = m(i, j);
    v.t[i] = m(i, 3);
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(m(i, j))) return Fail(error, "the change of basis \"" + text + "\" is not finite");
  }
  // The inverse itself is thrown away. The test here is what lets HallSymbolOperators invert the
  // basis later without checking the result.
  Op inv;
  if (!Invert(v, inv)) return Fail(error, "the change of basis \"" + text + "\" is singular");
  return true;
}

// Grows the group from the identity by multiplying each element by every generator until nothing
// new appears. Inverses need no step of their own, because in a finite group they are powers of
// the element. Twofold axes along z and x, for example, add themselves and then their product, the
// axis along y, making four operators.
bool Close(std::vector<Op> &group, const std::vector<Op> &gens, std::string *error) {
  group.assign(1, kIdentity);
  // The list grows while it is walked, so the loop uses an index and asks for the size each time;
  // push_back may move the elements and would break an iterator.
  for (size_t i = 0; i < group.size(); i++)
    for (const Op &g : gens) {
      Op c = Compose(g, group[i]);
      ReduceOp(c);
      bool known = false;
      for (const Op &h : group)
        if (Same(h, c)) {
          known = true;
          break;
        }
      if (known) continue;
      // Tested only when a new operator is about to be added, so a group of exactly 192 passes and
      // the 193rd fails.
      if (group.size() >= kMaxOps) return Fail(error, "the generators make no space group");
      group.push_back(c);
    }
  // Every product is in the group now: each element times each generator
  // has been formed, and the generators generate it.
  return true;
}

}  // namespace

// Cuts off the change of basis, reads the lattice symbol and up to four matrix symbols into
// generators, closes them into a group and then applies the basis. ops is emptied first and filled
// only at the end, so a false return leaves it empty.
bool HallSymbolOperators(const std::string &symbol, std::vector<Matrix4D> &ops,
                         std::string *error) {
  ops.clear();
  std::string text = symbol;
  for (char &c : text)
    if (c == '_') c = ' ';
  Op basis = kIdentity;
  bool hasBasis = false;
  // Removed before the split into words, because the parentheses may hold blanks of their own.
  const size_t open = text.find('(');
  if (open != std::string::npos) {
    const size_t close = text.find(')', open);
    if (close == std::string::npos) return Fail(error, "\"(\" without \")\"");
    for (size_t k = close + 1; k < text.size(); k++)
      if (!std::isspace(static_cast<unsigned char>(text[k])))
        return Fail(error, "text after the change of basis");
    if (!ChangeOfBasis(text.substr(open + 1, close - open - 1), basis, error)) return false;
    hasBasis = true;
    text.erase(open);
  }

  // The words between blanks (as a stream reads them, without making one).
  std::vector<std::string> words;
  for (size_t k = 0; k < text.size();) {
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) k++;
    const size_t start = k;
    while (k < text.size() && !std::isspace(static_cast<unsigned char>(text[k]))) k++;
    if (k > start) words.emplace_back(text, start, k - start);
  }
  if (words.empty()) return Fail(error, "no lattice symbol");

  // The lattice symbol, possibly run together with the first matrix.
  std::vector<Op> gens;
  std::string first = words[0];
  size_t p = 0;
  // A minus before the lattice letter adds an inversion at the origin to the generators.
  const bool centric = first[p] == '-';
  if (centric) p++;
  if (p >= first.size()) return Fail(error, "no lattice symbol");
  const char lattice = static_cast<char>(std::toupper(static_cast<unsigned char>(first[p])));
  if (!Centring(lattice, gens))
    return Fail(error, std::string("\"") + first[p] + "\" is no lattice symbol");
  if (centric) {
    Op inversion = kIdentity;
    for (int i = 0; i < 3; i++) inversion.r[i][i] = -1.0;
    gens.push_back(inversion);
  }
  // Whatever follows the letter stays as the first matrix symbol, so "P2" and "P 2" read alike. A
  // word left empty must go, or the count and the position rules below would be off by one.
  words[0].erase(0, p + 1);
  if (words[0].empty()) words.erase(words.begin());
  if (words.empty()) return Fail(error, "no matrix symbol after the lattice symbol");
  if (words.size() > 4) return Fail(error, "more than four matrix symbols");

  // Order and axis of earlier symbols, which decide the default axis and the meaning of the primes
  // in later ones.
  int previousOrder = 0;
  char previousAxis = 0;
  for (size_t m = 0; m < words.size(); m++) {
    std::string w;
    for (char c : words[m]) w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t q = 0;
    const bool improper = w[q] == '-';
    if (improper) q++;
    // strchr also finds the terminating null of its string, hence the extra test for a null
    // character.
    if (q >= w.size() || !std::strchr("12346", w[q]) || w[q] == '\0')
      return Fail(error, "\"" + words[m] + "\" does not start with a rotation order");
    const int order = w[q++] - '0';
    int screw = 0;
    // A second digit is the screw part: "21" is order 2 with screw 1. It must be smaller than the
    // order, so "22" is refused.
    if (q < w.size() && std::isdigit(static_cast<unsigned char>(w[q]))) {
      screw = w[q++] - '0';
      if (screw < 1 || screw >= order)
        return Fail(error, "\"" + words[m] + "\" has a screw part its order does not allow");
    }
    char axis = 0;
    double t[3] = {0, 0, 0};
    for (; q < w.size(); q++) {
      const char c = w[q];
      if (c == 'x' || c == 'y' || c == 'z' || c == '\'' || c == '"' || c == '*') {
        if (axis) return Fail(error, "\"" + words[m] + "\" names two axes");
        axis = c;
      } else if (!TranslationOfLetter(c, t)) {
        return Fail(error, "\"" + words[m] + "\" holds the unknown letter \"" + c + "\"");
      }
    }
    // Default axes depend on the position: "P 2 2 3" takes z, then x because a 2 came before, then
    // the diagonal a+b+c. After a 3 or 6 the second 2 lies along a-b instead. Order 1 has no axis
    // to find.
    if (!axis && order != 1) {
      if (m == 0)
        axis = 'z';
      else if (m == 1 && order == 2 && (previousOrder == 2 || previousOrder == 4))
        axis = 'x';
      else if (m == 1 && order == 2 && (previousOrder == 3 || previousOrder == 6))
        axis = '\'';
      else if (m == 2 && order == 3)
        axis = '*';
      else
        return Fail(error, "\"" + words[m] + "\" needs an axis");
    }
    Op g;
    // Primes refer to the axis of the rotation before; after a body
    // diagonal ("P 3* 2") or with none named they refer to c.
    if (!Rotation(order, axis, previousAxis ? previousAxis : (m > 0 ? 'z' : 0), g.r))
      return Fail(error, "\"" + words[m] + "\" names no rotation of this order about its axis");
    if (screw) {
      if (axis != 'x' && axis != 'y' && axis != 'z')
        return Fail(error, "\"" + words[m] + "\" has a screw part about a diagonal axis");
      // A screw moves by screw / order of the cell edge along its axis, 1/6 for "61", on top of
      // any translation letters.
      t[axis - 'x'] += static_cast<double>(screw) / order;
    }
    // Rotation times inversion: only the matrix changes sign, the translation stays as written.
    // "-2" about z thus becomes the mirror x, y, -z.
    if (improper)
      for (auto &row : g.r)
        for (double &v : row) v = -v;
    for (int k = 0; k < 3; k++) g.t[k] = t[k];
    gens.push_back(g);
    // Symbols of order 1 leave the history alone, and a diagonal axis updates only the order, so
    // later primes still refer to the last x, y or z axis.
    if (order != 1) {
      previousOrder = order;
      if (axis == 'x' || axis == 'y' || axis == 'z') previousAxis = axis;
    }
  }

  std::vector<Op> group;
  if (!Close(group, gens, error)) return false;
  if (hasBasis) {
    Op inverse;
    Invert(basis, inverse);
    for (Op &o : group) {
      // Each operator S becomes V S V^-1. For a pure shift v the translation gains v - R v, so an
      // inversion at the origin moved by 1/4 gets the translation 1/2.
      o = Compose(basis, Compose(o, inverse));
      for (auto &row : o.r)
        for (double &v : row) {
          // Rotation entries have to be whole numbers in the new basis; rounding them also removes
          // the error from the two products.
          const double n = std::nearbyint(v);
          if (std::fabs(v - n) > kTol)
            return Fail(error, "the change of basis gives operators that are not integral");
          v = n;
        }
      ReduceOp(o);
    }
  }
  ops.reserve(group.size());
  for (const Op &o : group) {
    double v[16] = {0};
    for (int i = 0; i < 3; i++) {
      // The array is filled column by column, so element (i, j) sits at j * 4 + i and the
      // translation takes places 12 to 14.
      for (int j = 0; j < 3; j++) v[j * 4 + i] = o.r[i][j];
      v[12 + i] = o.t[i];
    }
    v[15] = 1.0;
    ops.emplace_back(v);
  }
  return true;
}
