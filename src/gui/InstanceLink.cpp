/*
 * Makes a link that refuses every handover and reports success from Serve without doing anything.
 */
#include "gui/InstanceLink.h"

namespace {

class AloneLink : public InstanceLink {
 public:
  bool HandOverToRunningInstance(const std::vector<std::string> &) override { return false; }
  bool Serve() override { return true; }
};

}  // namespace

std::unique_ptr<InstanceLink> MakeInstanceLink() { return std::make_unique<AloneLink>(); }
