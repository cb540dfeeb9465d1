#include "host/startup/SystemRegistrars.h"

#include "host/project/ProjectRegistrars.h"
#include "host/registrars/FrameworkRegistrars.h"
#include "host/registrars/RegisterAdaptors.h"
#include "host/samples/SampleAdaptors.h"
#include "platform/serial/extensible_adaptor.h"
#include "redirections/RegisterJsonMapper.h"
#include "redirections/RegisterMethodRedirection.h"
#include "services/binding/ClassBind.h"

namespace Quarn::Core {

void DeclareSystemRegistrars() {
    Quarn::Helper::DeclareProjectRegistrars();
    DeclareFrameworkRegistrars();
    RegisterMethodRedirection::Declare();
    RegisterJsonMapper::Declare();
    ProjectAdapter::DeclareSampleAdaptorTypes();
    // Interpreted code may mark members for the scene editor; the assembly must find the type.
    ClassBindIgnoreAttribute::HostType();
    RegisterAdaptors::DeclareAdaptorType<serial::ExtensibleAdaptor>(
        std::string(serial::kSerializerAssembly), std::string(serial::ExtensibleAdaptor::kName));
}

}  // namespace Quarn::Core
