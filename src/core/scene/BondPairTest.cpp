/*
 * Tests and bonds one atom pair by comparing name texts, flagging both sites at once, whereas
 * SiteNames::Test reads bits and leaves the flags to Mark().
 */
#include "core/scene/BondSearch.h"

#include "BondPairTest.h"

using namespace bondsearch;

int AddBond(ObjVector<Bond> &bonds, long indexA, long indexB, XSite &siteA, XSite &siteB,
            XAtom &a, XAtom &b, char match, short specFlags, int specIndex, double length) {
  // Returns 0 with nothing changed when either partner list is full; the lambda is skipped for
  // SHOW_POLY rules.
  return MakeBond(bonds, indexA, indexB, a, b, match, specFlags, specIndex, length, [&] {
    siteA.flags_ |= XSite::BOND_RESULT_2;
    siteB.flags_ |= XSite::BOND_RESULT_2;
  });
}

// Gives 1 for a bond, 0 for a match without one, otherwise -1.
int TestAtomPair(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XSite &siteA, XSite &siteB,
                 XAtom &a, XAtom &b, unsigned long indexA, unsigned long indexB,
                 unsigned long limit, int &counter) {
  // Two H or D atoms can bond only through a rule whose searchMode_ is 0.
  const bool bothHydrogen = IsHydrogen(siteA) && IsHydrogen(siteB);
  return TestPair(specs, bonds, a, b, indexA, indexB, limit, counter, bothHydrogen,
                  NamesByText{siteA, siteB}, [&] {
                    siteA.flags_ |= XSite::BOND_RESULT_2;
                    siteB.flags_ |= XSite::BOND_RESULT_2;
                  });
}
