/*
 * Finds and splits text without regard to format, derives site labels and symbols, and gives a
 * cell to a molecule whose sites all coincide. The functions share no state and work on their
 * arguments alone. CountLabels builds on symbol_, so symbols must be set before it runs.
 */
#include "core/formats/SmallFormats.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "core/model/Crystal.h"
#include "core/model/XSite.h"

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

const char *strstrNoCase(const char *text, const char *pattern) {
  if (!text || !pattern) return nullptr;
  for (const char *t = text;; t++) {
    const char *a = t, *b = pattern;
    while (*a && *b && Lower(*a) == Lower(*b)) {
      a++;
      b++;
    }
    // Tested before the end of the text, so a match that ends with the text still counts; an empty
    // pattern matches at once.
    if (!*b) return t;
    if (!*t) return nullptr;
  }
}

std::vector<std::string> SplitFields(const std::string &line, const char *seps) {
  std::vector<std::string> out;
  size_t p = line.find_first_not_of(seps);
  while (p != std::string::npos) {
    const size_t e = line.find_first_of(seps, p);
    out.push_back(line.substr(p, e == std::string::npos ? std::string::npos : e - p));
    // Skips a whole run of separators, so "a,,b" split at "," gives two fields, never an empty
    // one.
    p = e == std::string::npos ? e : line.find_first_not_of(seps, e);
  }
  return out;
}

bool HasLetterOrDigit(const std::string &text) {
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return false;
}

void CountLabels(ObjVector<XSite> &sites) {
  std::unordered_map<std::string, long> seen;
  for (unsigned long i = 0; i < sites.size(); i++) {
    XSite &site = *sites[i];
    // Counts per symbol from 1: sites C, O, C become C1, O1, C2.
    const long n = ++seen[site.symbol_];
    char label[40];
    std::snprintf(label, sizeof label, "%s%ld", site.symbol_, n);
    site.SetLabel(label);
  }
}

// out needs room for three characters. With upperFirst, "FE1" gives "Fe" and "c1" gives "C".
void SymbolFromName(const char *name, char *out, bool upperFirst) {
  out[0] = out[1] = out[2] = '\0';
  if (!name || !name[0]) return;
  out[0] = upperFirst ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))
                      : name[0];
  const unsigned char second = static_cast<unsigned char>(name[1]);
  if (second && !std::isdigit(second)) out[1] = Lower(name[1]);
}

bool BoxPointMolecule(Crystal &phase) {
  ObjVector<XSite> &sites = phase.sites_;
  if (phase.cell_.latticeId_ != -1 || sites.empty()) return false;
  // Starts at 1, so a single site always passes; the comparison is exact, without tolerance.
  for (unsigned long i = 1; i < sites.size(); i++)
    for (int k = 0; k < 3; k++)
      if (sites[i]->xyz_[k] != sites[0]->xyz_[k]) return false;
  ConvertXYZ_to_FractionalCoordinate(sites, phase.cell_.cellParam_);
  phase.cell_.latticeId_ = phase.cell_.getBravaisLatticeID();
  return true;
}
