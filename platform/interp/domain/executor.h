// The CIL executor: the body that interpreted methods without a bound C++ body run. Each method
// is decoded once, at its first call, into fixed-size instructions over typed frame slots, after
// a verification pass that refuses malformed CIL with System.InvalidProgramException. Interpreted
// calls push frames on the interpreter's own value stack; host calls go through the redirection
// calling shape on the slot stack. One executor state per domain, one value stack per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/interp/domain/types.h"

namespace interp {

class AppDomain;
class IMethodBody;

// Frees a domain's executor state (decoded methods, constructed types and their static fields),
// breaking the cycles in it; the domain's destructor calls it.
void ReleaseExecutorState(AppDomain& domain);

// Makes the generic instances a type's base and interfaces name (on the type's first use of them).
void CompleteTypeLinks(AppDomain& domain, const ILType& type);

// The executor as a method body; the domain installs it as its default body.
std::shared_ptr<IMethodBody> MakeExecutorBody();
// The executor's state in a domain (decoded methods, type states), made with the domain so
// that threads invoking at once find it there.
std::shared_ptr<void> MakeExecutorState();

// For tests and fuzzing only: the calling thread's interpreted code may make `steps` more calls,
// backward jumps and handler entries; past them each raises System.OperationCanceledException
// and no catch, filter or finally handler runs any more. Negative (the default): no limit.
void SetStepLimitForTesting(int64_t steps);

// The constructed form of an interpreted generic type definition (its own static fields, its
// methods with the arguments substituted); the same type for the same arguments.
ITypePtr MakeGenericType(AppDomain& domain, const ILType& definition,
                         const std::vector<ITypePtr>& arguments);

// The array type "T[]" ("T[,]" for rank 2, ...: a host type with base System.Array), the element
// type of one and its rank (0 for a type that is no array type).
ITypePtr ArrayTypeOf(AppDomain& domain, const ITypePtr& element, int rank = 1);
ITypePtr ArrayElementType(AppDomain& domain, const IType& arrayType);
int ArrayRankOf(AppDomain& domain, const IType& arrayType);

// C#'s isinst: whether obj is an instance of the type (null is not).
bool IsInstanceOf(AppDomain& domain, const runtime::Object& obj, const IType& type);

// The type of an object as GetType answers it (null for null).
ITypePtr RuntimeTypeOf(AppDomain& domain, const runtime::Object& obj);

}  // namespace interp
