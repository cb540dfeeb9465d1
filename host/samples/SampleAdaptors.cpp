#include "host/samples/SampleAdaptors.h"

#include <string>

#include "host/registrars/RegisterAdaptors.h"
#include "host/samples/ExampleAPIAdapter.h"

namespace ProjectAdapter {

void DeclareSampleAdaptorTypes() {
    Quarn::Core::RegisterAdaptors::DeclareAdaptorType<ExampleAPIAdapter>(
        std::string(Quarn::Core::kFrameworkAssembly), "ProjectAdapter.ExampleAPIAdapter");
}

}  // namespace ProjectAdapter
