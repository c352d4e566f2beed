// How many data sets (values per grid point) a volumetric file holds, so
// that a caller can let the user pick one with the "[k]" of a request.
#pragma once

#include <string>

// DORFA files: their type word plus one; general grid files (".ggrid",
// ".pgrid"): their values per point; every other kind 1. Also 1 when the
// file cannot be read.
int checkNumDataSet(const std::string &path);
