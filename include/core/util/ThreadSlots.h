// The free object slots a thread keeps for itself (base/BlockPool.h), given
// back before the thread ends.
#pragma once

// Gives back the free slots the calling thread keeps, of every kind it has
// used: a helper thread calls it when its share of a job is done, so that
// the job's objects, once freed, leave no block held by a helper that has
// yet to end.
void GiveBackThreadSlots();

// `giveBack` is called by GiveBackThreadSlots on the calling thread (the
// object pools register each kind a thread takes slots of).
void RegisterThreadSlots(void (*giveBack)());
