#include "core/document/DataSetCount.h"

#include "core/document/ReadFile.h"
#include "core/volume/DorfaFile.h"
#include "core/volume/GridFile.h"

int checkNumDataSet(const std::string &path) {
  switch (check_format(path.c_str())) {
    case 40: return ReadDataSetCount(path);
    case 50:
    case 51: return GridFileValueCount(path);
    default: return 1;
  }
}
