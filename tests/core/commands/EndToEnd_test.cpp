// The whole batch road as scripts and other programs use it: structures of
// the test data read by the read command, built, saved as CIF and as the
// native file, and the saved files read back through the read dispatcher.
// Each part waits for the piece it needs: the read dispatcher for CIF files
// and the native writer.
#include <gtest/gtest.h>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/model/Slice.h"
#include "core/volume/IsoLevel.h"

using cmdtest::CommandTest;
using cmdtest::SceneRef;

namespace {

// Reads `path` into a new scene as the file-open road does; the result of
// the read in `result`, null on failure.
Scene *ReadBack(const std::string &path, int *result = nullptr) {
  Scene *s = new Scene(1);
  s->AddRef();
  s->filePath_ = path;
  OutputCapture quiet;
  const int r = ReadFile(*s);
  if (result) *result = r;
  if (r != 0) {
    Object::Release(s);
    return nullptr;
  }
  return s;
}

bool ReadsCif() {
  int result = 0;
  SceneRef probe(ReadBack(cmdtest::CifData("ITG_monoclinic.cif"), &result));
  return result != -2;
}

bool WritesNative(const std::string &path) {
  SceneRef scene(new Scene(1));
  scene->AddRef();
  OutputCapture quiet;
  return save_native(path, *scene);
}

}  // namespace

TEST_F(CommandTest, BatchRunReadsBuildsAndSavesBothWays) {
  if (!ReadsCif()) GTEST_SKIP() << "the read dispatcher does not read CIF files yet";
  const bool native = WritesNative(Path("probe.norix"));
  for (const char *name : {"ITG_monoclinic.cif", "cu3182sup1.cif", "zeolite_gismondine.cif",
                           "CCDC_1446529_Pm-3m.cif", "AFLOW_mC24.cif"}) {
    const std::string in = cmdtest::CifData(name);
    std::vector<std::string> args{in, "-nogui", "-i", in, "-o", "out.cif"};
    if (native) {
      args.push_back("-o");
      args.push_back("out.norix");
    }
    std::string failures;
    {
      OutputCapture out;
      EXPECT_EQ(RunCommandLine(args, &failures), 0) << name << ": " << failures;
      // The path before the first command only names a file to open.
      EXPECT_EQ(OutputCapture::out().find("Reading... " + in),
                OutputCapture::out().rfind("Reading... " + in));
    }
    SceneRef ref(cmdtest::LoadCif(in));
    ASSERT_NE(ref.operator->(), nullptr) << name;
    std::vector<const char *> outputs{"out.cif"};
    if (native) outputs.push_back("out.norix");
    for (const char *out : outputs) {
      SceneRef back(ReadBack(Path(out)));
      ASSERT_NE(back.operator->(), nullptr) << name << " " << out;
      ASSERT_EQ(back->phases_.size(), 1u) << name << " " << out;
      SCOPED_TRACE(std::string(name) + " -> " + out);
      cmdtest::ExpectSameStructure(*ref->phases_[0], *back->phases_[0]);
    }
  }
}

// Several reads collect their phases in one scene, whatever order the
// commands stand in: the reads run first.
TEST_F(CommandTest, ReadsCollectPhasesBeforeTheOtherCommands) {
  if (!ReadsCif()) GTEST_SKIP() << "the read dispatcher does not read CIF files yet";
  if (!WritesNative(Path("probe.norix"))) GTEST_SKIP() << "no native writer yet";
  const std::string a = cmdtest::CifData("ITG_monoclinic.cif");
  const std::string b = cmdtest::CifData("zeolite_gismondine.cif");
  OutputCapture out;
  ASSERT_EQ(RunCommandLine({"-o", "two.norix", "-i", a, "-i", b, "-nogui"}), 0)
      << OutputCapture::out() << OutputCapture::err();
  SceneRef back(ReadBack(Path("two.norix")));
  ASSERT_NE(back.operator->(), nullptr);
  ASSERT_EQ(back->phases_.size(), 2u);
  SceneRef first(cmdtest::LoadCif(a)), second(cmdtest::LoadCif(b));
  cmdtest::ExpectSameStructure(*first->phases_[0], *back->phases_[0]);
  cmdtest::ExpectSameStructure(*second->phases_[0], *back->phases_[1]);
}

// A native file read and written again by the batch road is the same file:
// the document's style (model, bond and polyhedron looks, isosurface levels,
// background), view, atom types, comment, 2D sections and the saved states
// of the generated model come with its phases, as the window opens it. A
// structure file read after it adds its phases only.
TEST_F(CommandTest, NativeFileThroughTheBatchRoadKeepsTheWholeDocument) {
  SceneRef scene(cmdtest::LoadCif(cmdtest::CifData("zeolite_gismondine.cif")));
  ASSERT_NE(scene.operator->(), nullptr);
  scene->comment_ = "made for the batch road\n";
  XStyle &style = scene->style_;
  style.modelKind_ = 2;
  style.bondRadius_ = 0.33f;
  style.background_[0] = 12;
  IsoLevel *level = new IsoLevel;
  level->level_ = 0.125f;
  style.isoLevels_.add(level);
  scene->atomTypes_[0]->radius_ = 1.75f;
  scene->atomTypes_[0]->colour_[1] = 77;
  scene->view_.RotateX(20.0);
  scene->zoom_ = 1.5f;
  Crystal &phase = *scene->phases_[0];
  phase.sites_[0]->radius_ = 0.5f;
  phase.sites_[0]->flags_ |= XSite::OWN_LOOK;
  ASSERT_GT(phase.atoms_.size(), 6u);
  phase.atoms_[2]->flags_ |= XAtom::LABEL_SHOWN;
  phase.atoms_[5]->flags_ &= ~XAtom::SHOWN;
  Slice *section = new Slice;
  section->hkl_[2] = 1;
  section->dist_ = 0.5;
  SliceProp *props = new SliceProp;
  props->phase_ = 0;
  props->contourStep_ = 0.25f;
  section->props_.set(props);
  scene->slices_.add(section);
  const std::string first = Path("a.norix");
  ASSERT_EQ(save_data(first, *scene), 1);
  const std::string text = ReadText(first);

  std::string failures;
  {
    OutputCapture quiet;
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", first, "-o", Path("b.norix")}, &failures), 0) << failures;
  }
  EXPECT_EQ(ReadText(Path("b.norix")), text);

  // A second file read after it: both phases, the first one's document.
  {
    OutputCapture quiet;
    ASSERT_EQ(RunCommandLine({"-nogui", "-i", first, "-i", cmdtest::CifData("ITG_monoclinic.cif"), "-o",
                              Path("c.norix")},
                             &failures),
              0)
        << failures;
  }
  SceneRef both(ReadBack(Path("c.norix")));
  ASSERT_NE(both.operator->(), nullptr);
  ASSERT_EQ(both->phases_.size(), 2u);
  EXPECT_EQ(both->style_.modelKind_, 2);
  EXPECT_EQ(both->comment_, scene->comment_);
  EXPECT_EQ(both->slices_.size(), 1u);
}

