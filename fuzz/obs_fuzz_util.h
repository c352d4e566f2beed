// Shared body of the observed-pattern targets: the bytes as an open stream
// handed to one reader, then the pattern made ready for a simulation and
// scaled, as an import and a simulation do with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/diffraction/ObsDataPowder.h"
#include "stream_fuzz_util.h"

template <class Reader>
int FuzzObsReader(const uint8_t *data, size_t size, Reader read) {
  ObsDataPowder obs;
  WithInputStream(data, size, [&](FILE *f) { read(obs, f); });
  if (!obs.obs_.empty()) {
    obs.ResetData(0.0, 1.0, 1.0);
    obs.FindIndex(obs.x_.empty() ? 0.0 : obs.x_.back());
    obs.ScaleYc(100.0);
  }
  return 0;
}
