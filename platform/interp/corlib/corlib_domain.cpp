// Domains as the host makes them: the executor as the default body and this library registered.
// The domain below cannot name either, so the library on top of both puts them together.
#include "platform/interp/corlib/corlib.h"
#include "platform/interp/domain/app_domain.h"
#include "platform/interp/domain/executor.h"

namespace interp {

std::shared_ptr<AppDomain> AppDomain::Create(int jitFlags) {
    DomainParts parts;
    parts.makeBody = &MakeExecutorBody;
    parts.makeState = &MakeExecutorState;
    parts.releaseState = &ReleaseExecutorState;
    parts.completeLinks = &CompleteTypeLinks;
    parts.registerLibrary = &RegisterCoreLibrary;
    return Create(parts, jitFlags);
}

}  // namespace interp
