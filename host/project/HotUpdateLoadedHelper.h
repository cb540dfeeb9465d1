// The game project's hook after the start-up: runs once, after the interpreted RunGame. The
// project puts its own post-start work here; as shipped it only leaves a note in the log.
#pragma once

#include <memory>

namespace interp {
class AppDomain;
}

namespace Quarn::Helper {

class HotUpdateLoadedHelper {
public:
    // The domain is passed for the project's use; the shipped hook does not read it.
    static void Init(const std::shared_ptr<interp::AppDomain>& appDomain);
};

}  // namespace Quarn::Helper
