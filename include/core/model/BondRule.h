// A bond specification: which atom pairs the bond search joins, over which
// distances, and how the bonds it makes are drawn.
#pragma once

#include "base/Object.h"

class BondSpec : public CloneableObj {
 public:
  // Drawing values come from the default style of the settings.
  BondSpec();
  BondSpec(const BondSpec &src) = default;
  ~BondSpec() override {}
  CloneableObj *Clone(unsigned flags) override;

  // Stores a name into a1_ or a2_, cut to NAME_LEN characters.
  static void SetName(char *dst, const char *name);
  // The flag word of a rule read from a file, from its "polyhedra" and "by
  // label" values (0 or 1 as written): ALWAYS, with SHOW_POLY and BY_LABEL
  // for the values that are set. Any value other than 0 counts as set and
  // turns on its own bit only.
  static unsigned short FileFlags(int showPoly, int byLabel);

  // The forms of a rule's line in the files. Both begin with the rule's
  // number (0 closes the list) and its two names.
  enum class LineForm {
    // "number a1 a2 min max search boundary poly label style radius width red
    // green blue": the native file's SBOND block; the style file writes the
    // first ten values.
    CURRENT,
    // "number a1 a2 max search boundary poly min label": the SBOND block of
    // native files before 2.10.0, where search mode 2 with any boundary
    // mode added the partners of boundary atoms recursively.
    BEFORE_2_10,
  };
  // A new rule from one line in `form`; null for the closing line (number
  // 0) and for a line that gives no number. Values missing at the end of the
  // line keep the defaults of a new rule, and the flags come from FileFlags.
  // A name longer than NAME_LEN (up to 255 characters) is read whole and
  // cut, so that the values after it stay in place.
  static BondSpec *FromLine(const char *line, LineForm form);

  enum { NAME_LEN = 10 };
  // Flag bits.
  enum {
    ALWAYS = 0x1,       // always set
    SELECTED = 0x2,     // selected in the object lists
    SHOW_POLY = 0x4,    // the bonds it makes span coordination polyhedra
    BY_LABEL = 0x8,     // a1_/a2_ are site labels, not element symbols
    PROVISIONAL = 0x10, // proposed by the bond search, not yet accepted
  };

  // 0 or below: pairs a1-a2; 1: a1 to any atom; 2: any pair (molecules).
  int searchMode_;
  // 0: no atoms beyond the drawing boundary; 1: add the partner atoms of a1
  // atoms inside it; 2: add them recursively while either end is shown.
  int boundaryMode_;
  float maxLength_;  // longest bond in angstrom, inclusive
  float minLength_;  // shortest bond in angstrom, inclusive
  char a1_[NAME_LEN + 1];
  char a2_[NAME_LEN + 1];
  float radius_;     // cylinder radius in angstrom
  float width_;      // line width in pixels
  unsigned char colour_[4];  // RGB and a spare byte
  unsigned char style_;      // drawing style of the bonds
  unsigned short flags_;
};
