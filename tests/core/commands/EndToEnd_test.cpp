// The whole batch road as scripts and other programs use it: structures of
// the test data read by the read command, built, saved as CIF and as the
// native file, and the saved files read back through the read dispatcher.
// Each part waits for the piece it needs: the read dispatcher for CIF files
// and the native writer.
#include <gtest/gtest.h>

#include "core/commands/CommandTestUtil.h"
#include "core/commands/ExportData.h"
#include "core/document/Document.h"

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
