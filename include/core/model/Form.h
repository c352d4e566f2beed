// A crystal form of the shape: the planes {hkl} at a central distance.
#pragma once

#include "core/model/HKLPlane.h"

class Form : public HKLPlane {
 public:
  Form() {}
  Form(const Form &src) = default;
  ~Form() override {}
  CloneableObj *Clone(unsigned flags) override;
};
