#include "host/registrars/DelegateConversion.h"

#include "platform/runtime/exception.h"

namespace Quarn::Core {

namespace {

bool IsOfShape(const runtime::Object& act, const interp::DelegateSignature& shape) {
    if (auto* dele = dynamic_cast<const interp::Delegate*>(act.get())) {
        return dele->Signature() == shape;
    }
    // A converted delegate whose own type is the shape's type (a converter to the same type).
    if (auto* conv = dynamic_cast<const ConvertedDelegate*>(act.get())) {
        return conv->Conversion().targetType == shape.TypeName();
    }
    return false;
}

}  // namespace

runtime::Object ConvertedDelegate::Invoke(const std::vector<runtime::Object>& args) const {
    if (!act_) {
        runtime::Throw("System.NullReferenceException",
                       "the " + conversion_->targetType + " wraps no delegate");
    }
    if (!IsOfShape(act_, conversion_->shape)) {
        runtime::Throw("System.InvalidCastException",
                       "cannot cast " + act_->TypeName() + " to " + conversion_->shape.TypeName());
    }
    return InvokeHostDelegate(act_, args);
}

runtime::Object InvokeHostDelegate(const runtime::Object& dele,
                                   const std::vector<runtime::Object>& args) {
    if (!dele) runtime::Throw("System.NullReferenceException", "the delegate is null");
    if (auto* d = dynamic_cast<const interp::Delegate*>(dele.get())) return d->Invoke(args);
    if (auto* c = dynamic_cast<const ConvertedDelegate*>(dele.get())) return c->Invoke(args);
    runtime::Throw("System.InvalidCastException", dele->TypeName() + " is not a delegate");
}

std::vector<std::shared_ptr<const DelegateConversion>> MakeConversions(
    std::span<const ConversionRow> rows) {
    std::vector<std::shared_ptr<const DelegateConversion>> made;
    made.reserve(rows.size());
    for (const auto& row : rows) {
        made.push_back(std::make_shared<const DelegateConversion>(DelegateConversion{
            row.targetType,
            interp::DelegateSignature{row.isFunction, row.parameterTypes, row.resultType}}));
    }
    return made;
}

void RegisterConversions(
    interp::AppDomain& appdomain,
    const std::vector<std::shared_ptr<const DelegateConversion>>& conversions) {
    auto& manager = appdomain.GetDelegateManager();
    for (const auto& conversion : conversions) {
        manager.RegisterDelegateConvertor(conversion->targetType, SharedConverter{conversion});
    }
}

void RegisterSignatures(interp::AppDomain& appdomain, std::span<const SignatureRow> rows) {
    auto& manager = appdomain.GetDelegateManager();
    for (const auto& row : rows) {
        if (row.isFunction) {
            manager.RegisterFunctionDelegate(row.parameterTypes, row.resultType);
        } else {
            manager.RegisterMethodDelegate(row.parameterTypes);
        }
    }
}

}  // namespace Quarn::Core
