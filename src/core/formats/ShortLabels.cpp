#include "core/formats/ShortLabels.h"

#include <cctype>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/model/XSite.h"
#include "core/util/IO.h"
#include "core/util/Utf8.h"

namespace {

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::string Upper(const std::string &s) {
  std::string u(s);
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

class Namer {
 public:
  explicit Namer(const ShortLabelRules &rules) : rules_(rules) {}

  // Whether the rules allow the name, free or not.
  bool Allowed(const std::string &name) const {
    if (name.empty() || name.size() > rules_.maxLength || !IsAlpha(name[0])) return false;
    for (char c : name)
      if (!IsAlnum(c) || static_cast<unsigned char>(c) >= 128) return false;
    const std::string key = Upper(name);
    for (size_t k = 0; k < rules_.refusedCount; k++) {
      const std::string word = rules_.refused[k];
      if (rules_.inLeadingWord ? key.find(word) != std::string::npos : key == word) return false;
    }
    return true;
  }
  bool Free(const std::string &name) const { return taken_.count(Upper(name)) == 0; }
  bool Take(const std::string &name) {
    if (!Allowed(name)) return false;
    return taken_.insert(Upper(name)).second;
  }

  // A free name made of `base` (letters) and the next number that fits.
  std::string Numbered(std::string base) {
    if (base.size() >= rules_.maxLength) base.resize(rules_.maxLength - 1);
    int &next = nextNumber_[Upper(base)];
    for (;;) {
      const std::string name = base + std::to_string(++next);
      if (name.size() > rules_.maxLength) break;
      if (Take(name)) return name;
    }
    return Generic();
  }

 private:
  // Names of a letter and digits or letters, in order (A1.., then AA..),
  // for when a base has run out of numbers.
  std::string Generic() {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (;; generic_++) {
      unsigned long long v = generic_;
      std::string tail;
      for (size_t k = 1; k < rules_.maxLength; k++) {
        tail.insert(tail.begin(), kDigits[v % 36]);
        v /= 36;
      }
      if (v >= 26) return std::string();  // every name is used
      const std::string name = std::string(1, static_cast<char>('A' + v)) + tail;
      if (Take(name)) {
        generic_++;
        return name;
      }
    }
  }

  const ShortLabelRules &rules_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> nextNumber_;
  unsigned long long generic_ = 0;
};

}  // namespace

std::vector<std::string> ShortSiteLabels(const ObjVector<XSite> &sites, const ShortLabelRules &rules,
                                         std::vector<unsigned long> *renamed) {
  const unsigned long n = sites.size();
  Namer namer(rules);
  // Labels that obey the rules are held for their first site first, so no
  // made name takes one.
  std::vector<char> keeps(n, 0);
  for (unsigned long i = 0; i < n; i++) keeps[i] = namer.Take(sites[i]->label_);
  std::unordered_map<std::string, int> earlier;  // sites met per label
  std::vector<std::string> labels(n);
  for (unsigned long i = 0; i < n; i++) {
    const XSite &s = *sites[i];
    const std::string label = s.label_;
    const int count = earlier[label]++;
    if (keeps[i]) {
      labels[i] = label;
      continue;
    }
    std::string name;
    if (count > 0) {
      // A further site of a label: the label with its number.
      const std::string numbered = label + std::to_string(rules.firstSuffix + count - 1);
      if (namer.Take(numbered)) name = numbered;
    }
    // The letters and digits of the label, led by a letter: those of the
    // element symbol when it does not begin with one.
    std::string clean;
    for (char c : label)
      if (IsAlnum(c) && static_cast<unsigned char>(c) < 128) clean += c;
    if (clean.empty() || !IsAlpha(clean[0])) {
      std::string letters;
      for (const char *p = s.symbol_; *p && IsAlpha(*p); p++) letters += *p;
      clean = (letters.empty() ? std::string("X") : letters) + clean;
    }
    if (name.empty() && namer.Take(clean)) name = clean;
    if (name.empty() && clean.size() > rules.maxLength && namer.Take(clean.substr(0, rules.maxLength)))
      name = clean.substr(0, rules.maxLength);
    if (name.empty()) {
      std::string base;
      for (char c : clean) {
        if (!IsAlpha(c) || base.size() >= 2) break;
        base += c;
      }
      name = namer.Numbered(base);
    }
    // Beyond every name there is: the label stays, unusable as it is.
    if (name.empty()) name = label;
    labels[i] = name;
    if (renamed && name != label) renamed->push_back(i);
  }
  return labels;
}

void ReportRenamedLabels(const char *kind, const ObjVector<XSite> &sites,
                         const std::vector<std::string> &labels,
                         const std::vector<unsigned long> &renamed) {
  if (renamed.empty()) return;
  const size_t kShown = 20;
  std::string list;
  for (size_t k = 0; k < renamed.size() && k < kShown; k++) {
    const unsigned long i = renamed[k];
    list += "  site " + std::to_string(i + 1) + ": " + sites[i]->label_ + " -> " + labels[i] + "\n";
  }
  if (renamed.size() > kShown)
    list += "  and " + std::to_string(renamed.size() - kShown) + " more\n";
  IO::Printf("Site labels that a %s file cannot hold as they are were renamed:\n%s", kind,
             list.c_str());
}

std::vector<std::string> OneWordSiteLabels(const ObjVector<XSite> &sites, size_t maxBytes,
                                           std::vector<unsigned long> *renamed) {
  std::vector<std::string> labels(sites.size());
  for (unsigned long i = 0; i < sites.size(); i++) {
    std::string word = sites[i]->label_[0] ? sites[i]->label_ : sites[i]->symbol_;
    for (char &c : word)
      if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    word.resize(Utf8CutLength(word, maxBytes));
    if (renamed && word != sites[i]->label_) renamed->push_back(i);
    labels[i] = word;
  }
  return labels;
}
