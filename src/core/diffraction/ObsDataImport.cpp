// The readers of measured powder patterns. Every layout is read line by line
// into a 256-byte buffer (longer lines are cut). A number is read only when
// its whole word is one (core/util/NumberWords.h): a word that stands where
// a number belongs and only begins like one ("1.2.3", "5.0x") makes the file
// damaged, refused naming its line; a word of text there ends the numbers of
// the line as each layout says. A last line without a line end is read like
// the others.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/diffraction/ObsDataPowder.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

const int kLine = 256;

// The line of the file last read, for messages (one reader at a time per
// thread).
thread_local long tLine = 0;

// Reads the next line; false at the end of the file.
bool NextLine(FILE *f, char *buf) {
  if (!more_lines(f)) return false;
  get_line(buf, kLine, f);
  tLine++;
  return true;
}

// Refuses the damaged number `word` of the line last read; -1.
int Damaged(const std::string &word) {
  IO::SetLineProblem(tLine, "\"%.40s\" stands where a number belongs.", word.c_str());
  return -1;
}

bool Separator(char c, const char *seps) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || std::strchr(seps, c); }

// Up to `max` numbers from the words of `text` (separated by blanks and the
// characters of `seps`), each a whole finite number: how many read before
// the first word that is missing or none. `bad` gets that word when it is a
// damaged number (else it stays empty).
int Numbers(const char *text, const char *seps, double *v, int max, std::string &bad) {
  bad.clear();
  int k = 0;
  const char *p = text;
  while (k < max) {
    while (*p && Separator(*p, seps)) p++;
    const char *b = p;
    while (*p && !Separator(*p, seps)) p++;
    const size_t n = static_cast<size_t>(p - b);
    if (n == 0) break;
    double x;
    if (!ReadNumberWord(b, n, x) || !std::isfinite(x)) {
      if (IsDamagedNumber(b, n)) bad.assign(b, n);
      break;
    }
    v[k++] = x;
  }
  return k;
}

// The first word of `text` as a number the pattern can hold.
bool ReadNumber(const char *text, double &v, std::string &bad) { return Numbers(text, "", &v, 1, bad) == 1; }

}  // namespace

void ObsDataPowder::StartReading() {
  x_.clear();
  obs_.clear();
  bkg_.clear();
  iScale_ = 0.0;
}

void ObsDataPowder::AddObserved(double x, double y) {
  x_.push_back(x);
  obs_.push_back(y);
  if (y > iScale_) iScale_ = y;
}

// ---- dispatch by extension

int ObsDataPowder::ImportData(const std::string &path, const char *ext) {
  // The readers start by emptying the pattern; a file they refuse must
  // leave the one that was there.
  std::vector<double> x = x_, obs = obs_, bkg = bkg_, calc = calc_;
  const double scale = iScale_;
  int result = -1;
  if (std::strstr(ext, "asc")) result = ImportDataASC(path);
  if (std::strstr(ext, "cif")) result = ImportDataCIF(path);
  if (std::strstr(ext, "ptn")) result = ImportDataPtn(path);
  if (std::strstr(ext, "ras")) result = ImportDataRAS(path);
  if (std::strstr(ext, "int")) {
    result = ImportDataXY(path);
    if (std::strstr(ext, "xy")) result = ImportDataXY(path);
  } else if (std::strstr(ext, "xy")) {
    result = ImportDataXY(path);
  }
  // A file that no layout read, or that held no observed point, is no
  // pattern: the caller is told so and the source path stays.
  if (result != 0 || obs_.empty()) {
    x_.swap(x);
    obs_.swap(obs);
    bkg_.swap(bkg);
    calc_.swap(calc);
    iScale_ = scale;
    return -1;
  }
  ResetData(0.0, 1.0, 1.0);
  path_ = path;
  return 0;
}

// ---- ASC: "*START = a", "*STEP = s", "*COUNT\t= n" header, then up to four
// comma-separated intensities per line until "*END" or "*EOF".

int ObsDataPowder::ImportDataASC(const std::string &path) {
  return ReadFromPath(path, -1, [this](FILE *f) { return ImportDataASC(f); });
}

int ObsDataPowder::ImportDataASC(FILE *f) {
  StartReading();
  tLine = 0;
  char buf[kLine];
  double start = 0.0, step = 0.0;
  bool inData = false;
  std::string bad;
  while (NextLine(f, buf)) {
    const char *eq = std::strchr(buf, '=');
    if (std::strstr(buf, "*START") && eq) {
      ReadNumber(eq + 1, start, bad);
      if (!bad.empty()) return Damaged(bad);
    } else if (std::strstr(buf, "*STEP") && eq) {
      ReadNumber(eq + 1, step, bad);
      if (!bad.empty()) return Damaged(bad);
    } else if (std::strstr(buf, "*COUNT\t") && eq) {
      inData = true;
      break;
    }
  }
  if (!inData) return 0;
  // Without a start and a positive step the points cannot be placed.
  if (!std::isfinite(start) || !std::isfinite(step) || !(step > 0.0)) return -1;
  double x = start;
  while (NextLine(f, buf)) {
    if (std::strstr(buf, "*END") || std::strstr(buf, "*EOF")) break;
    double v[4];
    const int k = Numbers(buf, ",", v, 4, bad);
    if (!bad.empty()) return Damaged(bad);
    for (int i = 0; i < k; i++) {
      AddObserved(x, v[i]);
      x += step;
    }
  }
  return 0;
}

