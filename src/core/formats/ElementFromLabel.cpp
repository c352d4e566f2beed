#include "core/formats/ElementFromLabel.h"

#include <cctype>
#include <cstring>

#include "core/model/XSite.h"

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool StartsWithAny(const char *s, const char *const *prefixes) {
  for (; *prefixes; prefixes++)
    if (std::strncmp(s, *prefixes, std::strlen(*prefixes)) == 0) return true;
  return false;
}

// Oxygen of water and hydroxyl groups, and hydrogen of water, as
// refinement programs label them.
const char *const kOxygenLabels[] = {"Oh", "OH", "Ow", "OW", "Oa", "OA", "Ob", "OB", "Oc",
                                     "OC", "Od", "OD", "Wat", "WAT", nullptr};
const char *const kHydrogenLabels[] = {"Hi", "HI", "Hw", "HW", nullptr};

}  // namespace

void set_element_from_label(XSite &site, const char *label, bool withCharge) {
  if (!label) label = "";
  if (withCharge) set_charge_from_label(site, label);
  while (*label && !IsLetter(*label)) label++;
  char *symbol = site.symbol_;
  std::memset(symbol, 0, sizeof site.symbol_);
  if (!*label) return;
  // Only labels that begin with O, W or H can name water or hydroxyl.
  const char first = label[0];
  const bool special = first == 'O' || first == 'W' || first == 'H';
  if (special && StartsWithAny(label, kOxygenLabels)) {
    symbol[0] = 'O';
    return;
  }
  if (special && StartsWithAny(label, kHydrogenLabels)) {
    symbol[0] = 'H';
    return;
  }
  symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  if (label[1] == '\0') return;
  const char second = label[1] == '(' ? label[2] : label[1];
  if (IsLetter(second)) symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(second)));
}
