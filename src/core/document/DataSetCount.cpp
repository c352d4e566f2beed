/*
 * Picks the counting routine by the format check_format reports; a format without one, recognised
 * or not, counts as 1.
 */
#include "core/document/DataSetCount.h"

#include "core/document/ReadFile.h"
#include "core/volume/DorfaFile.h"
#include "core/volume/GridFile.h"

int checkNumDataSet(const std::string &path) {
  switch (check_format(path.c_str())) {
    case kFormatDorfa: return ReadDataSetCount(path);
    case kFormatGeneralGrid:
    case kFormatPeriodicGrid: return GridFileValueCount(path);
    default: return 1;
  }
}
