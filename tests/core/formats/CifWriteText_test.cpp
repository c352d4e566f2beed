// Text values through the CIF writer: quoted or in text fields so that
// CIF 1.1 and CIF 2.0 readers take them alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/formats/CifTestUtil.h"
#include "core/formats/CifWrite.h"
#include "core/model/AtomArrow.h"
#include "core/model/Crystal.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"

using ciftest::Read;

namespace {

class CifTextValues : public ciftest::CifTest {};

// Writes the scene to a temporary file and returns the text.
std::string Write(Scene &scene) {
  ciftest::TempFile tmp;
  EXPECT_EQ(exportCIFfile(tmp.path, scene), 0);
  return ReadText(tmp.path);
}

}  // namespace

// Titles and labels (of the site loop and of the moment loop) of awkward
// text are written so that a CIF 1.1 reader
// and a CIF 2.0 reader take them alike: the file reads back with the same
// text as it is (CIF 1.1) and as it would be under the CIF 2.0 magic
// comment, where three quotes open a string and brackets a list. A
// title's blanks and line ends come back as one blank each (a line of a
// text field that begins with ";" gets a blank before it).
TEST_F(CifTextValues, ReadTheSameByCif11AndCif2Rules) {
  const char *const texts[] = {
      "''@ 2240189.res", "'''x'", "\"\"\"y\"", "it's", "say \"hi\"", "both ' and \"", "'lead", "\"lead",
      ";lead", "#hash", "_tag", "$ref", "[list]", "a]b{c}", "data_x", "loop_", "save_s", "global_",
      "stop_", ".", "O'1", "F\xC3\xA9\xC3\xBC", "two  words", "line\nbreak", "x\n;y", "a'''b",
  };
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    Scene *scene = new Scene(1);
    scene->AddRef();
    Crystal *phase = scene->phases_[0];
    phase->title_ = text;
    for (int k = 0; k < 3; k++) phase->cell_.cellParam_[k] = 5.0f;
    for (int k = 3; k < 6; k++) phase->cell_.cellParam_[k] = 90.0f;
    XSite *site = new XSite;
    // No reader gives a label with a line break (the CIF reader refuses
    // one): such texts are titles only.
    site->SetLabel(std::strchr(text, '\n') ? "Na1" : text);
    site->SetSymbol("Na");
    site->isoDisp_ = 0.01f;
    phase->sites_.add(site);
    XSite *second = new XSite;
    second->SetLabel("Cl1");
    second->SetSymbol("Cl");
    second->xyz_[0] = 0.5f;
    phase->sites_.add(second);
    // A moment on the site: its row names the site by label too.
    AtomArrow *moment = new AtomArrow;
    moment->comp_[0] = 0.25f;
    moment->siteIds_.push_back(1);
    phase->arrows_.add(moment);
    const std::string label = site->label_;
    std::string title;
    for (const char *p = text; *p; p++) {
      if (*p != ' ' && *p != '\n') title += *p;
      else if (!title.empty() && title.back() != ' ') title += ' ';
    }
    std::string written;
    {
      OutputCapture quiet;
      written = Write(*scene);
    }
    Object::Release(scene);
    for (const std::string &file : {written, "#\\#CIF_2.0\n" + written}) {
      Read back(file);
      ASSERT_EQ(back.result, 0) << file;
      ASSERT_EQ(back.phase().sites_.size(), 2u) << file;
      EXPECT_EQ(back.site(0).label_, label) << file;
      EXPECT_STREQ(back.site(1).label_, "Cl1") << file;
      EXPECT_NEAR(back.site(0).isoDisp_, 0.01f, 1e-7) << file;
      EXPECT_EQ(back.phase().title_, title) << file;
      ASSERT_EQ(back.phase().arrows_.size(), 1u) << file;
      EXPECT_EQ(back.phase().arrows_[0]->siteIds_, std::vector<int>{1}) << file;
    }
  }
}
