// Converters that turn a host delegate of an action or function shape into a delegate of another
// host delegate type (a predicate, an event handler, an engine callback). A converted delegate
// holds the delegate it was made from and checks its shape only when invoked, so a wrong
// delegate fails where it is called, not where it was handed over. The converter objects are
// made once per process and shared by every domain they are registered with.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

// One converter: the target delegate type and the shape whose delegates it converts.
struct DelegateConversion {
    std::string targetType;
    interp::DelegateSignature shape;
};

// A delegate of the target type that forwards to the delegate it holds.
class ConvertedDelegate final : public runtime::IObject {
public:
    ConvertedDelegate(std::shared_ptr<const DelegateConversion> conversion, runtime::Object act)
        : conversion_(std::move(conversion)), act_(std::move(act)) {}

    // Invokes the held delegate with the same arguments and answers its result.
    // System.NullReferenceException when it holds nothing, System.InvalidCastException when the
    // held delegate is not of the converter's shape.
    runtime::Object Invoke(const std::vector<runtime::Object>& args) const;

    const runtime::Object& Act() const { return act_; }
    const DelegateConversion& Conversion() const { return *conversion_; }
    std::string ToString() const override { return conversion_->targetType; }
    std::string TypeName() const override { return conversion_->targetType; }

private:
    std::shared_ptr<const DelegateConversion> conversion_;
    runtime::Object act_;
};

// The callable registered with a domain's delegate manager; copies share one conversion.
struct SharedConverter {
    std::shared_ptr<const DelegateConversion> conversion;
    runtime::Object operator()(const runtime::Object& act) const {
        return std::make_shared<ConvertedDelegate>(conversion, act);
    }
};

// Invokes an interpreter delegate or a converted one; System.NullReferenceException for null,
// System.InvalidCastException for anything else.
runtime::Object InvokeHostDelegate(const runtime::Object& dele,
                                   const std::vector<runtime::Object>& args);

// One row of a converter table.
struct ConversionRow {
    std::string targetType;
    bool isFunction;
    std::vector<std::string> parameterTypes;
    std::string resultType;
};
std::vector<std::shared_ptr<const DelegateConversion>> MakeConversions(
    std::span<const ConversionRow> rows);
// Registers each conversion, in order, for its target type.
void RegisterConversions(interp::AppDomain& appdomain,
                         const std::vector<std::shared_ptr<const DelegateConversion>>& conversions);

// One row of a signature list: an action (parameter types) or a function (and its result).
struct SignatureRow {
    bool isFunction;
    std::vector<std::string> parameterTypes;
    std::string resultType;
};
void RegisterSignatures(interp::AppDomain& appdomain, std::span<const SignatureRow> rows);

}  // namespace Quarn::Core
