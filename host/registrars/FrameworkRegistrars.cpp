#include "host/registrars/FrameworkRegistrars.h"

#include <string>

#include "host/registrars/RegisterAdaptors.h"
#include "host/registrars/RegisterDelegateConvertor.h"
#include "host/registrars/RegisterFunctionDelegate.h"
#include "host/registrars/RegisterLibraries.h"
#include "host/registrars/RegisterMethodDelegate.h"
#include "host/registrars/RegisterValueTypeBinder.h"

namespace Quarn::Core {

namespace {

template <class T>
void Declare() {
    Quarn::Interface::RegisterHelperCatalogue::Declare<T>(std::string(T::kFullName));
}

}  // namespace

void DeclareFrameworkRegistrars() {
    DeclareFrameworkAdaptorTypes();
    Declare<RegisterAdaptors>();
    Declare<RegisterDelegateConvertor>();
    Declare<RegisterFunctionDelegate>();
    Declare<RegisterLibraries>();
    Declare<RegisterMethodDelegate>();
    Declare<RegisterValueTypeBinder>();
}

}  // namespace Quarn::Core
