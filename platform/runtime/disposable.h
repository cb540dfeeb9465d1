// The runtime's disposable interface: objects that release what they hold when told, before
// their owners drop them. Same thread as the object's other calls.
#pragma once

namespace runtime {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

}  // namespace runtime
