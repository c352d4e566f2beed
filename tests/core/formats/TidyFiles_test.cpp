// STRUCTURE TIDY exchange: the input written from a phase in the standard
// setting of its group, and the result read into a new phase or onto the
// phase that was sent.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/commands/ExportData.h"
#include "core/document/ReadFile.h"
#include "core/formats/SimTestUtil.h"
#include "support/FileText.h"
#include "core/formats/TidyFiles.h"
#include "core/model/ModelFixtures.h"

namespace {

using simtest::SceneHolder;

class TidyFiles : public simtest::SimTest {
 protected:
  // A phase of group `number` in table setting `setting` with the given
  // sites (label, fractional x, y, z).
  Crystal *MakePhase(int number, int setting, float a) {
    Crystal *phase = new Crystal(3);
    for (int k = 0; k < 3; k++) phase->cell_.cellParam_[k] = a + k;
    phase->cell_.setSpgNumber(number, setting);
    return phase;
  }
  void SetPhases(Scene &scene, std::initializer_list<Crystal *> phases) {
    scene.phases_.clear();
    for (Crystal *p : phases) scene.phases_.add(p);
  }
};

TEST_F(TidyFiles, InputUsesOlderSymbolWithoutTheEGlide) {
  SceneHolder h(kFormatNative);
  Crystal *phase = MakePhase(64, 1, 5.0f);
  ASSERT_EQ(phase->cell_.spgNumber_, 64);
  ASSERT_NE(std::string(phase->cell_.spgName_).find('e'), std::string::npos);
  phase->sites_.add(MakeSite("Ga1", "Ga", 0.0f, 0.15f, 0.08f));
  SetPhases(*h.scene, {phase});
  const std::string path = dir_ / "in.stin";
  ASSERT_TRUE(export_data(EXPORT_STIN, 0, path, *h.scene, 0));
  EXPECT_EQ(ReadText(path),
            "C m c a\n1\n  5.000000   6.000000   7.000000  90.000000  90.000000  90.000000\n"
            "Ga1      0.000000  0.150000  0.080000\nend\nend\n");
  // A non-zero option marks the symbol with "*"; a magnetic group keeps its
  // own symbol.
  ASSERT_EQ(exportSTINfile(path, *h.scene, 1, 0), 1);
  EXPECT_EQ(ReadText(path).substr(0, 9), "*C m c a\n");
  phase->cell_.setMagnetic(true);
  ASSERT_EQ(exportSTINfile(path, *h.scene, 0, 0), 1);
  EXPECT_EQ(ReadText(path).substr(0, 8), "C m c e\n") << ReadText(path);
  EXPECT_EQ(exportSTINfile(path, *h.scene, 0, 3), 0);
}

// Origin choice 2 of F d -3 m lies at 1/8, 1/8, 1/8 of origin choice 1
// (International Tables A): the atom at the origin of choice 1 is written at
// -1/8 (wrapped to 7/8).
TEST_F(TidyFiles, InputMovesToOriginChoiceTwo) {
  SceneHolder h(kFormatNative);
  Crystal *phase = MakePhase(227, 1, 5.43f);
  phase->cell_.cellParam_[1] = phase->cell_.cellParam_[2] = 5.43f;
  ASSERT_EQ(phase->cell_.setting_, 1);
  phase->sites_.add(MakeSite("Si1", "Si", 0.0f, 0.0f, 0.0f));
  SetPhases(*h.scene, {phase});
  const std::string path = dir_ / "in.stin";
  ASSERT_EQ(exportSTINfile(path, *h.scene, 0, 0), 1);
  const std::string text = ReadText(path);
  EXPECT_EQ(text.substr(0, text.find('\n')), "F d -3 m");
  EXPECT_NE(text.find("Si1      0.875000  0.875000  0.875000\n"), std::string::npos) << text;
  // The phase itself is not moved.
  EXPECT_EQ(phase->cell_.setting_, 1);
  EXPECT_EQ(phase->sites_[0]->xyz_[0], 0.0f);
}

// A result as the program prints it: the origin line, the cell line after
// the gamma ratio, the atom lines, and the results block whose closing line
// holds the group number before ")" and the symbol in the first 20 columns.
std::string Result(const char *atoms) {
  return std::string(
             " STRUCTURE TIDY result\n"
             " WARNING : check the setting\n"
             " of the input\n"
             " Standardisation x,y,z origin 0.5 0.5 0.5\n"
             " Standardisation gamma/gamma(min) = 1.0000\n"
             " Cell: 5.64 5.64 5.64 90 90 90\n") +
         atoms +
         "\n"
         " Results:\n"
         " Axes changed to : a,b,c\n"
         "  225) F m -3 m      cF8   NaCl\n";
}

TEST_F(TidyFiles, ResultFillsTheFirstPhase) {
  const std::string text = Result(
      " Na(1)  0.0  0.0  0.0  4a\n Cl1  0.5  0.5  0.5  4b\n OW12 0.25 0.25 0.25 8c\n"
      " H(2)a 0.1 0.1 0.1 32f\n 1Fe 0.2 0.2 0.2 32f\n");
  SceneHolder h(kFormatTidy);
  ASSERT_EQ(readdata(kFormatTidy, dir_.Write("r.sto", text), 0, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.cell_.spgNumber_, 225);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[0], 5.64f);
  ASSERT_EQ(p.sites_.size(), 5u);
  const char *labels[] = {"Na(1)", "Cl1", "OW12", "H(2)a", "1Fe"};
  const char *symbols[] = {"Na", "Cl", "O", "H", "Fe"};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(h.site(i).label_, labels[i]);
    EXPECT_STREQ(h.site(i).symbol_, symbols[i]);
  }
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.5f);
  EXPECT_NE(capture_.out().find("\n WARNING : check the setting"), std::string::npos);
}

