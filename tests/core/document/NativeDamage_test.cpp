// Native files cut or damaged in ways their writers never wrote them: cut
// at any byte, a site of no element, rows that their lists do not hold, a
// second style; and values that a save and reopen must give back as they
// were.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kLayouts = std::string(NORIX_TEST_DATA_DIR) + "document/layouts/";

class NativeDamage : public ReadingTest {
 protected:
  // Reads `text` from memory as a native file; the reader's code. The
  // scene read is kept in scene_.
  int Read(const std::string &text) {
    IO::ClearReadProblem();
    Scene *scene = new Scene(1);
    scene->AddRef();
    const std::string path = dir_ / "file.norix";
    const int result = ReadFromMemory(text.data(), text.size(), [&](FILE *f) {
      return readNativeStream(f, *scene, path);
    });
    owned_.add(scene);
    Object::Release(scene);
    scene_ = scene;
    return result;
  }
  // The problem the last read named ("" for none).
  static std::string Problem() { return IO::ReadProblem(); }

  OutputCapture quiet_;
  TempDir dir_;
  ObjVector<Scene> owned_;
  Scene *scene_ = nullptr;
};

// The offsets at which each line of `text` begins.
std::vector<size_t> LineStarts(const std::string &text) {
  std::vector<size_t> starts = {0};
  for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1))
    starts.push_back(at + 1);
  return starts;
}

// Every file of a layout is cut at every byte: where its writers wrote the
// block whole (from 2.9.0 on every file ends with its style; from 2.90.0
// on that style is the one of the current writer, ending with the
// lattice-plane material) no cut reads. A file of a layout before 2.9.0
// has no fixed end: it reads when cut just before a block's keyword line,
// and at no other byte. The style of the layouts from 2.9.0 to before
// 2.90.0 is not read: cut between two of its lines such a file reads.
// Before, a 3.2.0 file cut inside its style read with the style's last
// values left at their defaults, and a file cut inside its version line
// read as an empty document.
TEST_F(NativeDamage, CutAtAnyByteOnlyBetweenBlocksOfTheOldestLayouts) {
  const struct {
    const char *file;
    bool beforeBlocks;  // reads cut just before a block's keyword line
    bool linesOfStyle;  // reads cut between two lines of its style
  } layouts[] = {
      {"layout-3.3.0.norix", false, false}, {"layout-3.2.0.norix", false, false},
      {"layout-3.1.7.norix", false, false}, {"layout-2.9.5.norix", false, true},
      {"layout-2.5.0.norix", true, false},
  };
  for (const auto &layout : layouts) {
    SCOPED_TRACE(layout.file);
    const std::string text = ReadText(kLayouts + layout.file);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(Read(text), 0) << Problem();
    std::set<size_t> reads;
    const std::vector<size_t> starts = LineStarts(text);
    const size_t style = text.find("\nSTYLE\n");
    // (the first block follows the version line)
    for (size_t k = 2; k < starts.size(); k++) {
      const bool keyword = std::isupper(static_cast<unsigned char>(text[starts[k]])) != 0;
      if ((layout.beforeBlocks && keyword) || (layout.linesOfStyle && starts[k] > style + 1))
        reads.insert(starts[k]);
    }
    int wrong = 0;
    for (size_t cut = 0; cut < text.size(); cut++) {
      const bool read = Read(text.substr(0, cut)) == 0;
      if (read != (reads.count(cut) > 0) && ++wrong <= 5)
        ADD_FAILURE() << "cut at byte " << cut << " of " << text.size() << (read ? " was read" : " was refused: ")
                      << Problem() << " after \"" << text.substr(cut > 40 ? cut - 40 : 0, cut > 40 ? 40 : cut)
                      << "\"";
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
