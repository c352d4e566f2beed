// The single running instance of the graphical program per user and
// display: a later start hands its paths to the running one and ends, and
// the running one serves such requests.
//
// The application talks to this interface only. Until the lock and the
// local service are in place, the default link finds no other instance and
// serves nothing.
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

// The link the application uses; the default one is always the only
// instance and serves nothing.
std::unique_ptr<InstanceLink> MakeInstanceLink();
