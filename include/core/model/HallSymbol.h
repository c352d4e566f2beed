// The operators of a space group from its Hall symbol.
//
// A Hall symbol spells out generators: the lattice ("P", "C", "R", ..., with
// a leading "-" for a centre of symmetry at the origin), up to four matrix
// symbols (an order 1, 2, 3, 4 or 6, "-" for an improper rotation, an axis
// x, y, z, ', " or * and translation letters a b c n u v w d or a screw
// digit) and, in parentheses, a change of origin in twelfths ("(0 0 1)") or
// a change of basis written as an operator ("(x,y,z+1/4)"). Axes left out
// follow the usual defaults: the first axis is c, a second twofold axis is a
// after a twofold or fourfold one and a-b after a threefold or sixfold one,
// a third threefold axis is a+b+c. Upper and lower case are the same, and
// "_" separates like a blank.
#pragma once

#include <string>
#include <vector>

#include "core/math/Matrix4D.h"

// The whole group that `symbol` generates, the identity first, each
// translation reduced into [0, 1). Returns false, with `error` saying what
// is wrong when given, for a text that is no Hall symbol or generates no
// finite space group.
bool HallSymbolOperators(const std::string &symbol, std::vector<Matrix4D> &ops,
                         std::string *error = nullptr);
