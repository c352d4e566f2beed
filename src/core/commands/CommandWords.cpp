#include "core/commands/CommandWords.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/IO.h"
#include "core/util/NumberWords.h"

namespace {

enum class Takes {
  kNumber,   // a number within [low, high] (a bound excluded where said)
  kChoice,   // one of `words`, exactly
  kHolding,  // a word that holds one of `words` ("bonds" holds "bond")
  kPath,     // any text that is not empty
};

const double kNoBound = HUGE_VAL;

struct Rule {
  const char *name;  // the key (without "="); for plain arguments, unused
  Takes kind;
  double low, high;
  bool lowExcluded, highExcluded;
  const char *const *words;  // null-terminated, for kChoice and kHolding
  const char *what;          // what the key takes, for the messages
};

// A command's table: its keys (ended by a rule without a name), the rule of
// its plain arguments (words that hold no "=" or, for a command without
// keys, every word) and how many of those it takes (-1: any number).
struct Table {
  const char *command;  // the command word from its second character on
  const Rule *keys;
  const Rule *plain;
  int minPlain, maxPlain;
};

const char *const kZeroOne[] = {"0", "1", nullptr};
const char *const kListWords[] = {"bond", "angle", "poly", nullptr};

const Rule kCalcFKeys[] = {
    {"source", Takes::kChoice, 0, 0, false, false, kZeroOne, "0 (X-rays) or 1 (neutrons)"},
    {"lambda", Takes::kNumber, 0.0, kNoBound, true, false, nullptr,
     "a wavelength in \xC3\x85, a number above 0"},
    {"resolution", Takes::kNumber, 0.0, kNoBound, true, false, nullptr,
     "the smallest d-spacing in \xC3\x85, a number above 0"},
    {"anomalous", Takes::kChoice, 0, 0, false, false, kZeroOne,
     "0 (no dispersion terms) or 1 (X-ray dispersion terms at the wavelength)"},
    {"out", Takes::kPath, 0, 0, false, false, nullptr, "the path of the table to write"},
    {nullptr, Takes::kPath, 0, 0, false, false, nullptr, nullptr},
};

const Rule kToleranceKeys[] = {
    {"dmin", Takes::kNumber, 0.0, kNoBound, false, false, nullptr,
     "a distance in \xC3\x85, a number of 0 or more"},
    {nullptr, Takes::kPath, 0, 0, false, false, nullptr, nullptr},
};
const Rule kTolerance = {"tolerance", Takes::kNumber, 0.0, kNoBound, false, false, nullptr,
                         "a tolerance in \xC3\x85, a number of 0 or more"};
const Rule kAngle = {"angle", Takes::kNumber, -kNoBound, kNoBound, true, true, nullptr,
                     "an angle in degrees, a finite number"};
const Rule kListWord = {"report", Takes::kHolding, 0, 0, false, false, kListWords,
                        "words holding bond, angle or poly"};
const Rule kReadPath = {"path", Takes::kPath, 0, 0, false, false, nullptr,
                        "the path of one structure or volumetric file"};
const Rule kSavePath = {"path", Takes::kPath, 0, 0, false, false, nullptr,
                        "the path of one output file"};

const Rule kNoKeys[] = {{nullptr, Takes::kPath, 0, 0, false, false, nullptr, nullptr}};

const Table kTables[] = {
    {"i", kNoKeys, &kReadPath, 1, 1},
    {"o", kNoKeys, &kSavePath, 1, 1},
    {"calcf", kCalcFKeys, nullptr, 0, 0},
    {"list", kNoKeys, &kListWord, 1, -1},
    {"merge_split_site", kToleranceKeys, &kTolerance, 0, 1},
    {"powder", kNoKeys, nullptr, 0, 0},
    {"rotate_x", kNoKeys, &kAngle, 0, 1},
    {"rotate_y", kNoKeys, &kAngle, 0, 1},
    {"rotate_z", kNoKeys, &kAngle, 0, 1},
    {"v2site", kNoKeys, nullptr, 0, 0},
};

// The table of a command word (its first character not looked at), by the
// rules of the command lookup: "?i" exactly, any word whose second character
// is "o", the others exactly.
const Table *TableOf(const char *word) {
  if (!word || !word[0]) return nullptr;
  const char *rest = word + 1;
  for (const Table &t : kTables) {
    if (t.command[0] == 'o' && t.command[1] == '\0') {
      if (rest[0] == 'o') return &t;
    } else if (std::strcmp(rest, t.command) == 0) {
      return &t;
    }
  }
  return nullptr;
}

// The whole of `text` as one finite decimal number (no hexadecimal, no
// "inf" or "nan" words).
bool ReadNumber(const char *text, double &value) {
  errno = 0;
  const size_t n = ReadDecimalNumber(text, value);
  return n > 0 && text[n] == '\0' && errno != ERANGE && std::isfinite(value);
}

bool Allows(const Rule &r, const char *value) {
  switch (r.kind) {
    case Takes::kNumber: {
      double v;
      if (!ReadNumber(value, v)) return false;
      if (r.lowExcluded ? !(v > r.low) : !(v >= r.low)) return false;
      if (r.highExcluded ? !(v < r.high) : !(v <= r.high)) return false;
      return true;
    }
    case Takes::kChoice:
      for (const char *const *w = r.words; *w; w++)
        if (std::strcmp(value, *w) == 0) return true;
      return false;
    case Takes::kHolding:
      for (const char *const *w = r.words; *w; w++)
        if (std::strstr(value, *w)) return true;
      return false;
    case Takes::kPath:
      return value[0] != '\0';
  }
  return false;
}

// "source=, lambda= and out=".
std::string KeyList(const Rule *keys) {
  std::string text;
  int n = 0;
  while (keys[n].name) n++;
  for (int i = 0; i < n; i++) {
    if (i) text += i + 1 == n ? " and " : ", ";
    text += keys[i].name;
    text += "=";
  }
  return text;
}

const Rule *FindKey(const Rule *keys, const std::string &key) {
  for (const Rule *r = keys; r->name; r++)
    if (key == r->name) return r;
  return nullptr;
}

// The command word of the save command: "-o", an optional variant number,
// then in any order "c" with a phase index and "p" with a writer option
// (which may carry a sign: some writers take -1), each at most once and
// each with its digits.
struct SaveWord {
  bool valid = false;
  bool phaseGiven = false;
};

bool Integer(const char *&p, bool sign) {
  if (sign && (*p == '-' || *p == '+')) p++;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    p++;
    digits++;
  }
  return digits <= 9;
}

