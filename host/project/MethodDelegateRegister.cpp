#include "host/project/MethodDelegateRegister.h"

#include <vector>

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Helper {

void MethodDelegateRegister::Register(interp::AppDomain& appdomain) {
    using namespace Quarn::Core::TypeNames;
    const std::vector<Quarn::Core::SignatureRow> rows = {
        {false, {GenericName(kTask, {kPushDependencyStatus})}, {}},
        {false, {kTransform}, {}},
        {false, {kObject, kEventArgs}, {}},
        {false, {kObject, kWsErrorEventArgs}, {}},
        {false, {kObject, kWsCloseEventArgs}, {}},
        {false, {kObject, kWsMessageEventArgs}, {}},
        {false, {kAsyncOperation}, {}},
        {false, {GenericName("System.Action", {kObject})}, {}},
        {false, {kLoginResult}, {}},
        {false, {kHttpRequest, kHttpResponse}, {}},
        {false, {kTrackEntry}, {}},
        {false, {GenericName("System.Tuple", {kInstance, kInstance})}, {}},
        {false, {kInt, kString}, {}},
        {false, {kInt, kInt, kStringArray}, {}},
        {false, {kInt, kInt, kString}, {}},
    };
    Quarn::Core::RegisterSignatures(appdomain, rows);
}

}  // namespace Quarn::Helper