TEST_F(TidyFiles, IncompleteOrUnknownResultsFail) {
  const std::string good = Result(" Na1 0 0 0 4a\n");
  struct Case {
    std::string text;
    int result;
  } cases[] = {
      {good.substr(0, good.find(" Results:")), -1},              // no results block
      {good.substr(0, good.find("  225)")), -1},                 // block never closed
      {Result(" Na1 0 0 0 4a\n").replace(good.find("F m -3 m"), 8, "Q q q q "), -1},
      {"", -1},
      // Numbers that "%lg" reads though they are no plain decimals.
      {Result(" Na1 0 0.5abc 0 4a\n"), -1},
      {Result(" Na1 0x1p-1 0 0 4a\n"), -1},
      {Result(" Na1 0 0 0 4a\n").replace(good.find("5.64 90"), 4, "0x1p2"), -1},
      {Result(" Na1 0 0 0 4a\n").replace(good.find("origin 0.5") + 7, 3, "0x.8"), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatTidy);
    const auto firstPhase = [](FILE *file, Scene &scene) { return readTIDYstream(file, 0, scene); };
    EXPECT_EQ(simtest::ReadFromText(c.text, firstPhase, *h.scene), c.result);
  }
}

TEST_F(TidyFiles, ResultRewritesThePhaseThatWasSent) {
  // Rock salt with Cl at the origin; the result puts Na there.
  SceneHolder h(kFormatNative);
  Crystal *first = MakePhase(1, 1, 3.0f);
  Crystal *salt = MakePhase(225, 1, 5.64f);
  salt->cell_.cellParam_[1] = salt->cell_.cellParam_[2] = 5.64f;
  salt->sites_.add(MakeSite("Na", "Na", 0.5f, 0.5f, 0.5f));
  salt->sites_.add(MakeSite("Cl", "Cl", 0.0f, 0.0f, 0.0f));
  SetPhases(*h.scene, {first, salt});
  XSite *oldSite = salt->sites_[0];
  oldSite->AddRef();

  const std::string path = dir_.Write("r.sto", Result(" Na1 0 0 0 4a\n Cl1 0.5 0.5 0.5 4b\n"));
  ASSERT_EQ(readTIDYfile(path, 2, *h.scene), 0);
  const Crystal &p = *h.scene->phases_[1];
  EXPECT_EQ(p.cell_.spgNumber_, 225);
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(p.sites_[0]->label_, "Na");
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(p.sites_[0]->xyz_[k], 0.0, 1e-6);
    EXPECT_NEAR(p.sites_[1]->xyz_[k], 0.5, 1e-6);
  }
  // The old site objects (shared with undo copies) keep their values.
  EXPECT_NE(p.sites_[0], oldSite);
  EXPECT_EQ(oldSite->xyz_[0], 0.5f);
  Object::Release(oldSite);
  EXPECT_TRUE(h.scene->phases_[0]->sites_.empty());

  // A result with another number of sites, or a phase that does not exist,
  // changes nothing.
  const std::string three = dir_.Write(
      "three.sto", Result(" Na1 0 0 0 4a\n Cl1 0.5 0.5 0.5 4b\n Cl2 0.25 0.25 0.25 8c\n"));
  EXPECT_EQ(readTIDYfile(three, 2, *h.scene), -1);
  EXPECT_EQ(readTIDYfile(path, 3, *h.scene), -1);
  EXPECT_EQ(readTIDYfile(path, -1, *h.scene), -1);
  EXPECT_NEAR(p.sites_[1]->xyz_[0], 0.5, 1e-6);
}

}  // namespace
