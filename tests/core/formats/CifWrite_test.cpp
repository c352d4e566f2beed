// The CIF writer: number formats, layout, and files read back whole.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "core/formats/CifWrite.h"
#include "core/util/KeptDigits.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/model/XSite.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"

using ciftest::CifTest;
using ciftest::Read;

namespace {

// Files the writer writes, read back, with the shipped tables loaded.
class CifWriter : public CifTest {};

}  // namespace

namespace {

// Writes the scene to a temporary file and returns the text.
std::string Write(Scene &scene) {
  ciftest::TempFile tmp;
  EXPECT_EQ(exportCIFfile(tmp.path, scene), 0);
  return ReadText(tmp.path);
}

}  // namespace

TEST(CifWrite, CellValues) {
  struct Case {
    double value, su;
    bool angle;
    const char *text;
  } cases[] = {
      {5.4309, 0.0012, false, "5.4309(12)"}, {5.4309, 0.003, false, "5.431(3)"},
      {5.4309, 0.25, false, "5.43(25)"},     {90.0, 0.0, true, "90"},
      {120.0, 0.0, true, "120"},             {3.5, 0.0, false, "3.50000"},
      {97.25, 0.0, true, "97.25000"},        {123.4, 1.5, false, "123.4(15)"},
      {5.0, 2e-7, false, "5.0000000(2)"},    {1234.0, 25.0, false, "1234(25)"},
  };
  for (const Case &c : cases) EXPECT_EQ(FormatCifCellValue(c.value, c.su, c.angle), c.text) << c.value;
}

TEST(CifWrite, CoordinateUncertaintiesAreNotRaisedByFloatNoise) {
  // The uncertainties are floats: 0.0012f is slightly above 0.0012 and must
  // still print as (12).
  struct Case {
    float value, su;
    const char *text;
  } cases[] = {
      {0.12345f, 0.000125f, "  0.12345(13) "}, {0.5f, 0.0012f, "  0.5000(12)  "},
      {0.5f, 0.0003f, "  0.5000(3)   "},     {0.5f, 0.0006f, "  0.5000(6)   "},
      {0.25f, 0.15f, "  0.25(15)    "},      {0.25f, 0.0f, "  0.250000    "},
      {-0.125f, 0.00001f, " -0.125000(10)"},  {0.5f, 2.5f, "  0.5(25)     "},
  };
  for (const Case &c : cases) {
    const std::string text = FormatCifCoordinate(c.value, c.su);
    EXPECT_EQ(text, c.text) << c.su;
  }
}

// An uncertainty whose leading digit is 1 keeps two digits (10 to 19), so
// the value keeps the decimal they stand for; one written with two digits
// elsewhere (35) keeps them too, and a computed one gets one digit.
TEST(CifWrite, UncertaintiesKeepTheDecimalsOfTheirValue) {
  struct Case {
    float value, su;
    const char *cell, *coordinate;
  } cases[] = {
      {14.7963f, 0.0010f, "14.7963(10)", " 14.7963(10)  "},
      {0.2274f, 0.0019f, "0.2274(19)", "  0.2274(19)  "},
      {0.2274f, 0.0015f, "0.2274(15)", "  0.2274(15)  "},
      {5.4309f, 0.0035f, "5.4309(35)", "  5.4309(35)  "},
      {5.431f, 0.004f, "5.431(4)", "  5.431(4)    "},
      {0.12345f, 0.00293847f, "0.123(3)", "  0.123(3)    "},
      {0.12345f, 0.00012f, "0.12345(12)", "  0.12345(12) "},
      {0.5f, 0.00009f, "0.50000(9)", "  0.50000(9)  "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FormatCifCellValue(c.value, c.su, false), c.cell) << c.su;
    EXPECT_EQ(FormatCifCoordinate(c.value, c.su), c.coordinate) << c.su;
  }
}

