// The cross-binding adaptor that the protocol-buffer serialiser ships: lets interpreted message
// classes implement "ProtoBuf.IExtensible", the interface through which the serialiser keeps a
// message's unknown fields. The adaptor object stands for the interpreted message and forwards
// GetExtensionObject(bool) to its interpreted implementation (null when it has none).
#pragma once

#include <string_view>

#include "platform/interp/domain/interp.h"

namespace serial {

inline constexpr std::string_view kSerializerAssembly = "protobuf-net";

class ExtensibleAdaptor final : public interp::CrossBindingAdaptor {
public:
    static constexpr std::string_view kName = "ProtoBuf.IExtensibleAdapter";
    static constexpr std::string_view kInterfaceName = "ProtoBuf.IExtensible";
    static constexpr std::string_view kAdaptorName = "ProtoBuf.IExtensibleAdapter/Adaptor";

    interp::ITypePtr BaseHostType() const override;
    interp::ITypePtr AdaptorType() const override;
    runtime::Object CreateHostInstance(interp::AppDomain& domain,
                                       const interp::InstancePtr& instance) const override;

    class Adaptor final : public runtime::IObject, public interp::IAdaptor {
    public:
        Adaptor(const std::shared_ptr<interp::AppDomain>& domain, interp::InstancePtr instance)
            : domain_(domain), instance_(std::move(instance)) {}
        interp::InstancePtr HotInstance() const override { return instance_; }
        // The instance is held here: a pair nothing else holds is reclaimed (interp::IAdaptor).
        void Traverse(const interp::ReferenceVisitor& visit) const override { visit(instance_); }
        void ClearReferences() override { instance_.reset(); }
        // The interpreted message's extension object; null without an implementation.
        runtime::Object GetExtensionObject(bool createIfMissing);
        std::string ToString() const override;
        std::string TypeName() const override { return std::string(kAdaptorName); }

    private:
        std::weak_ptr<interp::AppDomain> domain_;
        interp::InstancePtr instance_;
        interp::OverrideInvoker getExtensionObject_{"GetExtensionObject", 1};
    };
};

}  // namespace serial
