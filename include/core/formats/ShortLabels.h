// Site labels for files that allow only short names of letters and digits
// (SHELX and KELMOR instruction files: at most four characters, a letter
// first, no two alike whatever their case, and no instruction name).
#pragma once

#include <string>
#include <vector>

#include "base/Vector.h"

class XSite;

struct ShortLabelRules {
  size_t maxLength = 4;
  // The second site of a label is written with this number appended, the
  // third with the next one (SHELX: O1, O11, O12; KELMOR: Si, Si2, Si3),
  // while that fits.
  int firstSuffix = 1;
  // Names a label may not take (upper case); a label whose upper-case form
  // is one of them, or for `inLeadingWord` holds one of them within its
  // first maxLength characters, is renamed.
  const char *const *refused = nullptr;
  size_t refusedCount = 0;
  bool inLeadingWord = false;
};

// The label of every site as the file is to hold it. A label that already
// obeys the rules stays (the first site keeps a label that several carry);
// any other becomes its letters and digits when they obey them, else the
// letters it begins with (or its element symbol) and a number. The indices
// of the sites whose label changed are appended to `renamed`.
std::vector<std::string> ShortSiteLabels(const ObjVector<XSite> &sites, const ShortLabelRules &rules,
                                         std::vector<unsigned long> *renamed);

// Says through IO::Printf which labels were changed for a file of the named
// kind ("SHELX"): the first twenty, then their count.
void ReportRenamedLabels(const char *kind, const ObjVector<XSite> &sites,
                         const std::vector<std::string> &labels,
                         const std::vector<unsigned long> &renamed);

// The label of every site as one word of at most `maxBytes` bytes, for the
// files whose rows are read word by word: each blank (any white space)
// becomes "_", and a longer label is cut between two characters; an empty
// one becomes the site's symbol. The indices of the sites whose label
// changed are appended to `renamed`. Names need not be unique.
std::vector<std::string> OneWordSiteLabels(const ObjVector<XSite> &sites, size_t maxBytes,
                                           std::vector<unsigned long> *renamed);
