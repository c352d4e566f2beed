// A volumetric data set held as a stack of 16-bit images (one image per
// section along c), as image-stack files deliver it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Vector.h"
#include "core/model/VolData.h"

// One image of a stack: width x height signed 16-bit pixels of the owning
// stack, row by row, and nine header words copied from the image file.
class ImgSliceData : public Object {
 public:
  ImgSliceData() : header_{} {}
  ~ImgSliceData() override {}

  std::vector<int16_t> pixels_;
  int32_t header_[9];
};

// The value of a pixel of a stack: a non-negative pixel v is v, a negative
// one (v & 0x7FFF) * 8, the packed form of values above 32767.
inline float ImagePixelValue(int16_t v) {
  return v >= 0 ? static_cast<float>(v) : static_cast<float>((v & 0x7FFF) * 8);
}

// n_[0] and n_[1] hold the image width and height, n_[2] the number of
// slices.
class VolDataImg : public VolData {
 public:
  VolDataImg(int width, int height) {
    n_[0] = width;
    n_[1] = height;
    n_[2] = 0;
  }
  ~VolDataImg() override {}

  // Converts slice k into out (width x height floats), each pixel as
  // ImagePixelValue gives it. An index outside the stack leaves out alone.
  void GetSliceZ(float *out, int k) override;
  // The images are not placed in a cell: points are left as they are.
  void IJK2XYZ(ArrVector<float> &, int, MatrixD &) override {}

  ObjVector<ImgSliceData> slices_;
};
