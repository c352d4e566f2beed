#include "core/util/NumberWords.h"
#include "core/formats/ElementFromLabel.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/formats/StructureText.h"
#include "core/model/ElementSymbols.h"
#include "core/model/XSite.h"

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The element symbols a label can name, with D for deuterium, by their
// letters: bit c (0 for a one-letter symbol, 1 + c - 'a' for a second
// letter c) of entry first - 'A'.
struct SymbolTable {
  SymbolTable() {
    for (int z = 1; z <= kLastElement; z++) Add(ElementSymbol(z));
    Add("D");
  }
  void Add(const char *e) { bits[e[0] - 'A'] |= 1u << (e[1] ? 1 + e[1] - 'a' : 0); }
  uint32_t bits[26] = {};
};

}  // namespace

bool IsElementSymbol(const char *symbol) {
  static const SymbolTable table;
  const char first = symbol[0];
  if (first < 'A' || first > 'Z') return false;
  const char second = symbol[1];
  if (!second) return (table.bits[first - 'A'] & 1u) != 0;
  if (second < 'a' || second > 'z' || symbol[2]) return false;
  return (table.bits[first - 'A'] >> (1 + second - 'a') & 1u) != 0;
}

bool IsElementOrIsotope(const char *symbol) {
  return IsElementSymbol(symbol) || (symbol[0] == 'T' && symbol[1] == '\0');
}

void set_element_from_label(XSite &site, const char *label, bool withCharge) {
  if (!label) label = "";
  if (withCharge) set_charge_from_label(site, label);
  while (*label && !IsLetter(*label)) label++;
  char *symbol = site.symbol_;
  std::memset(symbol, 0, sizeof site.symbol_);
  if (!*label) return;
  // Oxygen of water and hydroxyl groups, and hydrogen of water, as
  // refinement programs label them: labels that begin with Oh, OH, Ow, OW,
  // Oa, OA, Ob, OB, Oc, OC, Od, OD, Wat or WAT are oxygen, those that begin
  // with Hi, HI, Hw or HW hydrogen (tested letter by letter: a site loop
  // asks once per site).
  const char first = label[0];
  if (first == 'O' && label[1] && std::strchr("hHwWaAbBcCdD", label[1])) {
    symbol[0] = 'O';
    return;
  }
  if (first == 'W' && ((label[1] == 'a' && label[2] == 't') || (label[1] == 'A' && label[2] == 'T'))) {
    symbol[0] = 'O';
    return;
  }
  if (first == 'H' && label[1] && std::strchr("iIwW", label[1])) {
    symbol[0] = 'H';
    return;
  }
  symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  // A second letter belongs to the symbol only when the two name an element
  // ("Fe1", "CA1" for calcium, but "Hh1" and "Oz" are H and O); what follows
  // a "(" is a number or a tag of the label, never part of the symbol
  // ("H(o1)" is hydrogen).
  if (IsLetter(label[1])) {
    symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[1])));
    if (!IsElementSymbol(symbol)) symbol[1] = '\0';
  }
}

bool ElementOfSpecies(const char *word, char symbol[3]) {
  if (!word) return false;
  size_t n = 0;
  while (IsLetter(word[n])) n++;
  if (n < 1 || n > 2) return false;
  char s[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))), '\0', '\0'};
  if (n == 2) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  if (!IsElementSymbol(s)) return false;
  std::memcpy(symbol, s, 3);
  return true;
}

bool ElementOfWord(const char *word, char symbol[3], bool *number) {
  if (!word) return false;
  // The integer the word begins with (a sign and digits), if any.
  size_t n = (*word == '+' || *word == '-') ? 1 : 0;
  while (word[n] >= '0' && word[n] <= '9') n++;
  if (n == 1 && !(word[0] >= '0' && word[0] <= '9')) n = 0;
  if (number) *number = n > 0;
  if (n == 0) return ElementOfSpecies(word, symbol);
  // A number with anything after it is no atomic number.
  long z = 0;
  if (word[n] != '\0' || !ReadIntegerWord(word, n, z) || z < 1 || z > 118) return false;
  // Rf to Og too, where the element table ends before them.
  const char *s = ElementSymbol(static_cast<int>(z));
  symbol[0] = s[0];
  symbol[1] = s[0] ? s[1] : '\0';
  symbol[2] = '\0';
  return true;
}

bool IsPlaceholderSpecies(const char *word) {
  if (!word) return false;
  size_t n = 0;
  while (IsLetter(word[n])) n++;
  if (n < 1 || n > 2) return false;
  for (size_t k = 0; k < n; k++)
    if (word[k] != 'X' && word[k] != 'x') return false;
  return true;
}

const char *PlaceholderName(const char *word) {
  if (!IsPlaceholderSpecies(word)) return nullptr;
  static const char *const kNumbered[9] = {"X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9"};
  if ((word[0] == 'X' || word[0] == 'x') && word[1] >= '1' && word[1] <= '9' && word[2] == '\0')
    return kNumbered[word[1] - '1'];
  return "XX";
}

const char *WrittenSpecies(const char *symbol) {
  if (!symbol) return "";
  const char *name = PlaceholderName(symbol);
  return name && name[1] == 'X' ? "X" : symbol;
}
