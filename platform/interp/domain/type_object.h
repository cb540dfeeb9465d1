// System.Type objects: the executor makes them (ldtoken, typeof) and the runtime library answers
// their members, so they live below both.
#pragma once

#include <string>
#include <string_view>

#include "platform/interp/domain/types.h"
#include "platform/runtime/object.h"

namespace interp {

// The System.Type object of a type (null for null), and the type back (null when the object is
// no type object). Two objects of one type are equal.
runtime::Object TypeObject(ITypePtr type);
ITypePtr TypeOf(const runtime::Object& obj);

namespace corlib {
// The reflection form of a type name: generic arguments in brackets, nested types after '+'.
std::string ReflectionName(std::string_view name);
}  // namespace corlib

}  // namespace interp
