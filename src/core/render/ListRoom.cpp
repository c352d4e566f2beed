// Room for the object lists of a scene before they are compiled.
#include "core/render/ListRoom.h"

#include <sys/mman.h>

#include <algorithm>

#include "core/model/Crystal.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"

std::size_t DisplayListBytes(const Scene &scene) {
  std::size_t atoms = 0, bonds = 0;
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    atoms += scene.phases_[p]->atoms_.size();
    bonds += scene.phases_[p]->bonds_.size();
  }
  const std::size_t objects = atoms + bonds;
  const std::size_t picture = std::min(ListCost::kPicture, objects * ListCost::kPictureGrowth) +
                              objects * ListCost::kPerObject;
  return atoms * ListCost::kPerAtom + bonds * ListCost::kPerBond + picture;
}

bool MapAndRelease(std::size_t bytes) {
  if (bytes == 0) return true;
  // Mapped for writing, so that the address-space limit and a strict
  // overcommit policy both count it; no page of it is touched.
  void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  munmap(block, bytes);
  return true;
}

bool (*HasAddressRoom)(std::size_t bytes) = MapAndRelease;

void CheckListRoom(const Scene &scene, const GLContext &ctx) {
  if (!ctx.checkListRoom_) return;
  // The lists compiled now are deleted as the new ones are compiled, and
  // the driver reuses their memory and that of their picture: a drawing no
  // larger needs nothing more.
  const std::size_t bytes = DisplayListBytes(scene);
  if (bytes <= ctx.listBytes_) return;
  const std::size_t more = bytes - ctx.listBytes_;
  if (!HasAddressRoom(more)) throw ListsDoNotFit(more);
}
