// A reader's or writer's code on a made-up input is whichever the input
// earns: a target looks for crashes, hangs and sanitizer reports, never for
// a code, so the code of a call it only exercises is let go here, by name.
#pragma once

template <class Code>
inline void AnyCode(Code) {}
