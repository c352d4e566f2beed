// The single running instance of the graphical program per user and
// display: a later start hands its paths to the running one and ends, and
// the running one serves such requests.
//
// The application talks to this interface only. The link holds a lock per
// user and display in the home folder; the holder serves a Unix socket in
// the settings folder, and a later start hands its paths over through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class InstanceLink {
 public:
  virtual ~InstanceLink() = default;
  // True when another instance holds the lock; `paths` (absolute) have then
  // been handed to it, or the user has been told why they could not be.
  virtual bool HandOverToRunningInstance(const std::vector<std::string> &paths) = 0;
  // Starts serving later starts; false when the service cannot be created
  // (the program then runs without it).
  virtual bool Serve() = 0;
};

// The link the application uses.
std::unique_ptr<InstanceLink> MakeInstanceLink();

// True once this start has handed its paths to a running instance; the
// program then ends with status 0.
bool PathsWereHandedOver();
