// The runtime's asynchronous state machine, as asynchronous method builders drive it: MoveNext
// runs the method up to its next await (or its end); SetStateMachine hands the machine its boxed
// self. Called on whatever thread continues the asynchronous method.
#pragma once

#include <memory>

#include "platform/runtime/object.h"

namespace runtime {

class IAsyncStateMachine : public IObject {
public:
    virtual void MoveNext() = 0;
    virtual void SetStateMachine(std::shared_ptr<IAsyncStateMachine> stateMachine) = 0;
};

}  // namespace runtime
