// The shipped space-group tables against fixtures written by
// tools/data/gen_spacegroup_tables.py (cctbx) and tools/data/gen_magnetic_table.py
// (spglib's magnetic database).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/SymOpText.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

// The digest the fixture scripts compute: the sorted set of operators, each
// as 9 rotation integers, 3 translations in 1/48 (mod 48) and the
// time-reversal sign, hashed with 64-bit FNV-1a over 4 little-endian bytes
// per value.
uint64_t OperatorDigest(const ObjVector<MatrixD> &ops, size_t &count) {
  std::set<std::vector<long>> rows;
  for (unsigned long k = 0; k < ops.size(); k++) {
    const MatrixD &w = *ops[k];
    std::vector<long> row;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) row.push_back(std::lround(w(i, j)));
    for (int i = 0; i < 3; i++) {
      double t = w(i, 3) * 48;
      long r = std::lround(t);
      EXPECT_NEAR(t, r, 1e-6) << "translation not in 48ths";
      row.push_back(((r % 48) + 48) % 48);
    }
    row.push_back(std::lround(w(3, 3)));
    rows.insert(row);
  }
  count = rows.size();
  uint64_t h = 0xcbf29ce484222325ull;
  for (const auto &row : rows)
    for (long v : row) {
      uint32_t u = static_cast<uint32_t>(v);
      for (int k = 0; k < 4; k++) {
        h ^= (u >> (8 * k)) & 0xff;
        h *= 0x100000001b3ull;
      }
    }
  return h;
}

std::vector<std::vector<std::string>> ReadFixture(const std::string &name) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "spacegroup/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::string> f;
    std::string w;
    while (s >> w) f.push_back(w);
    rows.push_back(f);
  }
  return rows;
}

class ShippedTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    progvar = NORIX_DATA_DIR;
    _SpaceGroup::ClearTables();
    loaded_ = _SpaceGroup::LoadSpaceGroupStd();
  }
  static void TearDownTestSuite() { _SpaceGroup::ClearTables(); }
  static bool loaded_;
};
bool ShippedTables::loaded_ = false;

TEST_F(ShippedTables, OrdinarySettingsMatchCctbx) {
  ASSERT_TRUE(loaded_);
  auto rows = ReadFixture("settings.txt");
  ASSERT_EQ(rows.size(), 739u);
  std::map<int, int> perNumber;
  int wyckoffTotal = 0, wyckoffFirst = 0;
  for (const auto &f : rows) {
    const int n = std::stoi(f[0]), s = std::stoi(f[1]);
    const size_t order = std::stoul(f[2]);
    const unsigned long nw = std::stoul(f[3]);
    const uint64_t digest = std::stoull(f[4], nullptr, 16);
    std::string name;
    for (size_t k = 5; k < f.size(); k++) name += (k > 5 ? " " : "") + f[k];
    perNumber[n]++;
    SCOPED_TRACE("setting " + f[0] + ":" + f[1]);
    ASSERT_LE(static_cast<unsigned long>(s), spaceGroup[n - 1].size());
    const _SpaceGroup &sg = *spaceGroup[n - 1][s - 1];
    EXPECT_EQ(sg.ops_.size(), order);  // one operator per element of the group
    size_t distinct = 0;
    EXPECT_EQ(OperatorDigest(sg.ops_, distinct), digest);
    EXPECT_EQ(distinct, order);
    EXPECT_EQ(sg.wyckoff_.size(), nw);
    EXPECT_EQ(name, sg.name_);
    EXPECT_EQ(sg.flags_, 0);
    wyckoffTotal += static_cast<int>(sg.wyckoff_.size());
    if (s == 1) wyckoffFirst += static_cast<int>(sg.wyckoff_.size());
    // The centring copies follow the first order / latticePoints operators.
    ASSERT_GT(sg.latticePoints_, 0);
    EXPECT_EQ(order % sg.latticePoints_, 0u);
  }
  EXPECT_EQ(perNumber.size(), 230u);
  for (int n = 1; n <= 230; n++) EXPECT_EQ(nSpgSetting[n - 1], perNumber[n]) << n;
  EXPECT_EQ(wyckoffTotal, 5125);
  EXPECT_EQ(wyckoffFirst, 1731);
}