// ---- Ptn: 13 lines, a line "n,start,end,step,i,j", then one intensity per
// line; every line, read or not, advances 2theta by one step.

int ObsDataPowder::ImportDataPtn(const std::string &path) {
  return ReadFromPath(path, -1, [this](FILE *f) { return ImportDataPtn(f); });
}

int ObsDataPowder::ImportDataPtn(FILE *f) {
  char buf[kLine];
  tLine = 0;
  for (int i = 0; i < 13; i++)
    if (!NextLine(f, buf)) return -1;
  if (!NextLine(f, buf)) return -1;
  // "n,start,end,step,i,j": the counts whole integers.
  double h[6];
  std::string bad;
  const int got = Numbers(buf, ",", h, 6, bad);
  if (!bad.empty()) return Damaged(bad);
  if (got != 6) {
    IO::SetLineProblem(tLine, "the line \"n,start,end,step,i,j\" holds %d numbers.", got);
    return -1;
  }
  // The words again: the first and the last two are counts.
  const char *p = buf;
  for (int i = 0; i < 6; i++) {
    while (*p && Separator(*p, ",")) p++;
    const char *b = p;
    while (*p && !Separator(*p, ",")) p++;
    if ((i == 0 || i >= 4) && !IsIntegerWord(b, static_cast<size_t>(p - b)))
      return Damaged(std::string(b, p));
  }
  const double start = h[1], step = h[3];
  StartReading();
  double x = start;
  while (NextLine(f, buf)) {
    double v;
    if (ReadNumber(buf, v, bad)) AddObserved(x, v);
    if (!bad.empty()) return Damaged(bad);
    x += step;
  }
  return 0;
}

// ---- RAS: lines "2theta intensity [attenuation]" between "*RAS_INT_START"
// and "*RAS_INT_END" (or "*RAS_DATA_END").

int ObsDataPowder::ImportDataRAS(const std::string &path) {
  return ReadFromPath(path, -1, [this](FILE *f) { return ImportDataRAS(f); });
}

int ObsDataPowder::ImportDataRAS(FILE *f) {
  StartReading();
  tLine = 0;
  char buf[kLine];
  bool inData = false;
  std::string bad;
  while (NextLine(f, buf))
    if (std::strstr(buf, "*RAS_INT_START")) {
      inData = true;
      break;
    }
  if (!inData) return 0;
  while (NextLine(f, buf)) {
    if (std::strstr(buf, "*RAS_INT_END") || std::strstr(buf, "*RAS_DATA_END")) break;
    double v[3];
    const int k = Numbers(buf, "", v, 3, bad);
    if (!bad.empty()) return Damaged(bad);
    if (k >= 2) AddObserved(v[0], v[1]);
  }
  return 0;
}

// ---- two columns "2theta intensity", separated by blanks or commas.

int ObsDataPowder::ImportDataXY(const std::string &path) {
  return ReadFromPath(path, -1, [this](FILE *f) { return ImportDataXY(f); });
}

int ObsDataPowder::ImportDataXY(FILE *f) {
  StartReading();
  tLine = 0;
  char buf[kLine];
  std::string bad;
  while (NextLine(f, buf)) {
    double v[2];
    const int k = Numbers(buf, ",", v, 2, bad);
    if (!bad.empty()) return Damaged(bad);
    if (k == 2) AddObserved(v[0], v[1]);
  }
  return 0;
}

// ---- CIF powder loops: the columns _pd_proc_2theta_corrected,
// _pd_proc_intensity_total, _pd_calc_intensity_total and
// _pd_proc_intensity_bkg_calc of every loop that has a 2theta column.

