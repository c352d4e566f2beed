// Every text reader of the file-type table takes the legal variations of
// its format as the same file (line ends, a byte-order mark, blanks and
// tabs, blank lines and keyword case where the format leaves them free, the
// other forms of its numbers), and refuses its damaged variations (a
// decimal comma, a field missing, a value too many in a grid, a damaged
// first data row) naming their line, leaving the document as it was. The
// variants are made from one small file of each reader (ReaderTemplates.h)
// by the rows of LegalVariationRows.h.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/document/Document.h"
#include "core/document/LegalVariationRows.h"
#include "core/document/ReaderTemplates.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"

namespace {

using namespace readertemplates;

const std::pair<Variant, const char *> kVariantNames[] = {
    {kCrlf, "CR LF line ends"},
    {kNoLastBreak, "no last line break"},
    {kByteOrderMark, "byte-order mark"},
    {kTabs, "tabs for blanks"},
    {kBlankRuns, "runs of blanks"},
    {kTrailingBlanks, "trailing blanks"},
    {kBlankLines, "blank lines between lines"},
    {kBlankEnd, "blank lines at the end"},
    {kOtherCase, "keywords in the other case"},
    {kExponent, "numbers with exponents"},
    {kLeadingPlus, "numbers with a leading +"},
    {kNoLeadingZero, "numbers without a leading zero"},
    {kIntegerFloat, "integers for floats"},
    {kManyDigits, "numbers with many digits"},
    {kDecimalComma, "a decimal comma"},
    {kFieldMissing, "a field missing"},
    {kValueTooMany, "a value too many"},
    {kFirstRowDamaged, "the first data row damaged"},
};

// Readers being mended now, whose rows are kept here as the readers must
// read: the row (its file name and, past the first, the template's number
// "#n") and the variant, with what the reader does instead. Each is taken
// off the list once its reader is mended.
// (None now: every reader reads its variants as it must.)
const std::map<std::pair<std::string, std::string>, const char *> kKnownFaults = {};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Each run of blanks between or before words (outside quoted text) given
// to `run`, which returns what stands instead.
template <class F>
std::string ReplaceBlankRuns(const std::string &text, F run) {
  std::string out;
  bool quoted = false;
  char quote = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      quoted = false;
      out += c;
      i++;
      continue;
    }
    if (!quoted && (c == '\'' || c == '"') && (i == 0 || IsBlank(text[i - 1]) || text[i - 1] == '\n')) {
      quoted = true;
      quote = c;
    } else if (quoted && c == quote && (i + 1 == text.size() || IsBlank(text[i + 1]) || text[i + 1] == '\n')) {
      quoted = false;
    }
    if (!quoted && IsBlank(c)) {
      size_t j = i;
      while (j < text.size() && IsBlank(text[j])) j++;
      // Blanks at the end of a line are no separator.
      if (j < text.size() && text[j] != '\n' && text[j] != '\r') {
        out += run(text.substr(i, j - i));
      } else {
        out += text.substr(i, j - i);
      }
      i = j;
      continue;
    }
    out += c;
    i++;
  }
  return out;
}

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// `text` with every whole-word `keyword` in the other case.
std::string OtherCase(std::string text, const std::string &keyword) {
  std::string swapped = keyword;
  for (char &c : swapped)
    c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                    : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
    const bool before = at > 0 && IsWordChar(text[at - 1]) && IsWordChar(keyword.front());
    const bool after = at + keyword.size() < text.size() && IsWordChar(text[at + keyword.size()]) &&
                       IsWordChar(keyword.back());
    if (!before && !after) text.replace(at, keyword.size(), swapped);
  }
  return text;
}