TEST_F(ShippedTables, SettingCountsAndClasses) {
  ASSERT_TRUE(loaded_);
  EXPECT_EQ(nSpgSetting[0], 7);
  EXPECT_EQ(nSpgSetting[13], 18);
  EXPECT_EQ(nSpgSetting[47], 12);  // 48: two origins times six axis settings
  EXPECT_EQ(nSpgSetting[61], 6);   // 62, whatever magnetic groups follow
  EXPECT_GT(spaceGroup[61].size(), 6u);
  EXPECT_EQ(nSpgSetting[165], 2);
  EXPECT_EQ(nSpgSetting[226], 2);
  EXPECT_STREQ(spaceGroup[61][0]->name_, "P n m a");
  EXPECT_STREQ(spaceGroup[18][0]->name_, "P 21 21 21");
  EXPECT_STREQ(spaceGroup[63][0]->name_, "C m c e");
  EXPECT_STREQ(spaceGroup[0][0]->name_, "P 1");
  EXPECT_STREQ(spaceGroup[32][0]->name_, "P n a 21");
  EXPECT_STREQ(spaceGroup[32][1]->name_, "P b n 21");  // derived b a -c
  EXPECT_STREQ(spaceGroup[19][0]->name_, "C 2 2 21");
  struct Case {
    int n, system, laue;
  } cases[] = {{1, 1, 1}, {2, 1, 1}, {14, 2, 2}, {62, 3, 3}, {88, 4, 4}, {139, 4, 5},
               {148, 5, 6}, {166, 5, 7}, {176, 6, 8}, {194, 6, 9}, {205, 7, 10}, {225, 7, 11}};
  for (const Case &c : cases) {
    // The classes belong to the ordinary settings.
    for (unsigned long s = 0; s < nSpgSetting[c.n - 1]; s++) {
      EXPECT_EQ(spaceGroup[c.n - 1][s]->crystalSystem_, c.system) << c.n;
      EXPECT_EQ(spaceGroup[c.n - 1][s]->laueClass_, c.laue) << c.n;
    }
  }
  // F m -3 m: 48 operators listed (24 with their inversion partners), four
  // lattice points, 192 in all.
  const _SpaceGroup &fm3m = *spaceGroup[224][0];
  EXPECT_EQ(fm3m.centro_, 1);
  EXPECT_EQ(fm3m.latticePoints_, 4);
  EXPECT_EQ(fm3m.ops_.size(), 192u);
  // The rhombohedral axes of R -3 m carry no centring.
  EXPECT_EQ(spaceGroup[165][0]->latticePoints_, 3);
  EXPECT_EQ(spaceGroup[165][1]->latticePoints_, 1);
  EXPECT_STREQ(spaceGroup[165][1]->name_, "R -3 m");
}

TEST_F(ShippedTables, WyckoffPositionsProjectOntoThemselves) {
  ASSERT_TRUE(loaded_);
  // Applied twice, a representative gives what it gave once (it projects),
  // and the last position of F m -3 m is 4a at the origin.
  for (int n = 1; n <= 230; n++) {
    for (int s = 0; s < nSpgSetting[n - 1]; s++) {
      const _SpaceGroup &sg = *spaceGroup[n - 1][s];
      for (unsigned long k = 0; k < sg.wyckoff_.size(); k++) {
        const Matrix4D &c = sg.wyckoff_[k]->coord_;
        Matrix4D cc;
        cc.GeMM(c, c);
        Matrix4D diff;
        for (int i = 0; i < 3; i++)
          for (int j = 0; j < 4; j++)
            ASSERT_NEAR(cc(i, j) - (j == 3 ? std::floor(cc(i, j) - c(i, j) + 0.5) : 0), c(i, j),
                        1e-9)
                << n << ":" << s + 1 << " " << sg.wyckoff_[k]->letter_;
      }
    }
  }
  const _SpaceGroup &fm3m = *spaceGroup[224][0];
  const Wyckoff &a = *fm3m.wyckoff_[fm3m.wyckoff_.size() - 1];
  EXPECT_EQ(a.letter_, 'a');
  EXPECT_EQ(a.multiplicity_, 4);
  EXPECT_STREQ(a.siteSymmetry_, "m -3 m");
  EXPECT_EQ(fm3m.wyckoff_[0]->multiplicity_, 192);
}

