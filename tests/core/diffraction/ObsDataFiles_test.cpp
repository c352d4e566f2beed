// Observed powder patterns: the readers chosen by extension, and the int
// and xy writers read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/util/TextSource.h"

namespace {

// A scratch folder for the files of one test.
class ObsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/norix_obsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    set_.CreateExpCond(0);
    set_.CreateObsData(0);
  }
  void TearDown() override {
    for (const std::string &f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string &name, const std::string &text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    files_.push_back(path);
    return path;
  }
  std::string Read(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ObsDataPowder &obs() { return *static_cast<ObsDataPowder *>(set_.obsData_.get()); }

  std::string dir_;
  std::vector<std::string> files_;
  DataSet set_;
};

std::string PtnHeader(const char *line14) {
  std::string s;
  for (int i = 1; i <= 13; i++) s += "header line " + std::to_string(i) + "\n";
  return s + line14 + "\n";
}

struct ReadCase {
  const char *name;
  std::string text;
  std::vector<double> x, y;
};

TEST_F(ObsFiles, EachLayoutByExtension) {
  const ReadCase cases[] = {
      // Extensions are compared in lower case; up to four values a line.
      {"pattern.ASC",
       "*TYPE\t= RAW\n*START\t=  10.0\n*STEP\t=  0.02\n*COUNT\t=  5\n100, 200, 300\n"
       "400,500\n*END\n600\n",
       {10.0, 10.02, 10.04, 10.06, 10.08},
       {100, 200, 300, 400, 500}},
      // A blank data line adds no point but advances 2theta; the last line
      // has no line end and is read.
      {"plate.ptn", PtnHeader("3,20.0,20.04,0.01,0,0") + "5\n\n7\r\n8",
       {20.0, 20.02, 20.03},
       {5, 7, 8}},
      {"scan.ras",
       "*RAS_DATA_START\n*MEAS_SCAN_START \"10.0\"\n*RAS_INT_START\n10.0 100 1.0\n"
       "10.02 110 1.0\nnot a point\n10.04 120\n*RAS_INT_END\n10.06 130\n",
       {10.0, 10.02, 10.04},
       {100, 110, 120}},
      // The intensity tag before the 2theta tag; uncertainties and
      // quotients; a loop without 2theta is passed over.
      {"refined.cif",
       "data_x\n_pd_meas_number_of_points 3\nloop_ _atom_site_label _atom_site_fract_x\n"
       "O1 0.1\nO2 0.2\nloop_\n# comment\n_pd_proc_intensity_total\n"
       "  _pd_proc_2theta_corrected\n_pd_proc_intensity_bkg_calc\n1234(12) 5.00 10\n"
       "5/2,5.01,11\n\n  7.5\t5.02 12\n_end_of_loop\n",
       {5.0, 5.01, 5.02},
       {1234, 2.5, 7.5}},
      {"two.xy", "# two columns\n10.0, 5\n10.1 6\n\n10.2 7", {10.0, 10.1, 10.2}, {5, 6, 7}},
      // int and xy in one extension: read twice, the second replacing the
      // first.
      {"both.intxy", "1 2\n3 4\n", {1, 3}, {2, 4}},
      {"gsas.int", "GENERAL$\n2\n30.0 1.5\n30.5 2.5\n", {30.0, 30.5}, {1.5, 2.5}},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.text);
    ASSERT_EQ(set_.ImportObsData(path), 0);
    EXPECT_EQ(obs().x_.size(), c.x.size());
    for (size_t i = 0; i < c.x.size() && i < obs().x_.size(); i++) {
      EXPECT_NEAR(obs().x_[i], c.x[i], 1e-12);
      EXPECT_EQ(obs().obs_[i], c.y[i]);
    }
    double top = 0;
    for (double v : c.y) top = std::max(top, v);
    EXPECT_EQ(obs().iScale_, top);
    EXPECT_EQ(obs().path_, path);
    // The arrays are sized to the points, ready for a simulation.
    EXPECT_EQ(obs().calc_.size(), c.x.size());
    EXPECT_EQ(obs().diff_.size(), c.x.size());
    EXPECT_EQ(set_.GetNumObs(), c.x.size());
    // The layout's reader over the same text in memory reads the same.
    const std::string ext = std::strrchr(c.name, '.') + 1;
    using Reader = int (ObsDataPowder::*)(FILE *);
    const Reader reader = ext == "ASC"   ? Reader(&ObsDataPowder::ImportDataASC)
                          : ext == "ptn" ? Reader(&ObsDataPowder::ImportDataPtn)
                          : ext == "ras" ? Reader(&ObsDataPowder::ImportDataRAS)
                          : ext == "cif" ? Reader(&ObsDataPowder::ImportDataCIF)
                                         : Reader(&ObsDataPowder::ImportDataXY);
    ObsDataPowder memory;
    ASSERT_EQ(ReadFromMemory(c.text.data(), c.text.size(),
                             [&](FILE *f) { return (memory.*reader)(f); }),
              0);
    EXPECT_EQ(memory.x_, obs().x_);
    EXPECT_EQ(memory.obs_, obs().obs_);
    EXPECT_EQ(memory.iScale_, obs().iScale_);
  }
  // The CIF background column is kept.
  Write("bkg.cif", "loop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
                   "_pd_proc_intensity_bkg_calc\n5.0 1 10\n5.1 2 11\n");
  ASSERT_EQ(set_.ImportObsData(dir_ + "/bkg.cif"), 0);
  ASSERT_EQ(obs().bkg_.size(), 2u);
  EXPECT_EQ(obs().bkg_[1], 11.0);
}

