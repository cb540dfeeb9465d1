// The interpreter's descriptors of the host value types that have binders: the engine's
// 3-component and 2-component vectors and rotations, and QnInt. Each is registered for the
// process on first use (a fuller descriptor registered earlier under the same name wins) and
// declares the fields in slot order and the members its binder redirects. Those members have no
// implementation of their own: a call reaches them through the binder's handlers.
// Thread-safe (the process's host-type table is locked).
#pragma once

#include "platform/interp/domain/interp.h"

namespace Quarn::Core {

inline constexpr const char* kVector3TypeName = "Vector3";
inline constexpr const char* kVector2TypeName = "Vector2";
inline constexpr const char* kQuaternionTypeName = "Quaternion";
inline constexpr const char* kQnIntTypeName = "Quarn.AntiCheat.QnInt";

interp::ITypePtr Vector3HostType();
interp::ITypePtr Vector2HostType();
interp::ITypePtr QuaternionHostType();
interp::ITypePtr QnIntHostType();

}  // namespace Quarn::Core