TEST_F(ShippedTables, MagneticGroupsMatchSpglib) {
  ASSERT_TRUE(loaded_);
  auto rows = ReadFixture("magnetic.txt");
  ASSERT_EQ(rows.size(), 1651u);
  std::map<std::string, const _SpaceGroup *> byBns;
  size_t magnetic = 0;
  for (int n = 1; n <= 230; n++) {
    const ObjVector<_SpaceGroup> &list = spaceGroup[n - 1];
    for (unsigned long s = 0; s < list.size(); s++) {
      const bool isMagnetic = (list[s]->flags_ & 0x20) != 0;
      // Ordinary settings first, magnetic ones after them.
      EXPECT_EQ(isMagnetic, s >= nSpgSetting[n - 1]) << n << ":" << s + 1;
      if (!isMagnetic) continue;
      magnetic++;
      byBns[std::to_string(n) + "." + std::to_string(list[s]->bnsIndex_)] = list[s];
    }
  }
  EXPECT_EQ(magnetic, 1651u);
  std::map<int, int> types;
  for (const auto &f : rows) {
    SCOPED_TRACE("BNS " + f[1]);
    types[std::stoi(f[2])]++;
    auto it = byBns.find(f[1]);
    ASSERT_NE(it, byBns.end());
    size_t distinct = 0;
    EXPECT_EQ(OperatorDigest(it->second->ops_, distinct), std::stoull(f[4], nullptr, 16));
    EXPECT_EQ(distinct, std::stoul(f[3]));
    EXPECT_EQ(it->second->ops_.size(), std::stoul(f[3]));
  }
  EXPECT_EQ(types[1], 230);
  EXPECT_EQ(types[2], 230);
  EXPECT_EQ(types[3], 674);
  EXPECT_EQ(types[4], 517);

  const _SpaceGroup &pnma = *byBns.at("62.448");
  EXPECT_STREQ(pnma.name_, "Pn'ma'");
  EXPECT_STREQ(pnma.ogName_, "62.8.509 Pn'ma'");
  EXPECT_TRUE(pnma.ogToBns_.IsIdentityMatrix());
  ASSERT_EQ(pnma.wyckoff_.size(), 4u);
  EXPECT_EQ(pnma.wyckoff_[1]->multiplicity_, 4);
  EXPECT_EQ(pnma.wyckoff_[1]->letter_, 'c');
  EXPECT_EQ(pnma.wyckoff_[1]->coord_(1, 3), 0.25);
  // A type IV group: OG to BNS doubles c.
  const _SpaceGroup &ps1 = *byBns.at("1.3");
  EXPECT_EQ(ps1.ogToBns_(2, 2), 2.0);
  EXPECT_EQ(ps1.ops_.size(), 2u);
  EXPECT_EQ((*ps1.ops_[1])(3, 3), -1.0);
}

// Every operator line of the ordinary table, read and written again, is the
// same text; every operator in memory survives the text and back.
TEST_F(ShippedTables, OperatorTextRoundTrip) {
  ASSERT_TRUE(loaded_);
  FILE *fp = std::fopen((std::string(NORIX_DATA_DIR) + "spgra.dat").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::string line;
  int lines = 0;
  while (more_lines(fp)) {
    get_line(line, fp);
    if (line.empty() || line[0] == '#' || line[0] == ' ' || std::isdigit(line[0])) continue;
    Matrix4D M;
    UnitCell::convertXYZ2Matrix_Q4(line.c_str(), M);
    std::string out;
    SymOpText::Convert2String(M, 3, out, SymOpText::kXYZ, ",", 1.0);
    EXPECT_EQ(out, line);
    lines++;
  }
  std::fclose(fp);
  EXPECT_GT(lines, 2000);

  UnitCell magneticCell;
  magneticCell.setMagnetic(true);
  static const char *const names4[4] = {"x", "y", "z", ""};
  for (int n = 1; n <= 230; n++) {
    for (unsigned long s = 0; s < spaceGroup[n - 1].size(); s++) {
      const _SpaceGroup &sg = *spaceGroup[n - 1][s];
      for (unsigned long k = 0; k < sg.ops_.size(); k++) {
        const MatrixD &w = *sg.ops_[k];
        std::string text;
        magneticCell.convertMatrix2String_mxmymz(w, text);
        // "x, y, z, +1;  mx, my, mz": the operator with its time reversal.
        std::string op = text.substr(0, text.find(';'));
        Matrix4D back;
        SymOpText::SetFromString(back, op.c_str(), names4, 4);
        ASSERT_TRUE(back.IsEqualTo(w)) << n << ":" << s + 1 << " " << text;
      }
      for (unsigned long k = 0; k < sg.wyckoff_.size(); k++) {
        const Matrix4D &c = sg.wyckoff_[k]->coord_;
        std::string text;
        UnitCell::convertMatrix2String_xyz(c, text);
        Matrix4D back;
        UnitCell::convertXYZ2Matrix_Q4(text.c_str(), back);
        ASSERT_TRUE(back.IsEqualTo(c)) << n << ":" << s + 1 << " " << text;
      }
    }
  }
}

}  // namespace