namespace {

// A coordinate's text made with snprintf into a buffer of 64 characters,
// as the writer made it before it formatted numbers in place.
std::string PrintfCoordinate(double value, double su) {
  char buf[64];
  int p = 0, d = 0;
  if (su >= 1e-7 && std::isfinite(su)) p = getPrecision(su, d, 9, true);
  if (d <= 0) {
    const std::string text = KeptDecimals(static_cast<float>(value), 6);
    std::snprintf(buf, sizeof buf, "%10s%*s", text.c_str(),
                  text.size() >= 14 ? 0 : static_cast<int>(14 - std::max<size_t>(text.size(), 10)), "");
    return buf;
  }
  const int digits = d < 10 ? 1 : d < 100 ? 2 : 3;
  int pad = 8 - p - digits;
  if (pad < 0) pad = 0;
  std::snprintf(buf, sizeof buf, "%*.*f(%i)%*s", p + 4, p, value, d, pad, "");
  // A value that rounds to zero is written without its sign: "-0.0000(12)"
  // is 0.0000(12).
  std::string text = buf;
  const size_t minus = text.find('-');
  if (minus != std::string::npos &&
      text.find_first_not_of("0.", minus + 1) == text.find('('))
    text.erase(minus, 1).insert(0, " ");
  return text;
}

double FromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

// The coordinate text is made in place, without snprintf, and must be the
// very text snprintf gives for every value and uncertainty: rounding ties
// at each number of decimals, negative zero and values that round to it,
// (written without a sign), the widest floats and doubles (cut to the 63
// characters of the buffer),
// subnormals, infinities and NaN, and many random ones.
TEST(CifWrite, CoordinatesAreTheTextsOfPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 0.125, -0.125, 0.0625, 0.1875, 2.5, 0.25,
                                1.0 / 3.0, 2.0 / 3.0, 1e-7, -1e-7, -4e-10, 0.9999999, 0.99999995,
                                -0.99999995, 999.99999995, 1000.0, 12345.678, 1e7, 1e15, 1e30,
                                -1e30, 3.4028234663852886e38, -3.4028234663852886e38, 1e300,
                                -1.7976931348623157e308, 1.4e-45, 5e-324, -5e-324, inf, -inf, nan,
                                -nan, 0.12345678f, 1.0f / 3.0f, 0.1f, 0.7f};
  // Ties: an odd number of halves of the last decimal at p decimals, as near
  // as a double comes to it, and exact ones (k + 1/2 with few decimals).
  for (int p = 0; p <= 9; p++)
    for (double t : {0.5, 1.5, 2.5, 1234.5, 0.0625, 0.3125})
      for (double sign : {1.0, -1.0}) values.push_back(sign * t * std::pow(10.0, -p));
  std::vector<double> sus = {0.0,    -1.0,  1e-8,   1e-7,   2e-7,    1.5e-6,   0.00001, 0.000125,
                             0.0012, 0.003, 0.0035, 0.0099, 0.015,   0.25,     1.0,     2.5,
                             25.0,   99.0,  150.0,  1e5,    1.23e9,  inf,      nan,     0.0012f,
                             0.00009f, 0.00293847f};
  const size_t edgeValues = values.size(), edgeSus = sus.size();
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), decade(-9.0, 4.0);
  for (int k = 0; k < 4000; k++) {
    values.push_back(static_cast<float>(unit(random)));  // a coordinate
    values.push_back(static_cast<float>(unit(random) * std::pow(10.0, decade(random))));
    values.push_back(unit(random) * std::pow(10.0, 3 * decade(random)));  // any double
    const double bits = FromBits(random());
    if (std::isfinite(bits)) values.push_back(bits);
    sus.push_back(std::pow(10.0, decade(random)));
    sus.push_back(static_cast<float>(std::uniform_int_distribution<int>(1, 99)(random) *
                                     std::pow(10.0, -std::uniform_int_distribution<int>(0, 9)(random))));
  }
  // Every edge value with every edge uncertainty, and each random value
  // with a few uncertainties drawn from all.
  long checked = 0, failed = 0;
  auto check = [&checked, &failed](double value, double su) {
    const std::string expected = PrintfCoordinate(value, su);
    const std::string text = FormatCifCoordinate(value, su);
    checked++;
    if (text != expected && ++failed <= 10)
      ADD_FAILURE() << "value " << value << " su " << su << ": \"" << text << "\" against \""
                    << expected << "\"";
  };
  for (size_t i = 0; i < edgeValues; i++)
    for (size_t j = 0; j < edgeSus; j++) check(values[i], sus[j]);
  std::uniform_int_distribution<size_t> anySu(0, sus.size() - 1);
  for (size_t i = edgeValues; i < values.size(); i++)
    for (int k = 0; k < 6; k++) check(values[i], sus[anySu(random)]);
  EXPECT_EQ(failed, 0) << "of " << checked;
}

// A value without uncertainty is written with the digits it was read with
// (at least six decimals for coordinates, five for cell values), so that it
// reads back as the same number, and with no more than the stored value
// holds when its form is not known: not the digits of its binary form.
TEST(CifWrite, ValuesWithoutUncertaintyKeepTheirDigits) {
  EXPECT_EQ(FormatCifCoordinate(0.25f, 0.0), "  0.250000    ");
  EXPECT_EQ(FormatCifCoordinate(0.12345678f, 0.0), " 0.1234568    ");
  EXPECT_EQ(FormatCifCoordinate(1.0f / 3.0f, 0.0), " 0.3333333    ");
  EXPECT_EQ(FormatCifCoordinate(1.0f / 12.0f, 0.0), " 0.0833333    ");
  EXPECT_EQ(FormatCifCoordinate(-2.1e-8f, 0.0), "  0.000000    ");
  EXPECT_EQ(FormatCifCellValue(14.796312f, 0.0, false), "14.79631");
  EXPECT_EQ(FormatCifCellValue(14.796312f, 0.0, false, 6), "14.796312");
  EXPECT_EQ(FormatCifCellValue(60.000004f, 0.0, true), "60.00000");
  EXPECT_EQ(FormatCifCellValue(104.4352f, 0.0, true), "104.43520");
  EXPECT_EQ(FormatCifCellValue(5.43f, 0.0, false), "5.43000");
}

