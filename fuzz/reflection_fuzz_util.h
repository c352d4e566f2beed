// Shared body of the reflection-file targets: the bytes as an open stream
// handed to one reader, then the records completed with a small operator
// list, as the Fourier dialog does with a file it has read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/diffraction/ReflectionFile.h"
#include "core/diffraction/StructureFactor.h"
#include "core/math/Matrix4D.h"
#include "stream_fuzz_util.h"

template <class Reader>
int FuzzReflectionReader(const uint8_t *data, size_t size, Reader read) {
  ObjVector<StructureFactor> list;
  if (!WithInputStream(data, size, [&](FILE *f) { read(f, list); })) return 0;

  ObjVector<MatrixD> ops;
  ops.add(new Matrix4D);
  Matrix4D *inv = new Matrix4D;
  for (int i = 0; i < 3; i++) (*inv)(i, i) = -1.0;
  (*inv)(1, 3) = 0.5;
  ops.add(inv);
  Matrix4D o2c;
  ObjVector<StructureFactor> extinct;
  StructureFactor::ExpandReflectionList(list, extinct, ops, o2c, 3, 1);
  return 0;
}