namespace {

// Every setting of the table as text: number, name, operators, Wyckoff
// positions and the magnetic fields.
std::string TableSummary() {
  std::string out;
  for (int n = 1; n <= 230; n++) {
    const ObjVector<_SpaceGroup> &list = spaceGroup[n - 1];
    for (unsigned long s = 0; s < list.size(); s++) {
      const _SpaceGroup &sg = *list[s];
      size_t distinct = 0;
      out += std::to_string(n) + " " + sg.name_ + " " + sg.ogName_ + " " +
             std::to_string(sg.ops_.size()) + " " + std::to_string(sg.wyckoff_.size()) + " " +
             std::to_string(sg.bnsIndex_) + " " +
             std::to_string(OperatorDigest(sg.ops_, distinct)) + "\n";
    }
  }
  return out;
}

}  // namespace

// The library's start-up puts the magnetic groups off. The first use of
// the whole table reads them, so the table is the same as when everything
// is read at once, even when it is used right away.
TEST_F(ShippedTables, MagneticGroupsReadOnAWorkerThreadAreWaitedFor) {
  ASSERT_TRUE(loaded_);
  const std::string whole = TableSummary();
  for (int round = 0; round < 3; round++) {
    _SpaceGroup::ClearTables();
    ASSERT_TRUE(_SpaceGroup::ReadSpaceGroupData());
    ASSERT_TRUE(_SpaceGroup::StartReadingMagneticData());
    // The last numbers are the last filled.
    EXPECT_EQ(spaceGroup[229].size(), static_cast<unsigned long>(nSpgSetting[229]) + 5u);
    EXPECT_EQ(TableSummary(), whole);
  }
  // A start-up that empties the tables drops a reading put off; the table
  // then holds one copy of every group.
  ASSERT_TRUE(_SpaceGroup::StartReadingMagneticData());
  _SpaceGroup::ClearTables();
  ASSERT_TRUE(_SpaceGroup::LoadSpaceGroupStd());
  EXPECT_EQ(TableSummary(), whole);
}

