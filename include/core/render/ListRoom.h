// Room for the object lists of a scene before they are compiled.
//
// The lists of a large scene are held by the OpenGL driver, which allocates
// their memory as they are compiled and, when an allocation fails, may
// crash instead of reporting it. How much a scene's lists and its first
// picture take follows from its atom and bond counts, so that the address
// space they need is asked for (and given back) before the first list is
// touched.
#pragma once

#include <cstddef>
#include <new>

class GLContext;
class Scene;

// What the driver and the drawing code take for the lists and the first
// picture of a scene, measured with Mesa 22 (llvmpipe) on rock-salt cells
// of 0.3 to 4.2 million atoms and bonds, each with a margin
// (doc/testing.md, "Memory limits").
struct ListCost {
  static constexpr std::size_t kPerAtom = 192;  // measured 146 to 158 bytes
  static constexpr std::size_t kPerBond = 400;  // measured 337 to 365 bytes
  // The picture: its working memory grows with the objects drawn to about
  // 103 MB (90 MB for 0.28 million), and by about 43 bytes an object
  // besides.
  static constexpr std::size_t kPictureGrowth = 400;
  static constexpr std::size_t kPicture = 128u << 20;
  static constexpr std::size_t kPerObject = 48;
};

// The bytes that the lists of `scene` and its first picture take.
std::size_t DisplayListBytes(const Scene &scene);

// Whether `bytes` more of address space can be had now: maps that much
// without touching it and gives it back at once. The check of
// SetDisplayList calls it through this pointer, which tests replace.
extern bool (*HasAddressRoom)(std::size_t bytes);
bool MapAndRelease(std::size_t bytes);

// Thrown by SetDisplayList, before any list is changed, when the context
// asks for the check (GLContext::checkListRoom_) and the scene's lists do
// not fit beside what the context's lists take now.
class ListsDoNotFit : public std::bad_alloc {
 public:
  explicit ListsDoNotFit(std::size_t bytes) : bytes_(bytes) {}
  const char *what() const noexcept override { return "the drawing does not fit in memory"; }
  // The address space the lists were to take beyond those compiled now.
  std::size_t bytes_;
};

// Throws ListsDoNotFit when the check is asked for, the scene's lists take
// more than those compiled now (GLContext::listBytes_), and the room for the
// difference is not there.
void CheckListRoom(const Scene &scene, const GLContext &ctx);
