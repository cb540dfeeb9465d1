// Tasks as interpreted code sees them (System.Threading.Tasks.Task, Task`1), made from the
// platform's awaitables so that host services can hand interpreted async methods something to
// await. A task's continuations run on the thread that completes it, inside the completion.
#pragma once

#include <string>

#include "platform/runtime/object.h"
#include "platform/task/task.h"

namespace interp {

// A Task completing (or failing) when the platform task does.
runtime::Object TaskOf(task::Task<void> t);
// A Task`1 of the result type (a host type name such as "System.Int32") completing with the
// platform task's result.
runtime::Object TaskOf(task::Task<runtime::Object> t, const std::string& resultTypeName);

}  // namespace interp