SaveWord ReadSaveWord(const char *word) {
  SaveWord w;
  const char *p = word + 2;
  if (std::isdigit(static_cast<unsigned char>(*p)) && !Integer(p, false)) return w;
  bool option = false;
  while (*p) {
    const char letter = *p++;
    if (letter == 'c' && !w.phaseGiven) {
      if (!Integer(p, false)) return w;
      w.phaseGiven = true;
    } else if (letter == 'p' && !option) {
      if (!Integer(p, true)) return w;
      option = true;
    } else {
      return w;
    }
  }
  w.valid = true;
  return w;
}

bool CheckSaveWord(const char *word, const char *path) {
  if (ReadSaveWord(word).valid) return true;
  IO::PrintError("%s %s: the save command word is -o, then an optional variant number, then "
                 "\"c\" with a phase index and \"p\" with a writer option, each with its "
                 "digits, as in -o1, -oc1 or -o1c0p1.\n",
                 word, path);
  return false;
}

}  // namespace

bool CheckCommandWords(char **argv, int argc) {
  if (!argv || argc < 1 || !argv[0]) return true;
  const Table *t = TableOf(argv[0]);
  if (!t) return true;
  const char *command = argv[0];
  const bool keyed = t->keys[0].name != nullptr;
  int plain = 0;
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i] ? argv[i] : "";
    const char *eq = keyed ? std::strchr(word, '=') : nullptr;
    if (eq) {
      const std::string key(word, static_cast<size_t>(eq - word));
      const Rule *r = FindKey(t->keys, key);
      if (!r) {
        IO::PrintError("%s %s: %s has no key %s=; it takes %s.\n", command, word, command,
                       key.c_str(), KeyList(t->keys).c_str());
        return false;
      }
      if (!Allows(*r, eq + 1)) {
        IO::PrintError("%s %s: %s= takes %s.\n", command, word, r->name, r->what);
        return false;
      }
      continue;
    }
    if (!t->plain) {
      if (keyed)
        IO::PrintError("%s %s: %s takes only key=value words: %s.\n", command, word, command,
                       KeyList(t->keys).c_str());
      else
        IO::PrintError("%s %s: %s takes no arguments.\n", command, word, command);
      return false;
    }
    if (t->maxPlain >= 0 && plain >= t->maxPlain) {
      IO::PrintError("%s %s: %s takes %s %s; \"%s\" is one word too many.\n", command, word,
                     command, t->minPlain == t->maxPlain ? "exactly one argument," : "at most one argument,",
                     t->plain->what, word);
      return false;
    }
    if (!Allows(*t->plain, word)) {
      IO::PrintError("%s %s: %s takes %s.\n", command, word, command, t->plain->what);
      return false;
    }
    plain++;
  }
  if (plain < t->minPlain) {
    IO::PrintError("%s: %s needs %s.\n", command, command, t->plain->what);
    return false;
  }
  if (t->command[0] == 'o' && t->command[1] == '\0') return CheckSaveWord(command, argv[1]);
  return true;
}