// Each site is tagged with the displacement parameters it has: a row of
// the anisotropic loop only for sites with anisotropic values, Uiso (or
// Biso in a B phase) for the others, and "?" where the file gave no
// isotropic value ("?", ".", 0, or no column), never the stand-in 1.0.
TEST_F(CifWriter, DisplacementTypesFollowEachSite) {
  Read a("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_U_iso_or_equiv\n"
         "Fe1 0.1 0.2 0.3 0.0123\nO1 0.4 0.1 0.2 0.0211\nO2 0.2 0.3 0.4 ?\nO3 0.3 0.2 0.1 0.0\n"
         "O4 0.6 0.7 0.8 .\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
         "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
         "_atom_site_aniso_U_23\nFe1 0.011 0.012 0.013 0.001 0.002 0.003\n");
  ASSERT_EQ(a.result, 0);
  // As the batch road writes it: after a build, which puts stand-ins in.
  check_iso_uniso_parameters(a.scene->phases_);
  const std::string text = Write(*a.scene);
  auto row = [&](const char *label) {
    const size_t p = text.find(std::string("\n   ") + label + " ");
    return p == std::string::npos ? std::string() : text.substr(p + 1, text.find('\n', p + 1) - p - 1);
  };
  EXPECT_NE(row("Fe1").find(" Uani "), std::string::npos) << text;
  // Values keep the digits they were read with.
  EXPECT_NE(row("O1").find(" Uiso    0.0211 "), std::string::npos) << text;
  for (const char *label : {"O2", "O3", "O4"}) EXPECT_NE(row(label).find(" Uiso  ? "), std::string::npos) << label << "\n" << text;
  // One anisotropic row, Fe1's.
  const size_t loop = text.find("_atom_site_aniso_U_23\n");
  ASSERT_NE(loop, std::string::npos);
  const std::string anisoRows = text.substr(loop, text.find("\n\n", loop) - loop);
  EXPECT_NE(anisoRows.find("Fe1"), std::string::npos);
  EXPECT_EQ(anisoRows.find("O1"), std::string::npos) << anisoRows;

  Read b(text);
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(b.phase().sites_.size(), 5u);
  for (int k = 0; k < 6; k++) EXPECT_NEAR(b.site(0).aniso_[k], a.site(0).aniso_[k], 1e-7);
  EXPECT_NEAR(b.site(1).isoDisp_, 0.0211f, 1e-7);
  for (unsigned long i = 1; i < 5; i++)
    for (int k = 0; k < 6; k++) EXPECT_EQ(b.site(i).aniso_[k], 0.0f);
  for (unsigned long i = 2; i < 5; i++) EXPECT_TRUE(b.site(i).flags_ & kSiteIsoNotGiven) << i;
  EXPECT_FALSE(b.site(1).flags_ & kSiteIsoNotGiven);

  // An isotropic phase in B, one value missing.
  Read c("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_B_iso_or_equiv\nNa1 0 0 0 0.75\nCl1 0.5 0.5 0.5 ?\n");
  ASSERT_EQ(c.result, 0);
  check_iso_uniso_parameters(c.scene->phases_);
  const std::string ctext = Write(*c.scene);
  EXPECT_NE(ctext.find(" Biso      0.75 Na\n"), std::string::npos) << ctext;
  EXPECT_NE(ctext.find(" Biso  ? Cl\n"), std::string::npos) << ctext;
  EXPECT_EQ(ctext.find("_atom_site_aniso_"), std::string::npos) << ctext;
}

TEST_F(CifWriter, WrittenLayout) {
  Read r("data_x\n_chemical_name_common '   Rock salt'\n_cell_length_a 5.6402(3)\n_cell_length_b 5.6402\n"
         "_cell_length_c 5.6402\n_symmetry_space_group_name_H-M 'F m -3 m'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\nNa1 0 0 0 1 0.01\nCl1 0.5 0.5 0.5 0.5 0\n"
         "data_second\n_cell_length_a 3\n_cell_length_b 3\n_cell_length_c 3\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.scene->phases_.size(), 2u);
  const std::string text = Write(*r.scene);
  EXPECT_NE(text.find("data_NORIX_phase_1\n"), std::string::npos);
  EXPECT_NE(text.find("_chemical_name_common                  'Rock salt'\n"), std::string::npos);
  EXPECT_NE(text.find("_cell_length_a                         5.6402(3)\n"), std::string::npos);
  EXPECT_NE(text.find("_cell_angle_alpha                      90\n"), std::string::npos);
  EXPECT_NE(text.find("_space_group_name_H-M_alt              'F m -3 m'\n"), std::string::npos);
  EXPECT_NE(text.find("_space_group_IT_number                 225\n"), std::string::npos);
  EXPECT_NE(text.find("   Na1        1.0     0.000000      0.000000      0.000000     Uiso      0.01 Na\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   Cl1           0.5  0.500000"), std::string::npos) << text;
  // No value: unknown, tagged with the phase's own kind.
  EXPECT_NE(text.find(" Uiso  ? Cl\n"), std::string::npos) << text;
  // The operators of the named group, all 192 of them; only the first phase.
  EXPECT_NE(text.find("   'x, y, z'\n"), std::string::npos);
  EXPECT_EQ(text.find("data_second"), std::string::npos);
  size_t quotes = 0;
  for (size_t p = text.find("_space_group_symop_operation_xyz"); (p = text.find("\n   '", p)) != std::string::npos; p++)
    quotes++;
  EXPECT_EQ(quotes, 192u);
}

TEST_F(CifWriter, WriteThenReadLosesNothing) {
  const std::string source =
      "data_rt\n_chemical_name_common 'Round trip'\n"
      "_cell_length_a 7.2057(4)\n_cell_length_b 11.0792(7)\n_cell_length_c 41.235(3)\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 97.25(1)\n_cell_angle_gamma 90\n"
      "loop_\n_space_group_symop_operation_xyz\nx,y,z\n-x,y+1/2,-z+1/2\n-x,-y,-z\nx,-y+1/2,z+1/2\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
      "Fe1 Fe 0.12345(13) 0.25 0.5(12) 0.75 0.0123\nO1 O 0.1 0.2(1) 0.3 1 0.02\n"
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
      "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "Fe1 0.01 0.02 0.03 0.001 -0.002 0.003\n";
  Read a(source);
  ASSERT_EQ(a.result, 0);
  ciftest::TempFile tmp;
  ASSERT_EQ(exportCIFfile(tmp.path, *a.scene), 0);
  Read b(ReadText(tmp.path));
  ASSERT_EQ(b.result, 0);
  const Crystal &p = a.phase(), &q = b.phase();
  EXPECT_EQ(q.title_, p.title_);
  for (int k = 0; k < 6; k++) {
    EXPECT_NEAR(q.cell_.cellParam_[k], p.cell_.cellParam_[k], 1e-5) << k;
    EXPECT_NEAR(q.cell_.cellEsd_[k], p.cell_.cellEsd_[k], 1e-6) << k;
  }
  EXPECT_EQ(q.cell_.spgNumber_, p.cell_.spgNumber_);
  EXPECT_EQ(q.cell_.setting_, p.cell_.setting_);
  EXPECT_STREQ(q.cell_.spgName_, p.cell_.spgName_);
  EXPECT_EQ(q.anisoPresent_, 1);
  EXPECT_EQ(q.isoIsB_, p.isoIsB_);
  ASSERT_EQ(q.sites_.size(), p.sites_.size());
  for (unsigned long i = 0; i < p.sites_.size(); i++) {
    const XSite &s = *p.sites_[i], &t = *q.sites_[i];
    EXPECT_STREQ(t.label_, s.label_);
    EXPECT_STREQ(t.symbol_, s.symbol_);
    EXPECT_NEAR(t.occupancy_, s.occupancy_, 1e-6);
    EXPECT_NEAR(t.isoDisp_, s.isoDisp_, 1e-6);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(t.xyz_[k], s.xyz_[k], 1e-6) << s.label_ << k;
      EXPECT_NEAR(t.xyzEsd_[k], s.xyzEsd_[k], 1e-7) << s.label_ << k;
    }
    for (int k = 0; k < 6; k++) EXPECT_NEAR(t.aniso_[k], s.aniso_[k], 1e-6) << s.label_ << k;
  }
}

