// The embedded CIL interpreter as the host sees it. Include this header; it brings the rest.
//
// Model
// - AppDomain (app_domain.h): created with AppDomain::Create(JitFlags::...), owned by whoever
//   created it (shared_ptr). LoadAssembly(stream, symbols?, reader?) reads a real ECMA-335 image
//   through a runtime::Stream (metadata.h is the reader); a stream that is not a valid image (for
//   instance decrypted with the wrong key) fails with System.BadImageFormatException and leaves
//   the domain unchanged. DefineTypes() adds interpreted types described in C++ (TypeBuilder).
// - Types (types.h): IType is either an ILType (interpreted: read from an assembly or defined in
//   C++) or a HostType (a C++ descriptor: name, base, fields with getters/setters, methods in the
//   redirection calling shape). GetType("NS.Outer/Inner") finds loaded types and host types;
//   host types come from HostTypes::Register (process-wide) or AppDomain::RegisterHostType; a
//   name nobody registered gets a placeholder descriptor that a later registration replaces.
//   GetMethod(name, paramCount) searches the type and its interpreted bases and stops at the first
//   host base. IMethod handles keep their declaring type alive. Generic host methods have a
//   definition and constructed forms (MakeGenericMethod, one handle per argument list).
// - Instances: Instance is an interpreted object (a runtime::IObject, so it travels as
//   runtime::Object; AsInstance() gets it back). Fields by index (interpreted base fields first)
//   or name, Clone() field by field, CLRInstance() the host object that stands for it (its
//   adaptor, else itself), Equals/GetHashCode/ToString through the interpreted overrides when
//   they have bodies.
// - Memory (collector.h): objects are reference counted; the cycle collector reclaims interpreted
//   objects that only reference each other (self-subscribed events, parent/child links, an
//   instance and its adaptor). Instances, arrays and delegates register themselves and report
//   their references (ITraversable); adaptors report the instance they hold (IAdaptor's
//   Traverse/ClearReferences), host containers of objects should too. Anything else that holds
//   an object through a shared_ptr keeps it. gc::Collect() / AppDomain::Collect() collect now;
//   gc::MaybeCollect(domain) when the tracked objects have doubled, on the domain's main thread.
// - Method bodies: IMethodBody is the one interface that gives interpreted methods behaviour.
//   The domain's default body is the CIL executor (executor.h): a method without a bound body
//   runs its CIL, decoded and verified at its first call. A C++ body bound to a method
//   (SetMethodBody, MakeBody) wins over its CIL; SetDefaultMethodBody replaces the executor.
//   A method with neither (C++-defined, abstract) throws NotImplementedException; a
//   parameterless constructor without either only sets field defaults.
// - Invocation: Invoke(method, instance, args) or Invoke("NS.Type", "Method", instance, args)
//   (null when the type or the method is absent). Exceptions reach the caller as
//   runtime::ManagedError; when they leave interpreted code, Data["StackTrace"] holds the
//   interpreted call stack text ("at NS.Type.Method(System.Int32)", innermost first), the same
//   text GetStackTrace(intp) gives for a running call.
//
// The stack and the handler convention (interpreter.h, slot.h)
// - A handler is RedirectionHandler: Slot*(Interpreter& intp, Slot* esp, ManagedObjects& mStack,
//   const IMethod& method, bool isNewObj). esp is the slot just above the topmost operand; the
//   receiver (instance methods) is lowest, then the arguments in order, so the last argument is
//   at esp - 1. Read top-down; release every non-primitive slot you read (intp.Free); push an
//   object result into the lowest operand slot with intp.PushObject (returns the slot above) or
//   write a primitive there; a method without result returns the lowest operand slot. Pop
//   exactly the operands, also when ending early.
// - Slot: kind + two 32-bit words. Integer (bool, char, <= 32 bits), Long, Float, Double (bit
//   patterns), Object (index into mStack), ValueTypeObjectReference (unboxed value: header index;
//   field i at header - (i + 1)), StackObjectReference (slot index), StaticFieldReference (type
//   index in the domain, field index), FieldReference (owner's mStack index, field index),
//   ArrayReference (array's mStack index, element index).
// - intp.ToObject(slot[, type]) converts a slot to an object (references followed, unboxed values
//   boxed); intp.CoerceToHostType(obj, type) turns an interpreted instance into its host object
//   and numbers into the declared primitive; intp.WriteBack(slot, obj) stores through a reference.
// - intp.Call(method, esp) runs a call by the convention: host methods through the redirection
//   (a constructed generic call takes its definition's handler first), else their own
//   implementation; interpreted methods through their bodies.
//
// Registration tables (AppDomain) and their precedence
// - RegisterCLRMethodRedirection(method, handler): the first handler for a method is kept, a
//   std::function or a DirectHandler (a plain function and its state, called without the
//   std::function; FindRedirection answers it wrapped); HostMethodSpec takes either too. A call
//   of a constructed generic method runs its definition's handler, else its own, else (a host
//   method constructed over interpreted types) that of the form with InstanceType() in their place.
// - RegisterCLRCreateDefaultInstance(type, factory): the first factory for a type is kept.
// - GetDelegateManager(): RegisterMethodDelegate / RegisterFunctionDelegate (a shape again adds
//   nothing), RegisterDelegateConvertor (a later converter for a delegate type replaces the
//   earlier), CreateDelegate(delegateType, method, target).
// - RegisterCrossBindingAdaptor(adaptor): a second adaptor for the same host base is refused with
//   System.Exception. Instantiate() of a class deriving from that base gets the adaptor's
//   CreateHostInstance as its host object. IAdaptor is the adaptor interface (HotInstance);
//   OverrideInvoker calls interpreted overrides from adaptor methods.
// - RegisterValueTypeBinder(type, binder): the first binder for a type is kept, is bound and
//   installs its redirections at once; values of the type then live unboxed (ValueTypeBinderOf).
// - InitializeGeneratedBindings(): calls the static Initialize(domain) of the host type
//   "Vessic.Runtime.Generated.CLRBindings" when it is registered.
//
// Threads: registration and loading on the main thread; each thread that invokes gets its own
// Interpreter (CurrentInterpreter()). A collection waits for no one: it is skipped while another
// thread runs interpreted code, and entries into interpreted code wait while one runs.
#pragma once

#include "platform/interp/domain/app_domain.h"
#include "platform/interp/domain/collector.h"
#include "platform/interp/domain/interpreter.h"
#include "platform/interp/domain/slot.h"
#include "platform/interp/domain/types.h"
#include "platform/interp/metadata/metadata.h"
