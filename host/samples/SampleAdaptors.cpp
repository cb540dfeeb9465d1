#include "host/samples/SampleAdaptors.h"

#include <string>

#include "host/registrars/RegisterAdaptors.h"
#include "host/samples/ExampleAPIAdapter.h"
#include "host/samples/GenericExampleAdapters.h"
#include "platform/engine/serialization.h"

namespace ProjectAdapter {

void DeclareSampleAdaptorTypes() {
    Quarn::Core::RegisterAdaptors::DeclareAdaptorType<ExampleAPIAdapter>(
        std::string(Quarn::Core::kFrameworkAssembly), "ProjectAdapter.ExampleAPIAdapter");
    Quarn::Core::RegisterAdaptors::DeclareAdaptorType<GenericExampleAdapter1>(
        std::string(Quarn::Core::kFrameworkAssembly), "ProjectAdapter.GenericExampleAdapter1");
    Quarn::Core::RegisterAdaptors::DeclareAdaptorType<GenericExampleAdapter2>(
        std::string(Quarn::Core::kFrameworkAssembly), "ProjectAdapter.GenericExampleAdapter2");
    // The class binding adds the generated adapter of ExampleAPI by its name.
    engine::ComponentRegistry::Register<ExampleAPIAdapter::Adapter>(
        std::string(ExampleAPIAdapter::Adapter::kTypeName));
}

}  // namespace ProjectAdapter
