// Time marks of the graphical program's start-up, for finding where the
// time goes. With the environment variable NORIX_TRACE_STARTUP set (to any
// non-empty value), each mark writes one line to standard error:
//   "startup <seconds> <thread cpu> <process cpu> <what>"
// with the monotonic clock's time (CLOCK_MONOTONIC, the clock a measuring
// script can read too), the processor time of the calling thread (the GUI
// thread) and that of all threads of the process, in seconds. On a busy
// machine the processor times say more about the program than the clock. Without the variable a mark costs one
// test of a flag.
#pragma once

void StartupMark(const char *what);
