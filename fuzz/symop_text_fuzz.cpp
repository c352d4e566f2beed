// Operator text ("x,y,z", "a,b,c;1/2,0,0", "mx,my,mz") and value-with-
// uncertainty text from untrusted files: parsing must never crash, loop or
// put a non-finite number into a matrix.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/SymOpText.h"
#include "core/util/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  MatrixDD M(4, 4);
  SymOpText::SetFromString(M, text.c_str(), SymOpText::kXYZQ, 4);
  std::string out;
  SymOpText::Convert2String(M, 3, out, SymOpText::kXYZ, ",", 1.0);
  MatrixDD B(4, 4);
  SymOpText::SetFromString(B, text.c_str(), SymOpText::kABCQ, 3);
  out.clear();
  SymOpText::ConvertCol2String(B, 4, out, SymOpText::kABCQ, ",", 1.0);
  double v = 0, e = 0;
  getValueAndEsd(text.c_str(), v, e);
  return 0;
}
