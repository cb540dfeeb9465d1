#include "host/registrars/RegisterFunctionDelegate.h"

#include <string>
#include <vector>

#include "host/registrars/DelegateConversion.h"
#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Core {

void RegisterFunctionDelegate::Register(interp::AppDomain& appdomain) {
    using namespace TypeNames;
    const std::string instances = GenericName("System.Collections.Generic.List", {kInstance});
    const std::string pair =
        GenericName("System.Collections.Generic.KeyValuePair", {kString, kInstance});
    const std::vector<SignatureRow> rows = {
        {true, {kString}, kBool},
        {true, {kObject}, kString},
        {true, {kParameterInfo}, kString},
        {true, {}, GenericName(kTask, {kInstance})},
        {true, {kEngineObject}, kBool},
        {true, {}, kBool},
        {true, {kParameterInfo}, kType},
        {true, {kType}, kString},
        {true, {kObject}, kType},
        {true, {}, kObject},
        {true, {instances}, kBool},
        {true, {instances}, GenericName("System.Collections.Generic.IEnumerable", {kInstance})},
        {true, {}, kFloat},
        {true, {}, kTask},
        {true, {kCoroutineAdaptor}, kBool},
        {true, {kCoroutineAdaptor}, kString},
        {true, {kBehaviourAdaptor}, kBool},
        {true, {kInstance}, kString},
        {true, {pair}, kInstance},
        {true, {pair}, kBool},
        {true, {pair}, kString},
        {true, {kType}, kType},
        {true, {kBehaviourAdaptor}, kString},
        {true, {kSceneObject}, kBool},
    };
    RegisterSignatures(appdomain, rows);
}

}  // namespace Quarn::Core
