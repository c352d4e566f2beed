/*
 * Starts a cell with unit edges and right angles and sizes its matrices n x n.
 */
#include "core/model/PhaseCell.h"

PhaseCell::PhaseCell() : cellParam_{1, 1, 1, 90, 90, 90} {}

void PhaseCell::Initialize(int n) {
  static const float kCell[6] = {1, 1, 1, 90, 90, 90};
  for (int k = 0; k < 6; k++) cellParam_[k] = kCell[k];
  c2o_.Resize(n, n);
  o2c_.Resize(n, n);
  c2o_.Initialize();
  o2c_.Initialize();
}