// Lookups of ordinary settings leave the magnetic groups unread: a setting
// by number, a symbol with blanks, a cell identified from its operators.
// A one-word symbol may be a magnetic one and reads them, and so does any
// use of a whole list.
TEST_F(ShippedTables, OrdinaryLookupsLeaveTheMagneticGroupsUnread) {
  ASSERT_TRUE(loaded_);
  const std::string whole = TableSummary();
  _SpaceGroup::ClearTables();
  ASSERT_TRUE(_SpaceGroup::ReadSpaceGroupData());
  ASSERT_TRUE(_SpaceGroup::StartReadingMagneticData());
  auto unread = [] { return spaceGroup.MagneticReadingPending(); };
  ASSERT_TRUE(unread());

  const _SpaceGroup *fm3m = UnitCell::tableSetting(225, 1);
  ASSERT_NE(fm3m, nullptr);
  EXPECT_STREQ(fm3m->name_, "F m -3 m");
  EXPECT_EQ(UnitCell::getSpgNumberFromName("P 1 21/c 1"), 14);
  EXPECT_EQ(UnitCell::getSpgNumberFromName("Q 9 9"), -1);
  UnitCell cell;
  EXPECT_EQ(cell.setStandardName("P n m a", 1), 62);
  ObjVector<MatrixD> ops;
  for (const char *text : {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}) {
    Matrix4D *op = new Matrix4D;
    SymOpText::SetFromString(*op, text, SymOpText::kXYZQ, 3, false);
    ops.add(op);
  }
  UnitCell identified;
  EXPECT_EQ(identified.setSpgFromSymmetryOP(ops), 14);
  EXPECT_TRUE(unread());

  // The BNS symbol of a magnetic group is found, as with the whole table.
  EXPECT_EQ(UnitCell::getSpgNumberFromName("P_S1"), 1);
  EXPECT_FALSE(unread());
  EXPECT_EQ(TableSummary(), whole);

  _SpaceGroup::ClearTables();
  ASSERT_TRUE(_SpaceGroup::ReadSpaceGroupData());
  ASSERT_TRUE(_SpaceGroup::StartReadingMagneticData());
  ASSERT_TRUE(unread());
  EXPECT_EQ(spaceGroup[0].size(), static_cast<unsigned long>(nSpgSetting[0]) + 3u);
  EXPECT_FALSE(unread());
  EXPECT_EQ(TableSummary(), whole);
}

// Ordinary lookups on one thread while the first use of the whole lists on
// another reads the magnetic groups put off. The lists the lookups read are
// never touched by that reading (neither grown nor moved), so every lookup
// finds its setting and nothing is read from memory being reallocated (the
// address-sanitized build would stop on it).
TEST_F(ShippedTables, OrdinaryLookupsRunWhileAnotherThreadReadsTheMagneticGroups) {
  ASSERT_TRUE(loaded_);
  const std::string whole = TableSummary();
  std::vector<std::vector<std::string>> names(230);
  for (int n = 0; n < 230; n++)
    for (unsigned long s = 0; s < nSpgSetting[n]; s++) names[n].push_back(spaceGroup[n][s]->name_);

  for (int round = 0; round < 3; round++) {
    _SpaceGroup::ClearTables();
    ASSERT_TRUE(_SpaceGroup::ReadSpaceGroupData());
    ASSERT_TRUE(_SpaceGroup::StartReadingMagneticData());
    ASSERT_TRUE(spaceGroup.MagneticReadingPending());
    std::vector<const void *> storage(230);
    for (int n = 0; n < 230; n++) storage[n] = spaceGroup.OrdinaryList(n).v.data();

    std::atomic<bool> go{false}, done{false};
    std::thread wholeUser([&] {
      while (!go.load()) std::this_thread::yield();
      spaceGroup.FinishReading();
      done.store(true);
    });
    long passes = 0, wrong = 0;
    go.store(true);
    do {
      for (int n = 0; n < 230; n++) {
        const ObjVector<_SpaceGroup> &list = spaceGroup.OrdinaryList(n);
        const unsigned long count = spaceGroup.OrdinaryCount(n);
        wrong += count != names[n].size();
        for (unsigned long s = 0; s < count && s < names[n].size(); s++)
          wrong += names[n][s] != list[s]->name_;
        const _SpaceGroup *first = UnitCell::tableSetting(n + 1, 1);
        wrong += first == nullptr || names[n][0] != first->name_;
      }
      passes++;
    } while (!done.load());
    wholeUser.join();
    EXPECT_EQ(wrong, 0) << "in " << passes << " passes";
    EXPECT_FALSE(spaceGroup.MagneticReadingPending());
    // Numbers whose ordinary list grew or moved while the magnetic groups
    // were read.
    std::vector<int> touched;
    for (int n = 0; n < 230; n++)
      if (spaceGroup.OrdinaryList(n).size() != names[n].size() ||
          static_cast<const void *>(spaceGroup.OrdinaryList(n).v.data()) != storage[n])
        touched.push_back(n + 1);
    EXPECT_TRUE(touched.empty()) << touched.size() << " lists, the first of number "
                                 << touched[0];
    EXPECT_EQ(TableSummary(), whole);
  }
}
