#include "core/model/BVParm.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/BondRule.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

// One entry per distinct first atom (cation) of the 2013 table, in the order
// of its first appearance in the file.
const int max_coord[BV_COORD_COUNT] = {
    6, 8, 6, 9, 6, 6, 6, 12, 6, 8, 8, 6, 6, 12, 12, 12, 8, 6, 8,  8, 8, 12, 6,
    9, 9, 10, 10, 8, 6, 9, 6, 2, 8, 8, 10, 6, 8, 6, 12, 10, 12, 8, 9, 8, 8, 7,
    6, 12, 8, 12, 6, 6, 8, 2, 6, 6, 9, 12, 6, 8, 8, 9, 6, 8, 14, 6, 6, 6, 6,
    6, 8, 6, 6, 9, 8, 12, 8, 9, 6, 6, 12, 8, 12, 9, 12, 8, 6, 6, 9, 9, 8, 9};

static const char kBVFileName[] = "bvparm2013.cif";

int ReadBVParm(ObjVector<BondSpec> &specs) {
  std::string path = progvar + kBVFileName;
  return ReadBVParm(specs, path.c_str());
}

namespace {

bool IsSkippedLine(const char *line) {
  while (*line == ' ' || *line == '\t') line++;
  return *line == '\0' || *line == '#';
}

// The rows of one cation. The coordination number of a cation is looked up
// by the position of its first appearance; a cation that comes back later in
// the file (the 2013 table repeats one Cf row after the Cl block) returns to
// its own group instead of opening a new one, which would shift every later
// cation against the coordination table.
struct Group {
  std::string name;
  unsigned long start;  // first specification the group made
  int index;            // position among the cations
};

}  // namespace

int ReadBVParm(ObjVector<BondSpec> &specs, const char *path) {
  FILE *fp = std::fopen(path, "r");
  if (!fp) {
    IO::PrintError("Failed to open (%s).\n", kBVFileName);
    return 0;
  }

  const unsigned long first = specs.size();
  std::vector<Group> groups;
  int cur = -1;
  bool inLoop = false;
  bool reportedOverflow = false;
  char buf[256];

  while (more_lines(fp)) {
    get_line(buf, sizeof buf, fp);
    if (IsSkippedLine(buf)) continue;
    if (!inLoop) {
      if (std::strstr(buf, "_valence_param_details")) inLoop = true;
      continue;
    }

    char a1[64], a2[64], ref[64], details[64];
    int v1, v2;
    float r0, b;
    if (std::sscanf(buf, "%63s %d %63s %d %f %f %63s %63s", a1, &v1, a2, &v2, &r0, &b,
                    ref, details) != 8)
      continue;
    // Names are cut to the length a bond rule stores.
    a1[BondSpec::NAME_LEN] = '\0';
    a2[BondSpec::NAME_LEN] = '\0';

    if (cur < 0 || groups[cur].name != a1) {
      cur = -1;
      for (size_t g = 0; g < groups.size(); g++)
        if (groups[g].name == a1) cur = (int)g;
      if (cur < 0) {
        groups.push_back(Group{a1, specs.size(), (int)groups.size()});
        cur = (int)groups.size() - 1;
      }
    }
    const Group &grp = groups[cur];
    if (grp.index >= BV_COORD_COUNT) {
      if (!reportedOverflow)
        IO::PrintError("%s lists more cations than the coordination table holds (%d); "
                       "the rows of %s and of later new cations are skipped.\n",
                       kBVFileName, (int)BV_COORD_COUNT, a1);
      reportedOverflow = true;
      continue;
    }
    // Valence 0 (a row such as "I 0 I 0") has no bond-valence length: the
    // logarithm would make the longest bond infinite.
    if (v1 == 0) continue;

    // Length of one bond carrying the valence shared among N bonds:
    // s = |v| / N and s = exp((R0 - L) / b).
    double n = max_coord[grp.index];
    double len = (double)r0 - (double)b * std::log(std::fabs((double)v1) / n);
    // A length a float cannot hold would become an endless bond.
    if (!(std::fabs(len) <= FLT_MAX)) continue;
    float length = (float)len;

    BondSpec *found = nullptr;
    for (unsigned long i = grp.start; i < specs.size(); i++) {
      BondSpec *s = specs[i];
      if (std::strcmp(s->a1_, a1) == 0 && std::strcmp(s->a2_, a2) == 0) {
        found = s;
        break;
      }
    }
    if (found) {
      if (length > found->maxLength_) found->maxLength_ = length;
    } else {
      BondSpec *s = new BondSpec;
      BondSpec::SetName(s->a1_, a1);
      BondSpec::SetName(s->a2_, a2);
      s->maxLength_ = length;
      if (std::strcmp(a1, "H") == 0) s->flags_ |= BondSpec::SHOW_POLY;
      specs.add(s);
    }
  }
  std::fclose(fp);

  // Only the specifications made here get the margin: the caller's own stay
  // as they were.
  for (unsigned long i = first; i < specs.size(); i++) {
    BondSpec *s = specs[i];
    s->maxLength_ += 0.2f;
    IO::Printf("%2s %2s %f\n", s->a1_, s->a2_, s->maxLength_);
  }
  return 1;
}