// A decimal number word: sign, digits, one point, digits (at least one
// digit in all). Its parts.
bool SplitDecimal(const std::string &w, std::string &sign, std::string &whole, std::string &fraction) {
  size_t i = 0;
  sign.clear();
  if (i < w.size() && (w[i] == '-' || w[i] == '+')) sign = w[i++];
  const size_t point = w.find('.', i);
  if (point == std::string::npos) return false;
  whole = w.substr(i, point - i);
  fraction = w.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  for (char c : whole + fraction)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The number word in the form of the variant, the same value; empty where
// the form does not apply to it.
std::string Rewritten(const std::string &w, Variant form) {
  std::string sign, whole, fraction;
  if (!SplitDecimal(w, sign, whole, fraction)) return std::string();
  switch (form) {
    case kExponent: {
      const std::string digits = whole + fraction;
      const size_t first = digits.find_first_not_of('0');
      if (first == std::string::npos) return sign + "0.0e+00";
      const long exponent = static_cast<long>(whole.size()) - static_cast<long>(first) - 1;
      std::string rest = digits.substr(first + 1);
      if (rest.empty()) rest = "0";
      return sign + digits[first] + "." + rest + "e" + std::to_string(exponent);
    }
    case kLeadingPlus:
      return sign.empty() ? "+" + w : std::string();
    case kNoLeadingZero:
      return whole == "0" && !fraction.empty() ? sign + "." + fraction : std::string();
    case kIntegerFloat:
      return !whole.empty() && fraction.find_first_not_of('0') == std::string::npos ? sign + whole : std::string();
    case kManyDigits:
      return sign + (whole.empty() ? "0" : whole) + "." + fraction + "000000000000";
    default:
      return std::string();
  }
}

// Every decimal number word of the text in the form of the variant.
std::string EveryNumberRewritten(const std::string &text, Variant form) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) j++;
    const std::string word = text.substr(i, j - i);
    const std::string other = Rewritten(word, form);
    out += other.empty() ? word : other;
    i = j;
  }
  return out;
}

// The line (from 1) that offset `at` stands on.
long LineOf(const std::string &text, size_t at) {
  long line = 1;
  for (size_t i = 0; i < at && i < text.size(); i++) line += text[i] == '\n';
  return line;
}

// One variant of a row's file: its text, and for a damaged one the line
// its refusal must name.
struct Variation {
  Variant variant;
  std::string text;
  long line = 0;
};

// The variants of a row's template that apply to it.
std::vector<Variation> Variations(const VariationRow &row, const Template &t) {
  std::vector<Variation> out;
  long markLine = 0;
  const size_t open = t.text.find("{{"), close = t.text.find("}}", open);
  const std::string field = t.text.substr(open + 2, close - open - 2);
  const std::string plain = Filled(t.text, field, markLine);
  auto add = [&](Variant v, const std::string &text, long line = 0) {
    if ((row.variants & v) && !text.empty() && text != plain) out.push_back({v, text, line});
  };
  add(kCrlf, ReplaceAll(plain, "\n", "\r\n"));
  if (!plain.empty() && plain.back() == '\n') add(kNoLastBreak, plain.substr(0, plain.size() - 1));
  add(kByteOrderMark, "\xEF\xBB\xBF" + plain);
  add(kTabs, ReplaceBlankRuns(plain, [](const std::string &) { return std::string("\t"); }));
  add(kBlankRuns, ReplaceBlankRuns(plain, [](const std::string &run) { return run + "  "; }));
  add(kTrailingBlanks, ReplaceAll(plain, "\n", "   \n"));
  add(kBlankLines, ReplaceAll(plain, "\n", "\n\n"));
  add(kBlankEnd, plain + "\n  \n\n");
  if (row.keywords) {
    std::string text = plain;
    std::istringstream words(row.keywords);
    std::string keyword;
    while (words >> keyword) text = OtherCase(text, keyword);
    add(kOtherCase, text);
  }
  for (Variant form : {kExponent, kLeadingPlus, kNoLeadingZero, kIntegerFloat, kManyDigits}) {
    if (row.freeFormat) {
      add(form, EveryNumberRewritten(plain, form));
      continue;
    }
    // Fixed columns: the marked field alone, right-aligned, where it fits.
    const size_t first = field.find_first_not_of(' ');
    const std::string other = first == std::string::npos ? std::string() : Rewritten(field.substr(first), form);
    if (!other.empty() && other.size() <= field.size()) {
      long line = 0;
      add(form, Filled(t.text, other, line));
    }
  }
  // The damaged ones.
  if (field.find('.') != std::string::npos) {
    std::string comma = field;
    comma[comma.find('.')] = ',';
    long line = 0;
    const std::string text = Filled(t.text, comma, line);
    add(kDecimalComma, text, line);
  }
  {
    // The marked line ends before its field.
    size_t cut = open;
    while (cut > 0 && IsBlank(plain[cut - 1])) cut--;
    const size_t end = plain.find('\n', open);
    if (cut > 0 && plain[cut - 1] != '\n')
      add(kFieldMissing, plain.substr(0, cut) + (end == std::string::npos ? "" : plain.substr(end)), markLine);
  }
  {
    // One value more at the end of the last line.
    size_t end = plain.size();
    while (end > 0 && (plain[end - 1] == '\n' || IsBlank(plain[end - 1]))) end--;
    add(kValueTooMany, plain.substr(0, end) + " 1.5" + plain.substr(end), LineOf(plain, end));
  }
  if (row.firstRow) {
    const std::string snippet = row.firstRow;
    const size_t at = plain.find(snippet);
    if (at != std::string::npos) {
      size_t wordEnd = at + snippet.size();
      size_t wordStart = wordEnd;
      while (wordStart > at && !std::isspace(static_cast<unsigned char>(plain[wordStart - 1]))) wordStart--;
      std::string damaged = plain;
      damaged.replace(wordStart, wordEnd - wordStart, std::string(wordEnd - wordStart - 1, ' ') + "x");
      add(kFirstRowDamaged, damaged, LineOf(plain, wordStart));
    } else {
      ADD_FAILURE() << row.name << ": the first data row \"" << snippet << "\" is not in its file";
    }
  }
  return out;
}

