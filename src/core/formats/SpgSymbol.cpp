#include "core/formats/SpgSymbol.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/model/UnitCell.h"

namespace {

bool IsRotationDigit(char c) {
  return c == '1' || c == '2' || c == '3' || c == '4' || c == '6';
}
bool IsGlideOrMirror(char c) { return c && std::strchr("abcdemn", c) != nullptr; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// One axis part of a compact symbol starting at s[i]; i moves past what was
// read. A character that starts no part gives an empty part and is left
// for the caller (a leading minus sign is consumed all the same).
std::string ReadAxisPart(const std::string &s, size_t &i) {
  std::string part;
  if (i >= s.size()) return part;
  if (IsGlideOrMirror(s[i])) return std::string(1, s[i++]);
  if (s[i] == '-') {
    part = "-";
    i++;
  }
  if (i >= s.size() || !IsRotationDigit(s[i])) return std::string();
  part += s[i++];
  if (i + 1 < s.size() && s[i] == '_' && IsDigit(s[i + 1])) {
    part += s[i + 1];  // screw component: 4_2 is written 42
    i += 2;
  }
  if (i + 1 < s.size() && s[i] == '/' && IsLetter(s[i + 1])) {
    part += '/';
    part += s[i + 1];
    i += 2;
  }
  return part;
}

void CopyCut(char *out, std::size_t outSize, const std::string &text) {
  if (outSize == 0) return;
  std::size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

int get_space_group_for_AMC(char *compact, char *out, std::size_t outSize) {
  // Clean in place: "4(2)" is the screw axis 4_2, "3(-)" the inversion
  // axis -3; ")" and "*" are dropped. The result is never longer.
  std::string s;
  for (const char *p = compact; *p; p++) {
    if (*p == '(') {
      if (p[1] == '-') {
        if (s.empty())
          s += '-';
        else
          s.insert(s.size() - 1, 1, '-');
        p++;
      } else {
        s += '_';
      }
    } else if (*p != ')' && *p != '*') {
      s += *p;
    }
  }
  std::memcpy(compact, s.c_str(), s.size() + 1);

  const char lattice = s.empty() ? ' ' : s[0];
  std::string rest = s.empty() ? std::string() : s.substr(1);
  // A full monoclinic symbol writes the two other axes as "1": P12_1/c1 is
  // P 21/c and P112/m is P 2/m.
  if (rest.size() > 1 && rest[0] == '1') {
    rest.erase(0, 1);
    if (!rest.empty() && rest[0] == '1')
      rest.erase(0, 1);
    else if (!rest.empty() && rest.back() == '1')
      rest.pop_back();
  }
  size_t i = 0;
  std::string parts[3];
  for (std::string &part : parts) part = ReadAxisPart(rest, i);
  CopyCut(out, outSize, std::string(1, lattice) + " " + parts[0] + " " + parts[1] + " " + parts[2]);
  return 0;
}

char MonoclinicAxisOfSymbol(const std::string &text) {
  // From the lattice letter to a setting marker (":b1"), without quotes,
  // parentheses, stars and underscores, which split no axis part.
  const size_t start = text.find_first_of("PABCIFRpabcifr");
  if (start == std::string::npos) return 0;
  std::string s;
  for (size_t k = start; k < text.size() && text[k] != ':'; k++)
    if (!std::strchr("'\"()*_", text[k])) s += text[k];
  std::vector<std::string> words;
  for (size_t k = 0; k < s.size();) {
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) k++;
    const size_t b = k;
    while (k < s.size() && !std::isspace(static_cast<unsigned char>(s[k]))) k++;
    if (k > b) words.push_back(s.substr(b, k - b));
  }
  if (words.size() == 4 && words[0].size() == 1) {
    int ones = 0, other = -1;
    for (int k = 1; k < 4; k++) {
      if (words[static_cast<size_t>(k)] == "1")
        ones++;
      else
        other = k - 1;
    }
    return ones == 2 && other >= 0 ? "abc"[other] : 0;
  }
  // A compact symbol: "121/c1" and "12/m1" after the letter are unique
  // axis b, "1121/b" and "112/m" c, "21/c11" and "2/m11" a. A single
  // rotation digit around a "1" ("P111") is no monoclinic symbol.
  if (words.size() != 1 || words[0].size() < 4) return 0;
  const std::string rest = words[0].substr(1);
  const bool first = rest[0] == '1', second = rest[1] == '1', last = rest.back() == '1',
             nextToLast = rest[rest.size() - 2] == '1';
  if (first && second && !last) return 'c';
  if (first && last && !second) return 'b';
  if (last && nextToLast && !first) return 'a';
  return 0;
}

std::vector<std::string> SpgSymbolCandidates(const char *symbol, const float *angles, char axis) {
  std::vector<std::string> out;
  const std::string clean = UnitCell::CleanSpgName(symbol);
  out.push_back(clean);
  // Two words: a lattice letter and one axis part.
  const size_t blank = clean.find(' ');
  if (blank == std::string::npos || blank == 0 || clean.find(' ', blank + 1) != std::string::npos)
    return out;
  const std::string L = clean.substr(0, blank), X = clean.substr(blank + 1);
  const std::string b = L + " 1 " + X + " 1", c = L + " 1 1 " + X, a = L + " " + X + " 1 1";
  auto oblique = [angles](int k) { return angles && std::fabs(angles[k] - 90.0f) > 1e-3f; };
  if (axis == 'a' || axis == 'b' || axis == 'c')
    out.push_back(axis == 'a' ? a : axis == 'b' ? b : c);
  else if (oblique(2) && !oblique(1))
    out.insert(out.end(), {c, b, a});
  else if (oblique(0) && !oblique(1))
    out.insert(out.end(), {a, b, c});
  else
    out.insert(out.end(), {b, c, a});
  return out;
}

int SpgNumberFromSymbol(const char *symbol, const float *angles) {
  for (const std::string &name : SpgSymbolCandidates(symbol, angles)) {
    const int n = UnitCell::getSpgNumberFromName(name.c_str());
    if (n >= 1) return n;
  }
  return -1;
}

namespace {

// A compact symbol may write a screw axis without its underscore ("P21/c",
// "P212121", "P3121"): each rotation digit followed by a smaller digit may
// be one. The reading with the most such axes that names a group of the
// tables is taken; none names one: the symbol as the letters say.
void ConvertCompactWithScrews(const char *word, char *symbol, std::size_t symbolSize) {
  std::vector<size_t> at;
  for (size_t i = 0; word[i] && word[i + 1]; i++)
    if ((word[i] == '2' || word[i] == '3' || word[i] == '4' || word[i] == '6') &&
        std::isdigit(static_cast<unsigned char>(word[i + 1])) && word[i + 1] < word[i] &&
        (i == 0 || word[i - 1] != '_'))
      at.push_back(i);
  if (!at.empty() && at.size() <= 4) {
    const unsigned full = (1u << at.size()) - 1;
    for (int count = static_cast<int>(at.size()); count >= 1; count--)
      for (unsigned mask = 1; mask <= full; mask++) {
        if (__builtin_popcount(mask) != count) continue;
        std::string s;
        for (size_t i = 0; word[i]; i++) {
          s += word[i];
          for (size_t k = 0; k < at.size(); k++)
            if ((mask >> k & 1u) && at[k] == i) s += '_';
        }
        char buf[40], out[kSpgSymbolSize];
        std::snprintf(buf, sizeof buf, "%s", s.c_str());
        get_space_group_for_AMC(buf, out, sizeof out);
        if (SpgNumberFromSymbol(out, nullptr) >= 1) {
          CopyCut(symbol, symbolSize, out);
          return;
        }
      }
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s", word);
  get_space_group_for_AMC(buf, symbol, symbolSize);
}

}  // namespace

int get_space_group_for_CIF(char *text, char *symbol, std::size_t symbolSize) {
  // Quotes out, then the case of a symbol: lattice letter upper case,
  // everything else lower case.
  char *w = text;
  for (const char *r = text; *r; r++)
    if (*r != '\'' && *r != '"') *w++ = *r;
  *w = '\0';
  for (char *p = text; *p; p++)
    *p = static_cast<char>(p == text ? std::toupper(static_cast<unsigned char>(*p))
                                     : std::tolower(static_cast<unsigned char>(*p)));

  // Up to four words of at most 14 characters (a longer word is cut).
  std::string words[4];
  int n = 0;
  const char *p = text;
  while (n < 4) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    const char *start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
    size_t len = static_cast<size_t>(p - start);
    words[n++].assign(start, len < 14 ? len : 14);
  }
  if (n == 0) {
    CopyCut(symbol, symbolSize, "");
    return 0;
  }
  if (n == 1) {
    ConvertCompactWithScrews(words[0].c_str(), symbol, symbolSize);
    return 0;
  }
  if (n == 4 && words[1] == "1") {
    while (words[1] == "1" && !words[2].empty()) {
      if (words[3] == "1") words[3].clear();
      words[1] = words[2];
      words[2] = words[3];
      words[3].clear();
    }
  }
  CopyCut(symbol, symbolSize,
          words[0].substr(0, 1) + " " + words[1] + " " + words[2] + " " + words[3]);
  return 0;
}

void check_extra_symbols(UnitCell &cell, int &originFlag) {
  const std::string name(cell.spgName_);
  if (name.empty()) return;
  const char lattice = name[0];
  const std::string rest = name.substr(1);
  int kind = 0;
  if (rest.find('H') != std::string::npos) kind = 1;
  if (rest.find('R') != std::string::npos && rest.find("HR") == std::string::npos) kind = 2;
  if (name.size() > 2 && name[2] == '1') kind = (name.size() > 4 && name[4] == '1') ? 3 : 4;
  if (rest.find('Z') != std::string::npos) kind = 5;

  // The rest up to the character before the first `marker` (the blank that
  // separates the marker from the symbol).
  auto cutBefore = [&rest](char marker) {
    size_t m = rest.find(marker);
    if (m == std::string::npos) return rest;
    return rest.substr(0, m == 0 ? 0 : m - 1);
  };
  std::string symbol;
  switch (kind) {
    case 1:
      cell.setting_ = 1;
      symbol = lattice + cutBefore('H');
      break;
    case 2:
      cell.setting_ = 2;
      symbol = lattice + cutBefore('R');
      break;
    case 3:
      symbol = lattice + (name.size() > 5 ? name.substr(5) : std::string());
      break;
    case 4:
      symbol = lattice + (name.size() > 3 ? name.substr(3) : std::string());
      break;
    case 5: {
      symbol = lattice + cutBefore('H');
      const int number = cell.spgNumber_;
      if (number >= 16 && number <= 74) originFlag = 1;
      if ((number >= 75 && number <= 142) || (number >= 195 && number <= 230)) cell.setting_ = 2;
      break;
    }
    default:
      return;
  }
  CopyCut(cell.spgName_, sizeof cell.spgName_, symbol);
}