// A title or a label that is the text "?" or "." is written quoted and
// reads back as that text, not as an unknown value; a site without a
// label is written with a bare "?" and reads back named by its element.
TEST_F(CifWriter, QuestionMarkTextsReadBackAsText) {
  for (const char *text : {"?", ".", "What?", "'?'"}) {
    SCOPED_TRACE(text);
    Read a("data_x\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\nloop_\n_atom_site_label\n"
           "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "Fe1 Fe 0.1 0.2 0.3\nO1 O 0.2 0.3 0.4\n");
    ASSERT_EQ(a.result, 0);
    a.phase().title_ = text;
    a.phase().sites_[0]->SetLabel(text);
    a.phase().sites_[1]->SetLabel("");
    const std::string written = Write(*a.scene);
    Read b(written);
    ASSERT_EQ(b.result, 0) << written;
    EXPECT_EQ(b.phase().title_, text) << written;
    ASSERT_EQ(b.phase().sites_.size(), 2u);
    EXPECT_STREQ(b.site(0).label_, text) << written;
    EXPECT_STREQ(b.site(1).label_, "O") << written;
  }
}

// An uncertainty after a number with an exponent counts in units of the
// mantissa's last digit scaled by the exponent; counted in decimals of the
// whole text it once made 10348e-3(2) come back as 10(2).
TEST_F(CifWriter, NumbersWithExponentsKeepTheirValueThroughAWrite) {
  Read a("data_e\n_cell_length_a 10348e-3(2)\n_cell_length_b 5\n_cell_length_c 6\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "Fe1 25e-2(3) 2.5E-1(3) 0\n");
  ASSERT_EQ(a.result, 0);
  EXPECT_NEAR(a.phase().cell_.cellEsd_[0], 0.002, 1e-7);
  EXPECT_NEAR(a.site(0).xyzEsd_[0], 0.03, 1e-7);
  EXPECT_NEAR(a.site(0).xyzEsd_[1], 0.03, 1e-7);
  const std::string text = Write(*a.scene);
  EXPECT_NE(text.find("10.348(2)"), std::string::npos) << text;
  Read b(text);
  ASSERT_EQ(b.result, 0);
  EXPECT_NEAR(b.phase().cell_.cellParam_[0], 10.348, 1e-5);
  EXPECT_NEAR(b.phase().cell_.cellEsd_[0], 0.002, 1e-7);
  EXPECT_NEAR(b.site(0).xyz_[0], 0.25, 1e-6);
  EXPECT_NEAR(b.site(0).xyzEsd_[0], 0.03, 1e-7);
}

TEST_F(CifWriter, MagneticPhasesKeepTimeReversalAndMoments) {
  const std::string source =
      "data_m\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_beta 100\n"
      "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -x,y+1/2,-z+1/2,-1\n3 -x,-y,-z,+1\n4 x,-y+1/2,z+1/2,-1\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Fe1 0.1 0.2 0.3\nO1 0 0 0\n"
      "loop_\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n"
      "_atom_site_moment.crystalaxis_y\n_atom_site_moment.crystalaxis_z\nFe1 1.5 -2 0.5\n";
  Read a(source);
  ASSERT_EQ(a.result, 0);
  ASSERT_TRUE(a.phase().cell_.isMagnetic());
  ciftest::TempFile tmp;
  ASSERT_EQ(exportCIFfile(tmp.path, *a.scene), 0);
  Read b(ReadText(tmp.path));
  ASSERT_EQ(b.result, 0);
  const UnitCell &p = a.phase().cell_, &q = b.phase().cell_;
  EXPECT_TRUE(q.isMagnetic());
  EXPECT_EQ(q.spgNumber_, p.spgNumber_);
  EXPECT_EQ(q.setting_, p.setting_);
  ASSERT_EQ(q.ops_.size(), p.ops_.size());
  for (unsigned long i = 0; i < p.ops_.size(); i++) EXPECT_TRUE(q.ops_[i]->IsEqualTo(*p.ops_[i])) << i;
  ASSERT_EQ(b.phase().arrows_.size(), 1u);
  for (int k = 0; k < 3; k++)
    EXPECT_NEAR(b.phase().arrows_[0]->comp_[k], a.phase().arrows_[0]->comp_[k], 1e-6);
  EXPECT_EQ(b.phase().arrows_[0]->siteIds_, a.phase().arrows_[0]->siteIds_);
}

// Labels that several sites carry are made unique, as in the SHELX file,
// moving on where the name made is another site's.
TEST(CifWrite, LabelsAreMadeUnique) {
  struct Case {
    std::vector<const char *> in, out;
  } cases[] = {
      {{"Al1", "Al2", "Al2"}, {"Al1", "Al2", "Al21"}},
      {{"O1", "O1", "O1"}, {"O1", "O11", "O12"}},
      {{"O", "O", "O1"}, {"O", "O2", "O1"}},
      {{"Fe1", "O1"}, {"Fe1", "O1"}},
      // Met twice only after other sites; the name made is a later label.
      {{"O1", "O2", "Fe1", "O1", "O11"}, {"O1", "O2", "Fe1", "O12", "O11"}},
      // Names fit the ten bytes of a label, cut between two characters:
      // a longer one would be cut again when read, back to its first
      // site's label.
      {{"KaliumSite", "KaliumSite", "KaliumSite"}, {"KaliumSite", "KaliumSit1", "KaliumSit2"}},
      {{"ab\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "ab\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
       {"ab\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "ab\xC3\xA9\xC3\xA9\xC3\xA9" "1"}},
  };
  for (const Case &c : cases) {
    ObjVector<XSite> sites;
    for (const char *label : c.in) {
      XSite *s = new XSite;
      std::snprintf(s->label_, sizeof s->label_, "%s", label);
      sites.add(s);
    }
    std::vector<unsigned long> renamed;
    const std::vector<std::string> out = UniqueCifLabels(sites, &renamed);
    EXPECT_EQ(out, std::vector<std::string>(c.out.begin(), c.out.end())) << c.in[0];
    unsigned long changed = 0;
    for (size_t i = 0; i < c.in.size(); i++) changed += out[i] != c.in[i];
    EXPECT_EQ(renamed.size(), changed);
  }
}

namespace {

// UniqueCifLabels made the plain way: a set of every label, and each name
// tried against it and against the names made so far.
std::vector<std::string> UniqueLabelsOfASet(const std::vector<std::string> &in) {
  const std::set<std::string> all(in.begin(), in.end());
  std::set<std::string> made;
  std::vector<std::string> out;
  for (size_t i = 0; i < in.size(); i++) {
    int count = 0;
    for (size_t k = 0; k < i; k++) count += in[k] == in[i];
    if (count == 0) {
      out.push_back(in[i]);
      continue;
    }
    std::string name;
    int k = count;
    do name = in[i] + std::to_string(k++);
    while (all.count(name) || made.count(name));
    made.insert(name);
    out.push_back(name);
  }
  return out;
}

}  // namespace

// Many sites: labels all different (the usual file, which must come back
// as it is) and labels drawn from a few, so that most are shared and made
// names run into labels of later sites and into each other.
TEST(CifWrite, LabelsOfManySitesAreMadeUnique) {
  std::mt19937 random(7);
  for (int kind = 0; kind < 3; kind++) {
    std::vector<std::string> in;
    for (int i = 0; i < 3000; i++) {
      if (kind == 0)
        in.push_back("C" + std::to_string(i + 1));
      else if (kind == 1)
        in.push_back(std::string(1, "CNO"[random() % 3]) + std::to_string(random() % 40));
      else
        in.push_back(random() % 2 ? "O1" : "O1" + std::to_string(random() % 30));
    }
    ObjVector<XSite> sites;
    for (const std::string &label : in) {
      XSite *s = new XSite;
      std::snprintf(s->label_, sizeof s->label_, "%s", label.c_str());
      sites.add(s);
    }
    std::vector<unsigned long> renamed;
    const std::vector<std::string> out = UniqueCifLabels(sites, &renamed);
    EXPECT_EQ(out, UniqueLabelsOfASet(in)) << kind;
    EXPECT_EQ(std::set<std::string>(out.begin(), out.end()).size(), in.size()) << kind;
    std::vector<unsigned long> changed;
    for (unsigned long i = 0; i < in.size(); i++)
      if (out[i] != in[i]) changed.push_back(i);
    EXPECT_EQ(renamed, changed) << kind;
  }
}

// A phase larger than the writer makes in one go: its rows are made in
// chunks on several threads and in rounds of chunks. Row i must still be
// site i's, in the order of the sites, with the label made unique over all
// the sites before it (labels are shared across chunks and rounds).
TEST_F(CifWriter, RowsOfALargePhaseFollowTheSitesInOrder) {
  const unsigned long n = 300000;
  Scene *scene = new Scene(1);
  scene->AddRef();
  Crystal &phase = *scene->phases_[0];
  UnitCell &cell = phase.cell_;
  for (int k = 0; k < 3; k++) {
    cell.cellParam_[k] = 300.0f;
    cell.cellParam_[k + 3] = 90.0f;
  }
  cell.setSpgNumber(1, 1);
  cell.UpdateMatrices();
  cell.createSymmetryOP();
  for (unsigned long i = 0; i < n; i++) {
    XSite *s = new XSite;
    // Every thousandth site shares the label of the one before it.
    const unsigned long own = i % 1000 == 999 ? i - 1 : i;
    const std::string label = (own % 3 ? "Fe" : "O") + std::to_string(own) + "a";
    s->SetLabel(label.c_str());
    s->SetSymbol(i % 3 ? "Fe" : "O");
    s->xyz_[0] = static_cast<float>(i) / static_cast<float>(n);
    s->xyz_[1] = static_cast<float>(i % 977) / 977.0f;
    s->xyz_[2] = 0.5f;
    s->flags_ |= kSiteIsoNotGiven;
    phase.sites_.add(s);
  }
  const std::vector<std::string> labels = UniqueCifLabels(phase.sites_, nullptr);
  ASSERT_EQ(labels[999], "Fe998a1");
  OutputCapture quiet;
  const std::string text = Write(*scene);
  auto trimmed = [](std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    return t.substr(0, t.find(' '));
  };
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != "   _atom_site_type_symbol") {
  }
  unsigned long i = 0;
  for (; std::getline(in, line) && !line.empty(); i++) {
    ASSERT_LT(i, n);
    std::istringstream row(line);
    std::string label, occupancy, x, y;
    row >> label >> occupancy >> x >> y;
    ASSERT_EQ(label, labels[i]) << "row " << i;
    ASSERT_EQ(x, trimmed(FormatCifCoordinate(phase.sites_[i]->xyz_[0], 0.0))) << "row " << i;
    ASSERT_EQ(y, trimmed(FormatCifCoordinate(phase.sites_[i]->xyz_[1], 0.0))) << "row " << i;
  }
  EXPECT_EQ(i, n);
  Object::Release(scene);
}

namespace {

// A P 1 phase of the given labels (set as a file's would be: cut to the
// label's bytes between two characters), with an anisotropic row for every
// seventh site, so that the names reach the second loop too.
Scene *PhaseOfLabels(const std::vector<std::string> &labels) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  Crystal &phase = *scene->phases_[0];
  UnitCell &cell = phase.cell_;
  for (int k = 0; k < 3; k++) {
    cell.cellParam_[k] = 200.0f;
    cell.cellParam_[k + 3] = 90.0f;
  }
  cell.setSpgNumber(1, 1);
  cell.UpdateMatrices();
  cell.createSymmetryOP();
  phase.anisoPresent_ = 1;
  for (unsigned long i = 0; i < labels.size(); i++) {
    XSite *s = new XSite;
    s->SetLabel(labels[i].c_str());
    s->SetSymbol(i % 2 ? "Cl" : "Na");
    s->xyz_[0] = static_cast<float>(i) / static_cast<float>(labels.size());
    s->xyz_[1] = static_cast<float>(i % 613) / 613.0f;
    s->xyz_[2] = 0.125f;
    s->isoDisp_ = 0.01f;
    if (i % 7 == 0)
      for (int k = 0; k < 3; k++) s->aniso_[k] = 0.01f;
    phase.sites_.add(s);
  }
  return scene;
}

// The first words of the site loop's rows, unquoted ("?" for no label).
std::vector<std::string> SiteLoopLabels(const std::string &text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != "   _atom_site_type_symbol") {
  }
  std::vector<std::string> labels;
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream row(line);
    std::string label;
    row >> label;
    if (label.size() >= 2 && (label[0] == '\'' || label[0] == '"')) label = label.substr(1, label.size() - 2);
    labels.push_back(label == "?" ? "" : label);
  }
  return labels;
}

}  // namespace

// A large phase has its labels entered on several threads while the rows
// are made, and only when a label is found twice its names made site after
// site from the first site. Whatever the labels, the file must be the one
// written on one thread (where the names are made site after site as the
// rows are), byte for byte, with the same message, and the names those of
// UniqueCifLabels: labels all different, a label met twice only in the last
// round or across rounds, names made that later sites carry, labels drawn
// from a few, labels cut to their ten bytes (UTF-8 between two characters),
// and sites without a label. 5,000 sites are written on one thread in any
// case; 40,000 on several, in two rounds.
TEST_F(CifWriter, LabelsMadeOnSeveralThreadsWriteTheFileOfOneThread) {
  struct Case {
    const char *name;
    std::string (*label)(unsigned long i, unsigned long n);
  } cases[] = {
      {"all different", [](unsigned long i, unsigned long) { return (i % 2 ? "Cl" : "Na") + std::to_string(i + 1); }},
      {"met twice within the last round",
       [](unsigned long i, unsigned long n) { return "Si" + std::to_string(i + 1 == n ? n - 2 : i); }},
      {"met twice across rounds",
       [](unsigned long i, unsigned long n) { return "O" + std::to_string(i == n - 3 ? n / 9 : i); }},
      // O1 three times, then O11 and O12 as labels of later sites: the
      // names made move on past them.
      {"made names that later sites carry",
       [](unsigned long i, unsigned long n) {
         return i < 3 ? std::string("O1") : i == n - 2 ? std::string("O11") : i == n - 1 ? std::string("O12")
                                                                                          : "C" + std::to_string(i);
       }},
      {"drawn from a few",
       [](unsigned long i, unsigned long) {
         return std::string(1, "CNO"[(i * 7919) % 3]) + std::to_string((i * 104729) % 997);
       }},
      // "éFe1234é" fills the ten bytes: a name made for it loses the last
      // character whole. From site 10,000 on the label is cut to
      // "éFe12345", which may be a name made for a site before.
      {"UTF-8 labels of ten bytes",
       [](unsigned long i, unsigned long) {
         return "\xC3\xA9" "Fe" + std::to_string(i % 1000 == 999 ? i - 1 : i) + "\xC3\xA9";
       }},
      {"longer than a label holds",
       [](unsigned long i, unsigned long) { return "Wasserstoff" + std::to_string(i); }},
      {"sites without a label",
       [](unsigned long i, unsigned long) { return i % 5000 == 17 ? std::string() : "Fe" + std::to_string(i); }},
  };
  const int threads = omp_get_max_threads();
  for (const Case &c : cases) {
    for (unsigned long n : {5000ul, 40000ul}) {
      std::vector<std::string> in;
      for (unsigned long i = 0; i < n; i++) in.push_back(c.label(i, n));
      Scene *scene = PhaseOfLabels(in);
      std::string text[2], message[2];
      for (int one = 0; one < 2; one++) {
        if (one) omp_set_num_threads(1);
        OutputCapture out;
        text[one] = Write(*scene);
        message[one] = out.out();
        omp_set_num_threads(threads);
      }
      // Not EXPECT_EQ: a failure would print megabytes.
      EXPECT_TRUE(text[0] == text[1]) << c.name << ", " << n << " sites";
      EXPECT_EQ(message[0], message[1]) << c.name << ", " << n << " sites";
      EXPECT_TRUE(SiteLoopLabels(text[0]) == UniqueCifLabels(scene->phases_[0]->sites_))
          << c.name << ", " << n << " sites";
      Object::Release(scene);
    }
  }
}

// The rows of a large phase are written to the file on a thread of their
// own: a device that takes no byte must still fail the export.
TEST_F(CifWriter, AFailedWriteOfTheRowsFailsTheExport) {
  std::vector<std::string> in;
  for (unsigned long i = 0; i < 40000; i++) in.push_back("Fe" + std::to_string(i));
  Scene *scene = PhaseOfLabels(in);
  OutputCapture quiet;
  EXPECT_EQ(exportCIFfile("/dev/full", *scene), -1);
  Object::Release(scene);
}

// Two sites "Al2": read back, the second's anisotropic row (zeros) must not
// land on the first, and the message says which site was renamed.
TEST_F(CifWriter, SharedLabelsReadBackOnTheirOwnSites) {
  Read a("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_type_symbol\nAl2 0.1 0.2 0.3 Al\nAl2 0.4 0.1 0.2 Al\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
         "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
         "_atom_site_aniso_U_23\nAl2 0.011 0.012 0.013 0.001 0.002 0.003\n");
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(a.phase().sites_.size(), 2u);
  ASSERT_NEAR(a.site(0).aniso_[0], 0.011, 1e-6);
  OutputCapture out;
  const std::string text = Write(*a.scene);
  EXPECT_NE(OutputCapture::out().find("site 2: Al2 -> Al21"), std::string::npos)
      << OutputCapture::out();
  Read b(text);
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(b.phase().sites_.size(), 2u);
  EXPECT_STREQ(b.site(0).label_, "Al2");
  EXPECT_STREQ(b.site(1).label_, "Al21");
  for (int k = 0; k < 6; k++) {
    EXPECT_NEAR(b.site(0).aniso_[k], a.site(0).aniso_[k], 1e-6) << k;
    EXPECT_NEAR(b.site(1).aniso_[k], a.site(1).aniso_[k], 1e-6) << k;
  }
}

// Values wider than their columns (an occupancy of 10 or more, coordinates
// of 1000 or more, long negative ones with uncertainties) stay separate
// fields: the file reads back with every value.
TEST_F(CifWriter, WideValuesStaySeparateFields) {
  Read a("data_x\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
         "loop_\n_atom_site_label\n_atom_site_occupancy\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
         "_atom_site_type_symbol\n"
         "Fe1 1.0 2147.0 -1234.5 0.5 0.01 Fe\n"
         "O1 0.75 -12.123456(12) -99.123456(3) 1000.25(10) 0.02 O\n"
         "O2 0.5 0.1 0.2 0.3 0.02 O\n");
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(a.phase().sites_.size(), 3u);
  OutputCapture quiet;
  // Occupancies no file gives (the reader refuses them) but a model may
  // hold: written as separate fields all the same.
  a.site(0).occupancy_ = 61.0f;
  a.site(1).occupancy_ = 12.5f;
  std::string text = Write(*a.scene);
  // Every site row holds its eight fields.
  std::istringstream lines(text);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty() || (w[0] != "Fe1" && w[0] != "O1" && w[0] != "O2")) continue;
    EXPECT_EQ(w.size(), 8u) << line;
    rows++;
  }
  EXPECT_EQ(rows, 3);
  a.site(0).occupancy_ = 1.0f;
  a.site(1).occupancy_ = 0.75f;
  text = Write(*a.scene);
  Read b(text);
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(b.phase().sites_.size(), 3u);
  for (unsigned long i = 0; i < 3; i++) {
    EXPECT_NEAR(b.site(i).occupancy_, a.site(i).occupancy_, 1e-4) << i;
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(b.site(i).xyz_[k], a.site(i).xyz_[k], 1e-3) << i << " " << k;
      EXPECT_NEAR(b.site(i).xyzEsd_[k], a.site(i).xyzEsd_[k], 1e-7) << i << " " << k;
    }
  }
}