TEST_F(ObsFiles, RefusedFiles) {
  Write("plain.xy", "10 1\n11 2\n");
  ASSERT_EQ(set_.ImportObsData(dir_ + "/plain.xy"), 0);
  const std::vector<double> kept = obs().obs_, keptX = obs().x_;
  obs().calc_ = {3.0, 4.0};

  struct Case {
    const char *name;
    std::string text;
  } cases[] = {
      {"noextension", "10 1\n"},
      {"pattern.dat", "10 1\n"},                    // no layout for the extension
      {"empty.xy", "# nothing here\n"},             // no point
      {"short.ptn", PtnHeader("3,20.0,20.04") + "5\n"},  // line 14 lacks fields
      {"header.ptn", "only\nthree\nlines\n"},
      {"nostep.asc", "*START\t= 1\n*COUNT\t= 3\n1,2,3\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set_.ImportObsData(Write(c.name, c.text)), -1);
    EXPECT_EQ(obs().path_, dir_ + "/plain.xy");
    // The pattern that was there stays whole.
    EXPECT_EQ(obs().x_, keptX);
    EXPECT_EQ(obs().obs_, kept);
    EXPECT_EQ(obs().calc_, (std::vector<double>{3.0, 4.0}));
    EXPECT_EQ(obs().iScale_, 2.0);
  }
  // A rejected Ptn file leaves the pattern as it was.
  EXPECT_EQ(set_.ImportObsData(Write("again.ptn", PtnHeader("x"))), -1);
  EXPECT_EQ(set_.ImportObsData(dir_ + "/plain.xy"), 0);
  EXPECT_EQ(set_.ImportObsData(Write("bad.ptn", PtnHeader("1,2,3"))), -1);
  EXPECT_EQ(obs().obs_, kept);
  // Files that do not exist, and a data set without observed data.
  EXPECT_EQ(set_.ImportObsData(dir_ + "/missing.xy"), -1);
  DataSet bare;
  EXPECT_EQ(bare.ImportObsData(dir_ + "/plain.xy"), -1);
}

TEST_F(ObsFiles, WritersAndReadingBack) {
  ObsDataPowder &o = obs();
  // A pure simulation: calculated (with background) and background.
  o.ResetData(10.0, 10.03, 0.01);
  ASSERT_EQ(o.x_.size(), 3u);
  o.bkg_ = {1.0, 2.0, 3.0};
  o.calc_ = {11.0, 22.5, 33.0};
  const std::string intPath = dir_ + "/sim.int", xyPath = dir_ + "/sim.xy";
  files_.push_back(intPath);
  files_.push_back(xyPath);
  ASSERT_EQ(o.ExportData(0, intPath), 0);
  EXPECT_EQ(Read(intPath),
            "GENERAL$\n3\n"
            " 10.000000     11.00000      1.00000\n"
            " 10.010000     22.50000      2.00000\n"
            " 10.020000     33.00000      3.00000\n");
  ASSERT_EQ(o.ExportData(1, xyPath), 0);
  EXPECT_EQ(Read(xyPath).substr(0, 36), " 10.00000     11.00000      1.00000\n");

  // Read back as observed data, then written again with two columns.
  ASSERT_EQ(set_.ImportObsData(xyPath), 0);
  EXPECT_EQ(o.obs_, (std::vector<double>{11.0, 22.5, 33.0}));
  ASSERT_EQ(o.ExportData(0, intPath), 0);
  EXPECT_EQ(Read(intPath), "GENERAL$\n3\n 10.000000     11.00000\n 10.010000     22.50000\n"
                           " 10.020000     33.00000\n");
  ASSERT_EQ(set_.ImportObsData(intPath), 0);
  EXPECT_EQ(o.obs_, (std::vector<double>{11.0, 22.5, 33.0}));
  EXPECT_NEAR(o.x_[2], 10.02, 1e-12);

  // Unknown layouts and folders that cannot take a file.
  const std::string other = dir_ + "/other.txt";
  EXPECT_EQ(o.ExportData(2, other), -1);
  EXPECT_FALSE(std::ifstream(other).good());
  EXPECT_EQ(o.ExportData(0, dir_ + "/no/such/folder.int"), -1);
  EXPECT_STREQ(o.GetExportableExt(), "(*.int)|*.int|(*.xy)|*.xy");
  EXPECT_STREQ(DataSet::strExt, "Gandolfi IP data|*.ptn");
}

}  // namespace