namespace {

// The next line that holds something other than blanks and is not a
// comment; false (and an empty line) at the end of the file.
bool NextContent(FILE *f, char *buf) {
  while (NextLine(f, buf)) {
    const char *p = buf;
    while (*p == ' ' || *p == '\t') p++;
    if (*p && *p != '#') return true;
  }
  buf[0] = '\0';
  return false;
}

// The observed value of a token: "a/b" as a quotient, else the number
// before an optional uncertainty in parentheses ("1520(40)"). False for
// text; `damaged` is set for a word that only begins like such a value.
bool ObservedValue(const char *token, double &v, bool &damaged) {
  const size_t n = std::strlen(token);
  damaged = false;
  if (ReadNumberWord(token, n, v)) return std::isfinite(v);
  if (!IsValueWord(token, n)) {
    damaged = IsDamagedNumber(token, n);
    return false;
  }
  const size_t cut = std::strcspn(token, "/(");
  double a;
  if (!ReadNumberWord(token, cut, a)) return false;
  if (token[cut] == '/') {
    double b;
    if (!ReadNumberWord(token + cut + 1, n - cut - 1, b)) return false;
    v = a / b;
  } else {
    v = a;
  }
  return std::isfinite(v);
}

// Whether the line begins a row: its first token (up to a blank or a comma)
// is a value. `bad` gets it when it only begins like one.
bool RowStart(const char *line, std::string &bad) {
  bad.clear();
  const char *p = line;
  while (Separator(*p, ",") && *p) p++;
  const std::string word(p, std::strcspn(p, " ,\t\r\n"));
  double v;
  bool damaged = false;
  if (ObservedValue(word.c_str(), v, damaged)) return true;
  if (damaged) bad = word;
  return false;
}

}  // namespace

int ObsDataPowder::ImportDataCIF(const std::string &path) {
  return ReadFromPath(path, -1, [this](FILE *f) { return ImportDataCIF(f); });
}

int ObsDataPowder::ImportDataCIF(FILE *f) {
  StartReading();
  calc_.clear();
  tLine = 0;
  std::string bad;
  char buf[kLine];
  char w1[kLine], w2[kLine];
  auto firstWord = [](const char *line, char *word) {
    return std::sscanf(line, "%255s", word) == 1;
  };
  while (NextContent(f, buf)) {
    w1[0] = w2[0] = '\0';
    if (std::sscanf(buf, "%255s%255s", w1, w2) < 1 || std::strcmp(w1, "loop_") != 0) continue;

    // The tags and the columns they name (0: not in this loop).
    int col2t = 0, colObs = 0, colCalc = 0, colBkg = 0, k = 0;
    auto classify = [&](const char *tag) {
      k++;
      if (std::strstr(tag, "_pd_proc_2theta_corrected")) col2t = k;
      else if (std::strstr(tag, "_pd_proc_intensity_total")) colObs = k;
      else if (std::strstr(tag, "_pd_calc_intensity_total")) colCalc = k;
      else if (std::strstr(tag, "_pd_proc_intensity_bkg_calc")) colBkg = k;
    };
    char tag[kLine];
    if (w2[0] == '_') {
      classify(w2);
    } else {
      if (!NextContent(f, buf)) break;
      if (firstWord(buf, tag)) classify(tag);
    }
    bool haveData = false;
    while (NextContent(f, buf)) {
      if (!firstWord(buf, tag) || tag[0] != '_') {
        haveData = true;
        break;
      }
      classify(tag);
    }
    if (!haveData) break;
    if (!col2t) {
      // The data line and the line after it are passed over.
      if (!NextContent(f, buf)) break;
      continue;
    }
    if (!RowStart(buf, bad)) {
      if (!bad.empty()) return Damaged(bad);
      continue;
    }

    // Rows while the first word is a number; token k belongs to column k. A
    // row that lacks one of the loop's columns adds nothing.
    const int need = std::max(std::max(col2t, colObs), std::max(colCalc, colBkg));
    while (true) {
      if (!RowStart(buf, bad)) {
        if (!bad.empty()) return Damaged(bad);
        break;
      }
      const char *tok[kLine / 2 + 1];
      int n = 0;
      char *save = nullptr;
      for (char *t = strtok_r(buf, " ,\t\r\n", &save); t && n < need;
           t = strtok_r(nullptr, " ,\t\r\n", &save))
        tok[++n] = t;
      double x, yo = 0, yc = 0, yb = 0;
      bool damagedObs = false;
      std::string badCalc, badBkg;
      const bool ok = n >= need && ReadNumber(tok[col2t], x, bad) &&
                      (!colObs || ObservedValue(tok[colObs], yo, damagedObs)) &&
                      (!colCalc || ReadNumber(tok[colCalc], yc, badCalc)) &&
                      (!colBkg || ReadNumber(tok[colBkg], yb, badBkg));
      if (!bad.empty()) return Damaged(bad);
      if (damagedObs) return Damaged(tok[colObs]);
      if (!badCalc.empty()) return Damaged(badCalc);
      if (!badBkg.empty()) return Damaged(badBkg);
      if (ok) {
        x_.push_back(x);
        if (colObs) {
          obs_.push_back(yo);
          if (yo > iScale_) iScale_ = yo;
        }
        if (colCalc) calc_.push_back(yc);
        if (colBkg) bkg_.push_back(yb);
      }
      if (!NextContent(f, buf)) break;
    }
    // The line that ended the rows is passed over.
  }
  // A column that some loop lacked no longer matches the points: it is
  // dropped rather than shifted against them.
  if (obs_.size() != x_.size()) {
    obs_.clear();
    iScale_ = 0.0;
  }
  if (calc_.size() != x_.size()) calc_.clear();
  if (bkg_.size() != x_.size()) bkg_.clear();
  return 0;
}
