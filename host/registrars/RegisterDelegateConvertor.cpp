#include "host/registrars/RegisterDelegateConvertor.h"

#include <string>
#include <string_view>
#include <vector>

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Core {

namespace {

using namespace TypeNames;

std::string Predicate(std::string_view type) {
    return GenericName("System.Predicate", {type});
}
std::string Callback(const char* type) {
    return GenericName(kEventCallback, {type});
}
std::string Handler(const char* args) {
    return GenericName("System.EventHandler", {args});
}

std::vector<ConversionRow> Rows() {
    const std::string pair =
        GenericName("System.Collections.Generic.KeyValuePair", {kString, kInstance});
    return {
        {Predicate(kString), true, {kString}, kBool},
        {"System.Threading.ParameterizedThreadStart", false, {kObject}, {}},
        {Handler(kWsMessageEventArgs), false, {kObject, kWsMessageEventArgs}, {}},
        {Callback(kString), false, {kString}, {}},
        {Callback(kBool), false, {kBool}, {}},
        {"System.Threading.WaitCallback", false, {kObject}, {}},
        {kEventCallback, false, {}, {}},
        {Callback(kFloat), false, {kFloat}, {}},
        {"System.UnhandledExceptionEventHandler",
         false,
         {kObject, kUnhandledExceptionEventArgs},
         {}},
        {Predicate(kEngineObject), true, {kEngineObject}, kBool},
        {Predicate(kInstance), true, {kInstance}, kBool},
        {Callback(kInt), false, {kInt}, {}},
        {GenericName("System.Action", {kJsonData}), false, {kJsonData}, {}},
        {"System.Threading.ThreadStart", false, {}, {}},
        {Predicate(kCoroutineAdaptor), true, {kCoroutineAdaptor}, kBool},
        {Predicate(kBehaviourAdaptor), true, {kBehaviourAdaptor}, kBool},
        {"System.Timers.ElapsedEventHandler", false, {kObject, kElapsedEventArgs}, {}},
        {Predicate(pair), true, {pair}, kBool},
        {Handler(kUnobservedTaskExceptionEventArgs),
         false,
         {kObject, kUnobservedTaskExceptionEventArgs},
         {}},
        {Predicate(kSceneObject), true, {kSceneObject}, kBool},
    };
}

}  // namespace

const std::vector<std::shared_ptr<const DelegateConversion>>&
RegisterDelegateConvertor::Conversions() {
    static const auto conversions = [] {
        auto rows = Rows();
        return MakeConversions(rows);
    }();
    return conversions;
}

void RegisterDelegateConvertor::Register(interp::AppDomain& appdomain) {
    RegisterConversions(appdomain, Conversions());
}

}  // namespace Quarn::Core
