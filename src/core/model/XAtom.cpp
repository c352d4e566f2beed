/*
 * Creates and copies atoms in memory drawn from a pool for their type. Clone relies on the copy
 * constructor, which names each member, so a new member must be added there too.
 */
#include "core/model/XAtom.h"

#include "base/BlockPool.h"

void *XAtom::operator new(std::size_t size) { return KindPool<XAtom>::Allocate(size); }
void XAtom::operator delete(void *p, std::size_t size) { KindPool<XAtom>::Free(p, size); }

XAtom::XAtom(int site) : site_(site), count_(0), op_(0), trans_{0, 0, 0}, flags_(0) {}

XAtom::XAtom(const XAtom &src)
    : Vector3F(src),
      site_(src.site_),
      count_(src.count_),
      op_(src.op_),
      trans_{src.trans_[0], src.trans_[1], src.trans_[2]},
      flags_(src.flags_),
      bonded_(src.bonded_),
      arrowIds_(src.arrowIds_) {}

XAtom *XAtom::Clone(unsigned) { return new XAtom(*this); }