// A magnetic group of the tables is written by its BNS number and symbol
// under the magnetic items, not as a Hermann-Mauguin symbol, and reads back
// as that group.
TEST_F(CifWriter, MagneticGroupReadsBackByItsBnsName) {
  Read a("data_m\n_cell_length_a 5.2\n_cell_length_b 6.1\n_cell_length_c 7.3\n"
         "_cell_angle_beta 101\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_type_symbol\n"
         "Fe1 0.1 0.2 0.3 Fe\n");
  ASSERT_EQ(a.result, 0);
  UnitCell &cell = a.phase().cell_;
  const ObjVector<_SpaceGroup> &list = spaceGroup[14];
  int setting = 0;
  for (unsigned long k = nSpgSetting[14]; k < list.size() && !setting; k++)
    if (list[k]->bnsIndex_ == 90) setting = static_cast<int>(k) + 1;
  ASSERT_GT(setting, 0);
  cell.setMagnetic(true);
  cell.latticeId_ = 1;
  cell.setSpgNumber(15, setting);
  cell.createSymmetryOP();
  ASSERT_STREQ(cell.spgName_, "C_c2/c");
  const std::string text = Write(*a.scene);
  EXPECT_EQ(text.find("_space_group_name_H-M_alt"), std::string::npos) << text;
  EXPECT_NE(text.find("_space_group_magn.number_BNS           15.90\n"), std::string::npos) << text;
  EXPECT_NE(text.find("_space_group_magn.name_BNS             C_c2/c\n"), std::string::npos) << text;
  Read b(text);
  ASSERT_EQ(b.result, 0);
  const UnitCell &q = b.phase().cell_;
  EXPECT_TRUE(q.isMagnetic());
  EXPECT_EQ(q.spgNumber_, 15);
  EXPECT_EQ(q.setting_, setting);
  EXPECT_STREQ(q.spgName_, "C_c2/c");
  EXPECT_EQ(q.ops_.size(), cell.ops_.size());

  // In a cell of its own (axes exchanged, origin moved) the operators are
  // this cell's: the change to the group's setting is written with them.
  Matrix4D change;
  change(0, 0) = change(1, 1) = 0;
  change(0, 1) = change(1, 0) = 1;
  change(2, 2) = -1;
  change(0, 3) = 0.25;
  cell.fromStd_ = MatrixDD(change, 'N');
  cell.createSymmetryOP();
  const std::string moved = Write(*a.scene);
  EXPECT_NE(moved.find("_space_group_magn.transform_BNS_Pp_abc  'b,a,-c;"), std::string::npos)
      << moved;
  Read c(moved);
  ASSERT_EQ(c.result, 0);
  const UnitCell &r = c.phase().cell_;
  EXPECT_EQ(r.spgNumber_, 15);
  EXPECT_EQ(r.setting_, setting);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(r.fromStd_(i, j), change(i, j), 1e-9) << i << j;
  ASSERT_EQ(r.ops_.size(), cell.ops_.size());
  EXPECT_TRUE(sgtest::SameSet(r.ops_, cell.ops_));
}

