#include "host/project/ProjectRegistrars.h"

#include <string>

#include "host/project/DelegateConvertorRegister.h"
#include "host/project/FunctionDelegateRegister.h"
#include "host/project/MethodDelegateRegister.h"
#include "host/project/ValueTypeBinderRegister.h"

namespace Quarn::Helper {

void DeclareProjectRegistrars() {
    using Quarn::Interface::RegisterHelperCatalogue;
    RegisterHelperCatalogue::Declare<DelegateConvertorRegister>(
        std::string(DelegateConvertorRegister::kFullName));
    RegisterHelperCatalogue::Declare<FunctionDelegateRegister>(
        std::string(FunctionDelegateRegister::kFullName));
    RegisterHelperCatalogue::Declare<MethodDelegateRegister>(
        std::string(MethodDelegateRegister::kFullName));
    RegisterHelperCatalogue::Declare<ValueTypeBinderRegister>(
        std::string(ValueTypeBinderRegister::kFullName));
}

}  // namespace Quarn::Helper