// What a read gave: every phase's cell and space group, its sites (element,
// label, coordinates, occupancy, displacement values) and its grid.
std::string Summary(const Scene &scene) {
  std::ostringstream out;
  out.precision(9);
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    out << "phase " << p << ":";
    for (float v : phase.cell_.cellParam_) out << ' ' << v;
    out << " group " << phase.cell_.spgNumber_ << '/' << phase.cell_.setting_ << '\n';
    for (unsigned long s = 0; s < phase.sites_.size(); s++) {
      const XSite &site = *phase.sites_[s];
      out << site.symbol_ << ' ' << site.label_;
      for (float v : site.xyz_) out << ' ' << v;
      out << " occ " << site.occupancy_ << " U " << site.isoDisp_;
      for (float v : site.aniso_) out << ' ' << v;
      out << '\n';
    }
    if (phase.volData_ && phase.volData_->HasData()) {
      const VolData &v = *phase.volData_;
      out << "grid " << v.n_[0] << ' ' << v.n_[1] << ' ' << v.n_[2] << ':';
      double sum = 0, weighted = 0;
      for (size_t k = 0; k < v.data_.size(); k++) {
        sum += v.data_[k];
        weighted += v.data_[k] * static_cast<double>(k % 97 + 1);
        if (k < 64) out << ' ' << v.data_[k];
      }
      out << " sum " << sum << " weighted " << weighted << '\n';
    }
  }
  return out.str();
}

// "Line 12: ..." or "Line 12, columns ...": the line the message names.
long NamedLine(const std::string &said) {
  const size_t at = said.find("Line ");
  if (at == std::string::npos) return 0;
  return std::strtol(said.c_str() + at + 5, nullptr, 10);
}

class LegalVariations : public FileReadingTest {};

