// One plain pointer wrapped as a toolkit object, to ride along as the user
// data of an event handler bound at run time (the toolkit deletes it with
// the binding; the pointer itself is not owned).
#pragma once

#include <wx/object.h>

class nxDataPointer : public wxObject {
 public:
  explicit nxDataPointer(void *pointer) : pointer_(pointer) {}
  void *pointer_;
};