// Every value with an uncertainty (U, B, occupancy, cell) is written by the
// rule of the coordinates, and one without keeps the digits it was read
// with: 0.0123(4) is not written 0.012300. A value changed since it was
// read is written as any other.
TEST_F(CifWriter, ValuesKeepTheirUncertaintyAndDigits) {
  Read a("data_d\n_cell_length_a 5.4309(12)\n_cell_length_b 6.20\n_cell_length_c 7.1000\n"
         "_cell_angle_alpha 90.00\n_cell_angle_beta 101.234\n_symmetry_space_group_name_H-M 'P 1'\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
         "Fe1 0.1 0.2 0.3 0.512(13) 0.0123(4)\nO1 0.4 0.5 0.6 0.50 0.0120\n"
         "O2 0.6 0.7 0.8 1.00(2) 0.0211(35)\nO3 0.7 0.8 0.9 0.75 0.02\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
         "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
         "_atom_site_aniso_U_23\nO3 0.0123(4) 0.012 0.0130(11) 0 0 -0.00123(4)\n");
  ASSERT_EQ(a.result, 0);
  // Edited after reading: written as any value.
  a.site(1).isoDisp_ = 0.0155f;
  check_iso_uniso_parameters(a.scene->phases_);
  const std::string text = Write(*a.scene);
  auto row = [&](const char *label) {
    const size_t p = text.find(std::string("\n   ") + label + " ");
    return p == std::string::npos ? std::string() : text.substr(p + 1, text.find('\n', p + 1) - p - 1);
  };
  EXPECT_NE(text.find("_cell_length_a                         5.4309(12)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("_cell_length_b                         6.20\n"), std::string::npos) << text;
  EXPECT_NE(text.find("_cell_length_c                         7.1000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("_cell_angle_alpha                      90.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("_cell_angle_beta                       101.234\n"), std::string::npos) << text;
  // An angle not given: the lattice's right angle.
  EXPECT_NE(text.find("_cell_angle_gamma                      90\n"), std::string::npos) << text;
  EXPECT_NE(row("Fe1").find(" 0.512(13) "), std::string::npos) << text;
  EXPECT_NE(row("Fe1").find(" Uiso 0.0123(4) Fe"), std::string::npos) << text;
  EXPECT_NE(row("O1").find("   0.50 "), std::string::npos) << text;
  EXPECT_NE(row("O1").find(" Uiso  0.015500 O"), std::string::npos) << text;
  EXPECT_NE(row("O2").find(" 1.00(2) "), std::string::npos) << text;
  EXPECT_NE(row("O2").find(" Uiso 0.0211(35) O"), std::string::npos) << text;
  const size_t loop = text.find("_atom_site_aniso_U_23\n");
  ASSERT_NE(loop, std::string::npos);
  EXPECT_NE(text.find("O3\t0.0123(4)    0.012 0.0130(11)        0        0 -0.00123(4)\n", loop),
            std::string::npos)
      << text.substr(loop);

  // And they read back as they were, uncertainties included.
  Read b(text);
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(b.phase().sites_.size(), 4u);
  EXPECT_FLOAT_EQ(b.site(0).isoDisp_, 0.0123f);
  EXPECT_NEAR(b.site(0).isoForm_.Su(), 0.0004, 1e-12);
  EXPECT_NEAR(b.site(0).occupancyForm_.Su(), 0.013, 1e-12);
  EXPECT_NEAR(b.site(3).anisoForm_[2].Su(), 0.0011, 1e-12);
  EXPECT_EQ(b.site(1).isoForm_.suDigits, 0);
  for (int k = 0; k < 6; k++) EXPECT_EQ(b.phase().cell_.cellParam_[k], a.phase().cell_.cellParam_[k]) << k;
}

// Operators that match no table setting have no group symbol or number: a
// number (1) beside them would make a reader that trusts it read P 1, and a
// made-up symbol ("Custom") is one that readers refuse. Only the operators
// are written.
TEST_F(CifWriter, CustomOperatorsGetNoGroupNumber) {
  Read a("data_c\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
         "loop_\n_space_group_symop_operation_xyz\nx,y,z\n-x+0.2,-y,z\nx,-y,-z\n-x+0.2,y,-z\n"
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "Fe1 0.3 0.2 0.1\n");
  ASSERT_EQ(a.result, 0);
  ASSERT_EQ(a.phase().cell_.latticeId_, 0) << a.phase().cell_.spgName_;
  const std::string text = Write(*a.scene);
  EXPECT_EQ(text.find("_space_group_IT_number"), std::string::npos) << text;
  EXPECT_EQ(text.find("_space_group_name_H-M"), std::string::npos) << text;
  EXPECT_EQ(text.find("Custom"), std::string::npos) << text;
  EXPECT_NE(text.find("   '-x+0.2, -y, z'\n"), std::string::npos) << text;
  Read b(text);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(b.phase().cell_.latticeId_, 0);
  EXPECT_EQ(b.phase().cell_.ops_.size(), 4u);
}
