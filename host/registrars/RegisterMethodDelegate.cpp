#include "host/registrars/RegisterMethodDelegate.h"

#include <string>
#include <vector>

#include "host/registrars/DelegateConversion.h"
#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Core {

void RegisterMethodDelegate::Register(interp::AppDomain& appdomain) {
    using namespace TypeNames;
    const std::vector<SignatureRow> rows = {
        {false, {kObject}, {}},
        {false, {kObject, kObject}, {}},
        {false, {kObject, kObject, kObject}, {}},
        {false, {kObject, kObject, kObject, kObject}, {}},
        {false, {kLong}, {}},
        {false, {kObject, kWsMessageEventArgs}, {}},
        {false, {kObject, kElapsedEventArgs}, {}},
        {false, {kObjectArray}, {}},
        {false, {kSocketIOEvent}, {}},
        {false, {kEngineObject}, {}},
        {true, {kInstance}, kBool},
        {false, {GenericName("System.Collections.Generic.List", {kEngineObject})}, {}},
        {false,
         {GenericName("System.Collections.Generic.Dictionary", {kString, kEngineObject})},
         {}},
        {false, {kBool}, {}},
        {false, {kFloat}, {}},
        {false, {kObject, kUnhandledExceptionEventArgs}, {}},
        {false, {kBool, kSceneObject}, {}},
        {false, {kInt, kInt}, {}},
        {false, {kString}, {}},
        {false, {kInstance}, {}},
        {false, {kSceneObject}, {}},
        {false, {kUIBehaviour, kEngineObject}, {}},
        {false, {kTransform, kEngineObject}, {}},
        {false, {kInt}, {}},
        {false, {kSceneObject, kParameterlessAction}, {}},
        {false, {kSceneObject, kPointerEventData}, {}},
        {false, {kObject, kUnobservedTaskExceptionEventArgs}, {}},
        {false, {kLong, kLong}, {}},
        {false, {kBool, kBool}, {}},
        {false, {kFloat, kFloat}, {}},
        {false, {kString, kString}, {}},
        {false, {kSceneObject, kSceneObject}, {}},
        {false, {kAsyncResult}, {}},
        {false, {kObject, kPushMessageReceivedEventArgs}, {}},
        {false, {kObject, kPushTokenReceivedEventArgs}, {}},
    };
    RegisterSignatures(appdomain, rows);
}

}  // namespace Quarn::Core
