#include "host/registrars/RegisterLibraries.h"

#include "platform/json/json_interp.h"
#include "platform/serial/binary_serializer.h"
#include "platform/serial/serializer.h"

namespace Quarn::Core {

void RegisterLibraries::Register(interp::AppDomain& appdomain) {
    serial::Serializer::RegisterTypes(appdomain);
    json::InstallInterpreterHook(appdomain);
    serial::BinarySerializer::InstallInterpreterHook(appdomain);
}

}  // namespace Quarn::Core
