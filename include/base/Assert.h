// Internal consistency checks that stay active in released builds.
//
// A failed check prints the condition, the source it belongs to and the
// operation, then ends the program: these are programming errors, not user
// input errors, and going on would corrupt the shared model.
#pragma once

namespace nx {
[[noreturn]] void AssertFail(const char *cond, const char *file, int line,
                             const char *func);
}

// `where` names the interface the check belongs to (for example
// "include/base/Vector"), so the message points at the contract that was
// broken rather than at an implementation detail.
#define NX_ASSERT_AT(cond, where)                                            \
  ((cond) ? (void)0 : ::nx::AssertFail(#cond, where, __LINE__, __func__))

#define NX_ASSERT(cond) NX_ASSERT_AT(cond, __FILE__)
