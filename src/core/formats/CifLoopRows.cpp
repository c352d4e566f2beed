// The rows of a CIF loop, and the index that finds the site a row of a
// displacement or moment loop names by its label.
#include <algorithm>
#include <string>
#include <vector>

#include "core/formats/CifBlock.h"

CifLoopTagMatch::CifLoopTagMatch(const std::vector<std::string> &tags) : sorted_(tags.begin(), tags.end()) {
  std::sort(sorted_.begin(), sorted_.end());
}

bool CifLoopTagMatch::Is(const std::string &tag, std::string_view name, std::string_view contained) const {
  if (tag == name) return true;
  const size_t at = tag.find(contained);
  if (at == std::string::npos) return false;
  const std::string_view after = std::string_view(tag).substr(at + contained.size());
  if (after == "_esd" || after == "_su") return false;
  return !std::binary_search(sorted_.begin(), sorted_.end(), name);
}

uint64_t CifLabelIndex::Hash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void CifLabelIndex::IndexNew() {
  // At most half the slots in use: a table of 64, 128, ... slots.
  size_t want = slots_.empty() ? 64 : slots_.size();
  while (labels_.size() * 2 > want) want *= 2;
  if (want != slots_.size()) {
    slots_.assign(want, 0);
    indexed_ = 0;
    duplicates_ = false;
  }
  nextSame_.resize(labels_.size(), -1);
  sameCount_.resize(labels_.size(), 0);
  taken_.resize(labels_.size(), 0);
  cursor_.resize(labels_.size(), -1);
  // The last site of each label so far (by its first site), to chain the
  // next one to it.
  std::vector<long> last(labels_.size(), -1);
  for (size_t i = 0; i < indexed_; i++)
    if (nextSame_[i] < 0) {
      const long f = First(labels_[i]);
      if (f >= 0) last[static_cast<size_t>(f)] = static_cast<long>(i);
    }
  const size_t mask = slots_.size() - 1;
  // The slots of a large table are met at random: the hashes of the next
  // labels are made ahead and their slots fetched while this one is placed.
  constexpr size_t kAhead = 8;
  uint64_t ahead[kAhead] = {};
  for (size_t k = 0; k < kAhead && indexed_ + k < labels_.size(); k++) {
    ahead[k] = Hash(labels_[indexed_ + k]);
    __builtin_prefetch(&slots_[ahead[k] & mask]);
  }
  for (; indexed_ < labels_.size(); indexed_++) {
    const std::string_view label = labels_[indexed_];
    const uint64_t hash = ahead[indexed_ % kAhead];
    if (indexed_ + kAhead < labels_.size()) {
      const uint64_t later = Hash(labels_[indexed_ + kAhead]);
      ahead[indexed_ % kAhead] = later;
      __builtin_prefetch(&slots_[later & mask]);
    }
    const uint64_t tag = hash >> 32 << 32;
    size_t i = hash & mask;
    long first = -1;
    while (slots_[i]) {
      const uint64_t slot = slots_[i];
      if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && labels_[(slot & 0xFFFFFFFF) - 1] == label) {
        first = static_cast<long>((slot & 0xFFFFFFFF) - 1);
        break;
      }
      i = (i + 1) & mask;
    }
    nextSame_[indexed_] = -1;
    if (first >= 0) {
      // A later site of the label: chained after the last one.
      duplicates_ = true;
      const size_t f = static_cast<size_t>(first);
      nextSame_[static_cast<size_t>(last[f])] = static_cast<long>(indexed_);
      last[f] = static_cast<long>(indexed_);
      sameCount_[f]++;
    } else {
      slots_[i] = tag | static_cast<uint32_t>(indexed_ + 1);
      last[indexed_] = static_cast<long>(indexed_);
      sameCount_[indexed_] = 1;
    }
  }
}

void CifLabelIndex::AddOwn(const std::string &label) {
  own_.push_back(label);
  Add(own_.back());
}

long CifLabelIndex::First(std::string_view label) {
  if (!duplicates_ && next_ < labels_.size() && labels_[next_] == label) return static_cast<long>(next_);
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  const uint64_t hash = Hash(label), tag = hash >> 32 << 32;
  for (size_t i = hash & mask; slots_[i]; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && labels_[(slot & 0xFFFFFFFF) - 1] == label)
      return static_cast<long>((slot & 0xFFFFFFFF) - 1);
  }
  return -1;
}

long CifLabelIndex::Take(std::string_view label) {
  if (indexed_ < labels_.size()) IndexNew();
  const long first = First(label);
  if (first < 0) {
    if (unknown_.size() < 100) unknown_.emplace_back(label);
    return -1;
  }
  const size_t f = static_cast<size_t>(first);
  // The k-th row of a label goes to its k-th site: one step along the
  // chain from the site the row before took.
  long site = first;
  if (taken_[f] == 0)
    wanted_.push_back(first);
  else
    site = cursor_[f] >= 0 ? nextSame_[static_cast<size_t>(cursor_[f])] : -1;
  taken_[f]++;
  cursor_[f] = site;
  if (site >= 0) next_ = static_cast<size_t>(site) + 1;
  return site;
}

std::vector<std::string> CifLabelIndex::Uneven() {
  std::vector<std::string> out;
  for (long first : wanted_) {
    const size_t f = static_cast<size_t>(first);
    if (taken_[f] != sameCount_[f])
      out.push_back(std::string(labels_[f]) + " (" + std::to_string(sameCount_[f]) +
                    (sameCount_[f] == 1 ? " site, " : " sites, ") + std::to_string(taken_[f]) +
                    (taken_[f] == 1 ? " row)" : " rows)"));
    taken_[f] = 0;
  }
  wanted_.clear();
  for (const std::string &label : unknown_) out.push_back(label + " (no site, a row)");
  unknown_.clear();
  next_ = 0;
  return out;
}

// ---------------------------------------------------------------- rows

CifRows::CifRows(const CifLoop &loop) : loop_(loop), n_(loop.tags.size()) {
  const CifTokenList &values = loop.values;
  if (n_ == 0) return;
  if (values.size() % n_ == 0) {
    rows_ = values.size() / n_;
    return;
  }
  // Rows that do not fill the loop: one row per line, as far as a row can
  // be told from the lines.
  direct_ = false;
  size_t i = 0;
  while (i < values.size()) {
    size_t got = 0;
    while (i < values.size() && got < n_) {
      sloppy_.push_back(&values[i++]);
      got++;
    }
    for (; got < n_; got++) sloppy_.push_back(nullptr);
    // Words left on the row's last line are dropped.
    while (i < values.size() && !values[i].newLine) i++;
  }
  rows_ = sloppy_.size() / n_;
}

const char *RowStart(const CifRows &rows, size_t row, const CifLoop &loop) {
  const CifToken *first = row < rows.size() ? rows.at(row, 0) : nullptr;
  return first ? first->ptr : loop.start;
}
