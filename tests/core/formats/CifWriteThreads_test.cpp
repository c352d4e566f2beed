// The CIF writer makes the site rows of a large phase on several threads:
// run under the thread checker, the rows of every thread must come out
// whole and in the order of the sites.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/formats/CifWrite.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/Parallel.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// Writes a P 1 phase of n sites labelled Si0, Si1, ... (the site `repeat`,
// when not negative, carries the label of site 5) and checks every row.
void WriteAndCheckRows(unsigned long n, long repeat) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  Crystal &phase = *scene->phases_[0];
  UnitCell &cell = phase.cell_;
  for (int k = 0; k < 3; k++) {
    cell.cellParam_[k] = 100.0f;
    cell.cellParam_[k + 3] = 90.0f;
  }
  cell.setSpgNumber(1, 1);
  cell.UpdateMatrices();
  cell.createSymmetryOP();
  for (unsigned long i = 0; i < n; i++) {
    XSite *s = new XSite;
    s->SetLabel(("Si" + std::to_string(static_cast<long>(i) == repeat ? 5 : i)).c_str());
    s->SetSymbol(i % 2 ? "Si" : "O");
    s->xyz_[0] = static_cast<float>(i) / static_cast<float>(n);
    s->xyz_[1] = static_cast<float>(i % 331) / 331.0f;
    s->xyz_[2] = 0.25f;
    s->occupancy_ = i % 5 ? 1.0f : 0.5f;
    s->isoDisp_ = 0.01f + static_cast<float>(i % 7) * 0.001f;
    phase.sites_.add(s);
  }
  // The names the writer makes site after site on one thread.
  const std::vector<std::string> labels = UniqueCifLabels(phase.sites_);
  if (repeat >= 0) {
    ASSERT_NE(labels[repeat], "Si5");
  }
  TempDir dir;
  const std::string path = dir / "large.cif";
  OutputCapture quiet;
  ASSERT_EQ(exportCIFfile(path, *scene), 0);
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line) && line != "   _atom_site_type_symbol") {
  }
  unsigned long i = 0;
  for (; std::getline(in, line) && !line.empty(); i++) {
    ASSERT_LT(i, n);
    std::istringstream row(line);
    std::string label, occupancy, x, y, z, kind, iso, symbol;
    row >> label >> occupancy >> x >> y >> z >> kind >> iso >> symbol;
    ASSERT_EQ(label, labels[i]) << line;
    ASSERT_EQ(symbol, i % 2 ? "Si" : "O") << line;
    ASSERT_EQ(occupancy, i % 5 ? "1.0" : "0.5000") << line;
  }
  EXPECT_EQ(i, n);
  Object::Release(scene);
}

}  // namespace

TEST(CifWriteThreads, RowsOfEveryThreadFollowTheSites) {
  if (UsableThreads(8) < 2) GTEST_SKIP() << "one processor: the rows are made on one thread";
  WriteAndCheckRows(70000, -1);
}

// The labels are checked on the row threads; a label met twice in a later
// round makes the names again on one thread, and the rows with them.
TEST(CifWriteThreads, ALabelMetTwiceIsRenamedAsOnOneThread) {
  if (UsableThreads(8) < 2) GTEST_SKIP() << "one processor: the rows are made on one thread";
  WriteAndCheckRows(70000, 69000);
}
