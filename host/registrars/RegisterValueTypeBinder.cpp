#include "host/registrars/RegisterValueTypeBinder.h"

#include <memory>

#include "host/binders/BoundValueTypes.h"
#include "host/binders/QnIntBinder.h"
#include "host/binders/QuaternionBinder.h"
#include "host/binders/Vector2Binder.h"
#include "host/binders/Vector3Binder.h"

namespace Quarn::Core {

void RegisterValueTypeBinder::Register(interp::AppDomain& appdomain) {
    appdomain.RegisterValueTypeBinder(Vector3HostType(), std::make_shared<Vector3Binder>());
    appdomain.RegisterValueTypeBinder(QuaternionHostType(), std::make_shared<QuaternionBinder>());
    appdomain.RegisterValueTypeBinder(Vector2HostType(), std::make_shared<Vector2Binder>());
    appdomain.RegisterValueTypeBinder(
        QnIntHostType(), std::make_shared<Quarn::AntiCheat::ValueTypeBinders::QnIntBinder>());
}

}  // namespace Quarn::Core
