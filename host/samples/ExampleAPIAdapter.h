// Lets interpreted classes derive from the sample behaviour ExampleAPI. The adapter behaves as the
// behaviour adaptor does, through the same MessageForwarder (wake-up once active, the life cycle
// through LifeCycleMgr, the enable step after the wake-up, the engine messages forwarded, the
// destroy step), except that its waits are 1 ms task delays rather than frames, and it overrides
// "ExampleMethod": an interpreted override runs instead of ExampleAPI's own, which runs when there
// is none (or when the override calls its base). Main thread, except the audio-filter message.
#pragma once

#include <string>
#include <string_view>

#include "host/adaptors/AdaptorSupport.h"
#include "host/adaptors/MessageForwarder.h"
#include "host/samples/ExampleAPI.h"
#include "platform/interp/domain/interp.h"

namespace ProjectAdapter {

class ExampleAPIAdapter final : public Quarn::Core::detail::AdaptorRegistration {
public:
    class Adapter;

    ExampleAPIAdapter();
    interp::ITypePtr BaseHostType() const override;
};

class ExampleAPIAdapter::Adapter final
    : public Quarn::Core::detail::ForwardingBehaviour<ExampleAPIAdapter::Adapter, ExampleAPI,
                                                      Quarn::Core::detail::StepWait::Millisecond> {
public:
    static constexpr std::string_view kTypeName = "ExampleAPIAdapter/Adapter";

    using ForwardingBehaviour::ForwardingBehaviour;

    // The interpreted text (its "ToString" when the class overrides it) or the class's full
    // name; the engine's text while unbound.
    std::string ToString() const override;
    void ExampleMethod() override;

private:
    interp::OverrideInvoker mExampleMethod_0{"ExampleMethod", 0};
    mutable bool isInvokingToString = false;
};

}  // namespace ProjectAdapter