TEST_F(LegalVariations, EachReaderReadsItsLegalVariantsAlikeAndRefusesItsDamagedOnesWithTheirLine) {
  const std::vector<Template> templates = Templates();
  std::map<std::pair<std::string, std::string>, bool> knownSeen;
  for (const VariationRow &row : VariationRows()) {
    const Template *t = nullptr;
    int seen = 0;
    for (const Template &each : templates)
      if (std::string(each.name) == row.name && seen++ == row.nth) t = &each;
    ASSERT_NE(t, nullptr) << row.name << " #" << row.nth << " has no template";
    ASSERT_FALSE(t->text.empty()) << row.name << ": the fixture lacks its marked field";
    const std::string label = std::string(row.name) + (row.nth ? "#" + std::to_string(row.nth) : "");
    if (t->besideName) dir_.Write(t->besideName, t->beside);
    long line = 0;
    const size_t open = t->text.find("{{");
    const std::string plain = Filled(t->text, t->text.substr(open + 2, t->text.find("}}") - open - 2), line);
    std::string said;
    const std::string path = dir_.Write(row.name, plain);
    ASSERT_EQ(Read(path, said), 0) << label << "\n" << plain << said;
    const std::string expected = Summary(*scene_);
    // The document that a damaged file is opened over again.
    Document doc(1);
    doc.GetCurrent()->filePath_ = path;
    {
      OutputCapture quiet;
      ASSERT_EQ(doc.ReopenFile(), 0) << label;
    }
    ASSERT_EQ(Summary(*doc.GetCurrent()), expected) << label;
    for (const Variation &v : Variations(row, *t)) {
      const char *variant = "";
      for (const auto &n : kVariantNames)
        if (n.first == v.variant) variant = n.second;
      const auto known = kKnownFaults.find({label, variant});
      if (known != kKnownFaults.end()) knownSeen[known->first] = true;
      SCOPED_TRACE(label + ", " + variant + ":\n" + v.text);
      // What is wrong with the read of the variant; empty when it reads
      // (or is refused) as it must.
      std::string problem;
      const int r = Read(dir_.Write(row.name, v.text), said);
      for (char &c : said)
        if (c == '\n') c = ' ';
      if (v.line == 0) {
        if (r != 0)
          problem = "refused: " + said;
        else if (Summary(*scene_) != expected)
          problem = "read otherwise:\n" + Summary(*scene_) + "instead of\n" + expected;
      } else if (r == 0) {
        problem = "read: " + Summary(*scene_);
      } else {
        int again;
        {
          OutputCapture quiet;
          again = doc.ReopenFile();
        }
        if (said.find(row.name) == std::string::npos)
          problem = "the refusal does not name the file: " + said;
        else if (NamedLine(said) != v.line)
          problem = "names line " + std::to_string(NamedLine(said)) + ", not " + std::to_string(v.line) + ": " + said;
        else if (again == 0 || Summary(*doc.GetCurrent()) != expected)
          problem = "the document opened over again changed";
      }
      if (known == kKnownFaults.end()) {
        EXPECT_EQ(problem, "") << "FAULT " << label << " | " << variant;
      } else if (problem.empty()) {
        std::cout << "note: " << label << ", " << variant << " reads as it must now: take it off kKnownFaults\n";
      }
    }
  }
  // Every known fault names a variant that the table makes.
  for (const auto &k : kKnownFaults)
    EXPECT_TRUE(knownSeen[k.first]) << k.first.first << ", " << k.first.second << " is no variant of the table";
}

// The variants are made as the table says: a check of the helpers on one
// line of words.
TEST(LegalVariationForms, NumbersTakeTheirOtherFormsWithTheSameValue) {
  const struct {
    const char *word;
    Variant form;
    const char *other;
  } cases[] = {
      {"0.30479", kExponent, "3.0479e-1"}, {"-12.5", kExponent, "-1.25e1"},  {"0.000", kExponent, "0.0e+00"},
      {"5.", kExponent, "5.0e0"},          {"0.5", kLeadingPlus, "+0.5"},    {"-0.5", kLeadingPlus, ""},
      {"-0.5", kNoLeadingZero, "-.5"},     {"10.5", kNoLeadingZero, ""},     {"90.000", kIntegerFloat, "90"},
      {"0.5", kIntegerFloat, ""},          {".5", kManyDigits, "0.5000000000000"}, {"12", kExponent, ""},
      {"1.2.3", kExponent, ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Rewritten(c.word, c.form), c.other) << c.word;
    if (*c.other) {
      EXPECT_EQ(std::strtod(c.other, nullptr), std::strtod(c.word, nullptr)) << c.word;
    }
  }
  EXPECT_EQ(ReplaceBlankRuns("  a  'P 1'\tb  \n", [](const std::string &) { return std::string("\t"); }),
            "\ta\t'P 1'\tb  \n");
  EXPECT_EQ(OtherCase("loop_ _cell loop_x", "loop_"), "LOOP_ _cell loop_x");
}

}  // namespace
