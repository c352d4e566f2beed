/*
 * Bonds are allocated from and freed to a per-class pool, and cloned bonds use it too.
 */
#include "core/model/Bond.h"

#include "base/BlockPool.h"

void *Bond::operator new(std::size_t size) { return KindPool<Bond>::Allocate(size); }
void Bond::operator delete(void *p, std::size_t size) { KindPool<Bond>::Free(p, size); }

CloneableObj *Bond::Clone(unsigned) { return new Bond(*this); }
