// Text values of a CIF 1.1 file as gemmi reads them, and of the file this
// program writes from it through the batch road: three quotes that open no
// CIF 2.0 string, quotes inside values, labels that begin with "_", "[" or
// ";", letters beyond ASCII, labels of more than ten bytes (cut to ten, and
// made unique again when written), an anisotropic value given as "?".
// tools/fixtures/make_cif_text_fixture.py wrote gemmi.txt and
// quotes_written.cif.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/CommandTestUtil.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/XSite.h"
#include "core/util/Utf8.h"
#include "support/OutputCapture.h"

using cmdtest::CommandTest;
using cmdtest::SceneRef;

namespace {

std::vector<std::string> Split(const std::string &line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

class CifText : public CommandTest {
 protected:
  Scene *Load(const std::string &path, std::string &said) {
    Scene *s = new Scene(1);
    s->AddRef();
    s->filePath_ = path;
    OutputCapture capture;
    const int result = ReadFile(*s);
    said = OutputCapture::out();
    if (result != 0) {
      Object::Release(s);
      return nullptr;
    }
    cmdtest::Prepare(*s);
    return s;
  }
};

TEST_F(CifText, ReadAsGemmiReadsTheFileAndTheFileWritten) {
  const std::string dir = std::string(NORIX_TEST_DATA_DIR) + "formats/cif_text/";
  // This program's file now is the one gemmi read.
  {
    std::string failures;
    OutputCapture quiet;
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", dir + "quotes_cif11.cif", "-o", Path("out.cif")}, &failures), 0)
        << failures;
  }
  EXPECT_EQ(ReadText(Path("out.cif")), ReadText(dir + "quotes_written.cif"));

  std::ifstream ref(dir + "gemmi.txt");
  std::string line;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(ref, line))
    if (!line.empty() && line[0] != '#') rows.push_back(Split(line));
  for (const char *file : {"quotes_cif11.cif", "quotes_written.cif"}) {
    SCOPED_TRACE(file);
    std::string said;
    SceneRef scene(Load(dir + file, said));
    ASSERT_NE(scene.operator->(), nullptr);
    const Crystal &c = *scene->phases_[0];
    // gemmi's labels in the order of the sites, for the anisotropic rows.
    std::vector<std::string> labels;
    int anisoRows = 0;
    for (const std::vector<std::string> &r : rows) {
      if (r[0] != file) continue;
      if (r[1] == "title") {
        EXPECT_EQ(c.title_, r[2]);
      } else if (r[1] == "site") {
        ASSERT_EQ(r.size(), 7u);
        const unsigned long i = labels.size();
        labels.push_back(r[2]);
        ASSERT_LT(i, c.sites_.size());
        const XSite &s = *c.sites_[i];
        // A label holds ten bytes, cut between two characters.
        EXPECT_EQ(s.label_, r[2].substr(0, Utf8CutLength(r[2], XSite::LABEL_LEN)));
        EXPECT_STREQ(s.symbol_, r[3].c_str());
        for (int k = 0; k < 3; k++) EXPECT_NEAR(s.xyz_[k], std::stod(r[4 + k]), 1e-6) << r[2];
      } else if (r[1] == "aniso") {
        anisoRows++;
        ASSERT_EQ(r.size(), 9u);
        unsigned long i = 0;
        while (i < labels.size() && labels[i] != r[2]) i++;
        ASSERT_LT(i, c.sites_.size()) << r[2];
        const XSite &s = *c.sites_[i];
        for (int k = 0; k < 6; k++) {
          if (r[3 + k] == "?") {
            EXPECT_TRUE(AnisoValueNotGiven(s, k)) << r[2] << " " << k;
          } else {
            EXPECT_FALSE(AnisoValueNotGiven(s, k)) << r[2] << " " << k;
            EXPECT_NEAR(s.aniso_[k], std::stod(r[3 + k]), 1e-6) << r[2] << " " << k;
          }
        }
      }
    }
    EXPECT_EQ(labels.size(), c.sites_.size());
    EXPECT_EQ(anisoRows, 2);
    // The labels cut are said once, with what they became.
    const bool cut = std::string(file) == "quotes_cif11.cif";
    EXPECT_EQ(said.find("2 site labels of the file are longer than the 10 characters") != std::string::npos, cut) << said;
    EXPECT_EQ(said.find("KaliumSite, KaliumSite") != std::string::npos, cut) << said;
  }
}

}  // namespace
