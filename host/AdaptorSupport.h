// Pieces shared by the host's cross-binding adaptors: host type descriptors by name, the
// interpreter domain an adaptor object calls through, and the once-per-object member lookup.
// Main thread, or the thread of the host caller that uses the adaptor object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/interp/interp.h"

namespace Quarn::Core::detail {

// The process's descriptor of that name when one is registered, else a bare one made here (not
// registered, so a fuller descriptor registered later still wins).
interp::ITypePtr RuntimeHostType(const std::string& fullName, interp::HostType::Options options);
// A descriptor of the host's own adaptor type, registered for the process on first use.
interp::ITypePtr AdaptorHostType(const std::string& fullName, interp::HostType::Options options);

// The domain an adaptor object was made in; System.ObjectDisposedException once it is gone.
std::shared_ptr<interp::AppDomain> LiveDomain(const std::weak_ptr<interp::AppDomain>& domain);

// The interpreted method of the instance's class (its interpreted bases searched) with that name
// and parameter count, looked up on the first call only: got is set and the handle kept, null
// included.
const interp::IMethodPtr& LookupOnce(bool& got, interp::IMethodPtr& handle,
                                     const interp::InstancePtr& instance, std::string_view name,
                                     int parameterCount);

// The text of an interpreted enumerator or state machine: the instance's own text when its
// class overrides "ToString" (or the search finds none), else the class's full name.
std::string InterpretedObjectText(const interp::InstancePtr& instance);

}  // namespace Quarn::Core::detail
