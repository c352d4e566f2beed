// The test of one pair of atoms against the bond rules and the making of
// the bond it finds: names compared as texts, or read from a table of bits
// made once per search (SiteNames). Used by BondSearch.cpp and
// BondPairTest.cpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Vec3.h"
#include "base/Vector.h"
#include "core/model/Bond.h"
#include "core/model/BondRule.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/BondSearch.h"

namespace bondsearch {

// A bonded_ list never grows beyond this many partners.
constexpr size_t kMaxPartners = 1073741823;

inline const char *NameOf(const XSite &site, const BondSpec &spec) {
  return (spec.flags_ & BondSpec::BY_LABEL) ? site.label_ : site.symbol_;
}

// Names rarely share their first letter with the one they are compared to:
// that letter decides most comparisons of the pair tests.
inline bool Same(const char *a, const char *b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

inline bool IsHydrogen(const XSite &site) {
  const char *s = site.symbol_;
  return (s[0] == 'H' || s[0] == 'D') && s[1] == '\0';
}

// Up to seven partners stay inside the atom; more move its list into an
// array of its own.
inline void AddPartner(XAtom &a, long index) { a.bonded_.push_back(static_cast<int>(index)); }

// AddBond, with the marking of the two sites (a bond not drawn as a
// polyhedron edge) left to `markSites`.
template <class MarkSites>
int MakeBond(ObjVector<Bond> &bonds, long indexA, long indexB, XAtom &a, XAtom &b, char match,
             short specFlags, int specIndex, double length, MarkSites markSites) {
  if (a.bonded_.size() >= kMaxPartners || b.bonded_.size() >= kMaxPartners) return 0;
  const bool poly = (specFlags & BondSpec::SHOW_POLY) != 0;
  if (match == kMatchInOrder) {
    b.flags_ |= XAtom::SECOND_END;
  } else if (match == kMatchReversed) {
    a.flags_ |= XAtom::SECOND_END;
  } else if (match == kMatchSameName && poly) {
    if ((a.flags_ & XAtom::SECOND_END) || (b.flags_ & XAtom::FIRST_END)) {
      b.flags_ |= XAtom::FIRST_END;
      a.flags_ |= XAtom::SECOND_END;
    } else {
      a.flags_ |= XAtom::FIRST_END;
      b.flags_ |= XAtom::SECOND_END;
    }
  }
  if (match != kMatchAnyPair) {
    AddPartner(a, indexB);
    AddPartner(b, indexA);
  }
  Bond *bond = new Bond;
  const bool reversed = match == kMatchReversed;
  bond->atom1_ = reversed ? indexB : indexA;
  bond->atom2_ = reversed ? indexA : indexB;
  bond->spec_ = static_cast<short>(specIndex);
  bond->length_ = length;
  bond->flags_ = Bond::SHOWN;
  a.flags_ |= XAtom::HAS_BOND;
  b.flags_ |= XAtom::HAS_BOND;
  if (poly)
    bond->flags_ |= Bond::SPANS_POLY;
  else
    markSites();
  // The second atom may not be in the list yet: take the positions from the
  // atoms themselves.
  const XAtom &first = reversed ? b : a, &second = reversed ? a : b;
  const double v = static_cast<double>(second.p_[2] - first.p_[2]);
  if (std::fabs(v) - length > static_cast<double>(-1e-5f))
    bond->angle_ = v > 0.0 ? 0.0 : 180.0;
  else
    bond->angle_ = std::acos(v / length) * kRadToDeg;
  bonds.add(bond);
  return 1;
}


// Which names of a pair the rules give, read from the sites' texts.
struct NamesByText {
  const XSite &a, &b;
  bool FirstIsA1(const BondSpec &spec, unsigned long) const { return Same(spec.a1_, NameOf(a, spec)); }
  bool SecondIsA1(const BondSpec &spec, unsigned long) const { return Same(spec.a1_, NameOf(b, spec)); }
  bool FirstIsA2(const BondSpec &spec, unsigned long) const { return Same(spec.a2_, NameOf(a, spec)); }
  bool SecondIsA2(const BondSpec &spec, unsigned long) const { return Same(spec.a2_, NameOf(b, spec)); }
  bool BothNamesSame(const BondSpec &spec, unsigned long) const { return Same(spec.a1_, spec.a2_); }
};

// The same answers from a table made once per search (see SiteNames): two
// bits per rule and site, and one per rule for equal names.
struct NamesByTable {
  uint32_t a, b;
  const std::vector<unsigned char> &sameNames;
  bool FirstIsA1(const BondSpec &, unsigned long k) const { return (a >> (2 * k)) & 1u; }
  bool SecondIsA1(const BondSpec &, unsigned long k) const { return (b >> (2 * k)) & 1u; }
  bool FirstIsA2(const BondSpec &, unsigned long k) const { return (a >> (2 * k + 1)) & 1u; }
  bool SecondIsA2(const BondSpec &, unsigned long k) const { return (b >> (2 * k + 1)) & 1u; }
  bool BothNamesSame(const BondSpec &, unsigned long k) const { return sameNames[k] != 0; }
};

template <class Names, class MarkSites>
int TestPair(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XAtom &a, XAtom &b,
             unsigned long indexA, unsigned long indexB, unsigned long limit, int &counter,
             bool bothHydrogen, const Names &names, MarkSites markSites) {
  const float dx = a.p_[0] - b.p_[0], dy = a.p_[1] - b.p_[1], dz = a.p_[2] - b.p_[2];
  const double e = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
  if (specs.empty()) return -1;
  bool matched = false;
  for (unsigned long k = 0; k < specs.size(); k++) {
    BondSpec &spec = *specs[k];
    if (!(spec.minLength_ <= e && e <= spec.maxLength_)) continue;
    char kind = 0;
    if (spec.searchMode_ == 2) {
      kind = kMatchAnyPair;
    } else if (names.FirstIsA1(spec, k)) {
      if (spec.searchMode_ == 1)
        kind = names.SecondIsA1(spec, k) ? kMatchSameName : kMatchInOrder;
      else if (names.SecondIsA2(spec, k))
        kind = names.BothNamesSame(spec, k) ? kMatchSameName : kMatchInOrder;
    } else if (names.SecondIsA1(spec, k)) {
      if (spec.searchMode_ == 1 || names.FirstIsA2(spec, k)) kind = kMatchReversed;
    }
    if (!kind) continue;
    if (bothHydrogen && spec.searchMode_ != 0) continue;
    if (!matched) counter++;
    if (!(a.flags_ & XAtom::IN_LIST)) return -1;
    if (!matched) {
      a.count_++;
      if ((b.flags_ & XAtom::IN_LIST) || spec.boundaryMode_ > 0) b.count_++;
    }
    bool make;
    if (indexB < limit || (b.flags_ & XAtom::IN_LIST))
      make = true;
    else if (spec.boundaryMode_ == 0)
      make = false;
    else if (kind == kMatchReversed && spec.boundaryMode_ == 1)
      make = false;
    else if (kind == kMatchReversed && spec.boundaryMode_ == 2)
      make = true;
    else if (spec.boundaryMode_ == 2)
      make = true;
    else if (kind == kMatchSameName && (a.flags_ & XAtom::SECOND_END))
      make = false;
    else
      make = indexA < limit;
    if (!make) {
      matched = true;
      continue;
    }
    spec.flags_ &= static_cast<unsigned short>(~BondSpec::PROVISIONAL);
    return MakeBond(bonds, static_cast<long>(indexA), static_cast<long>(indexB), a, b, kind,
                    static_cast<short>(spec.flags_ & ~BondSpec::PROVISIONAL),
                    static_cast<int>(k), e, markSites);
  }
  return matched ? 0 : -1;
}


// The names each site has under the rules, as bits: two per rule (the
// site's name is the rule's first, second name) and one for hydrogen, so
// that a pair test reads no site. Made in one pass with the search radii;
// without the bits (more rules than they hold) pairs are tested by name.
class SiteNames {
 public:
  static constexpr unsigned long kMaxRules = 15;
  static constexpr uint32_t kHydrogen = 1u << 31;

  SiteNames(ObjVector<XSite> &sites, ObjVector<BondSpec> &specs, std::vector<float> &radius) {
    radius.assign(sites.size(), 0.0f);
    const bool bits = specs.size() <= kMaxRules;
    if (bits) bits_.assign(sites.size(), 0u);
    for (unsigned long i = 0; i < sites.size(); i++) {
      const XSite &s = *sites[i];
      uint32_t v = 0;
      for (unsigned long k = 0; k < specs.size(); k++) {
        const BondSpec &b = *specs[k];
        const char *name = NameOf(s, b);
        const bool first = Same(b.a1_, name), second = Same(b.a2_, name);
        const bool applies = b.searchMode_ >= 1 || first || second;
        if (applies && b.maxLength_ > radius[i]) radius[i] = b.maxLength_;
        if (bits) v |= (first ? 1u : 0u) << (2 * k) | (second ? 1u : 0u) << (2 * k + 1);
      }
      if (bits) bits_[i] = v | (IsHydrogen(s) ? kHydrogen : 0u);
    }
    Keep(specs);
  }

  // After the rules changed (a rule removed): the bits are made again.
  void Refresh(ObjVector<XSite> &sites, ObjVector<BondSpec> &specs) {
    if (Unchanged(specs)) return;
    std::vector<float> unused;
    *this = SiteNames(sites, specs, unused);
  }

  // TestAtomPair for atoms a and b of sites siteA and siteB (the sites of
  // their site_ entries). The sites a bond marks are marked by Mark().
  int Test(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XSite &siteA, XSite &siteB,
           XAtom &a, XAtom &b, unsigned long indexA, unsigned long indexB, unsigned long limit,
           int &counter) {
    if (bits_.empty() || !Unchanged(specs))
      return TestAtomPair(specs, bonds, siteA, siteB, a, b, indexA, indexB, limit, counter);
    const size_t sa = static_cast<size_t>(a.site_), sb = static_cast<size_t>(b.site_);
    const uint32_t A = bits_[sa], B = bits_[sb];
    return TestPair(specs, bonds, a, b, indexA, indexB, limit, counter, (A & B & kHydrogen) != 0,
                    NamesByTable{A, B, sameNames_}, [&] {
                      if (marked_.empty()) marked_.assign(bits_.size(), 0);
                      marked_[sa] = marked_[sb] = 1;
                    });
  }

  // The sites marked by bonds of the pair tests get their flag.
  void Mark(ObjVector<XSite> &sites) {
    for (size_t i = 0; i < marked_.size() && i < sites.size(); i++)
      if (marked_[i]) sites[i]->flags_ |= XSite::BOND_RESULT_2;
    marked_.clear();
  }

  // The tables go back once no pair is tested any more.
  void Release() {
    std::vector<uint32_t>().swap(bits_);
    std::vector<const BondSpec *>().swap(rules_);
    std::vector<unsigned char>().swap(sameNames_);
    std::vector<unsigned char>().swap(marked_);
  }

 private:
  void Keep(ObjVector<BondSpec> &specs) {
    rules_.clear();
    sameNames_.clear();
    for (unsigned long k = 0; k < specs.size(); k++) {
      rules_.push_back(specs[k]);
      sameNames_.push_back(Same(specs[k]->a1_, specs[k]->a2_) ? 1 : 0);
    }
  }
  // The rules are the ones the bits were made for, with the same names.
  bool Unchanged(ObjVector<BondSpec> &specs) const {
    if (specs.size() != rules_.size()) return false;
    for (unsigned long k = 0; k < specs.size(); k++)
      if (specs[k] != rules_[k]) return false;
    return true;
  }

  std::vector<uint32_t> bits_;
  std::vector<const BondSpec *> rules_;
  std::vector<unsigned char> sameNames_;
  std::vector<unsigned char> marked_;
};

}  // namespace bondsearch
