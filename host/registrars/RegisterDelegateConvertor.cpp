#include "host/registrars/RegisterDelegateConvertor.h"

#include "host/registrars/RegisteredTypeNames.h"

namespace Quarn::Core {

namespace {

using namespace TypeNames;

std::string Predicate(const char* type) {
    return std::string("System.Predicate<") + type + ">";
}
std::string Callback(const char* type) {
    return std::string(kEventCallback) + "<" + type + ">";
}
std::string Handler(const char* args) {
    return std::string("System.EventHandler<") + args + ">";
}
std::string PairOfStringAndInstance() {
    return std::string("System.Collections.Generic.KeyValuePair<") + kString + "," + kInstance +
           ">";
}

std::vector<ConversionRow> Rows() {
    const std::string pair = PairOfStringAndInstance();
    const std::string jsonAction = std::string("System.Action<") + kJsonData + ">";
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
        {jsonAction, false, {kJsonData}, {}},
        {"System.Threading.ThreadStart", false, {}, {}},
        {Predicate(kCoroutineAdaptor), true, {kCoroutineAdaptor}, kBool},
        {Predicate(kBehaviourAdaptor), true, {kBehaviourAdaptor}, kBool},
        {"System.Timers.ElapsedEventHandler", false, {kObject, kElapsedEventArgs}, {}},
        {"System.Predicate<" + pair + ">", true, {pair}, kBool},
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
