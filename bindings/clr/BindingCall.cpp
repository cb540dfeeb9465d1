/*
 * Runs bound member functions against the interpreter's stack and gathers the descriptions they
 * are published with. The handler made by Bind takes the operands off from the last to the first,
 * runs the function over a Call and leaves its Ret in the form the method declares. Calls with
 * by-ref parameters take a second path that keeps the operands on the stack until the write-back
 * is done. On the description side the TypeSpec builders for methods, constructors and accessors
 * go through Add, which settles the type names and wraps the function with Bind.
 */
#include "bindings/clr/BindingCall.h"

#include "redirections/RedirectionCall.h"

namespace Quarn::Bindings {

namespace {

// These kinds are all read with rc.Int(). A kind left out, such as Int64, falls through to the
// object read in ReadOperand.
bool IsSmallInteger(interp::ValueKind k) {
    using K = interp::ValueKind;
    return k == K::Char || k == K::SByte || k == K::Byte || k == K::Int16 || k == K::UInt16 ||
           k == K::Int32;
}

// Reads one operand the way its declared kind lives in a slot.
runtime::Object ReadOperand(Quarn::Core::RedirectionCall& rc, const std::string& typeName) {
    // Each path below makes exactly one read, which keeps the remaining operands lined up for the
    // next call.
    interp::ValueKind k = interp::ValueKindOf(typeName);
    if (k == interp::ValueKind::Single) return runtime::Box(rc.Float());
    if (k == interp::ValueKind::Boolean) return runtime::Box(rc.Bool());
    // The narrow type is not kept: a Byte or Char operand is boxed in the same form as an Int32,
    // and the member converts it when it reads the argument.
    if (IsSmallInteger(k)) return runtime::Box(rc.Int());
    // An object parameter receives an interpreted instance itself, not the host object that
    // stands for it: the host side maps instances to adaptors where it needs to.
    if (typeName == "System.Object") return rc.ObjectAsIs();
    return rc.Object();
}

// An operand left on the stack (a call with by-ref parameters): its value, references followed,
// coerced as the released reads coerce it.
runtime::Object HeldOperand(interp::Interpreter& intp, interp::Slot* slot,
                            const std::string& typeName) {
    runtime::Object obj = intp.ToObject(slot);
    // Null has nothing to coerce, an Object parameter takes the value as it is, and an empty name
    // comes from a method without a declaring type.
    if (!obj || typeName == "System.Object" || typeName.empty()) return obj;
    auto type = intp.Domain().GetType(typeName);
    // Coercion is only for host types. A type the domain does not know, or one that is itself
    // interpreted, leaves the value untouched.
    if (!type || type->IsInterpreted()) return obj;
    return intp.CoerceToHostType(obj, *type);
}

bool HasByRef(const interp::IMethod& method) {
    for (const auto& p : method.Parameters()) {
        if (p.byRef) return true;
    }
    return false;
}

// Leaves the member's result on the stack as its declared return wants it.
interp::Slot* Returned(Quarn::Core::RedirectionCall& rc, const interp::IMethod& method,
                       const Ret& r) {
    // Constructors are let through because they declare no return type and still have to hand over
    // the new object. For any other member without a return, whatever the function answered is
    // dropped.
    if (!method.HasReturn() && !method.IsConstructor()) return rc.ReturnVoid();
    switch (r.kind()) {
        case Ret::Kind::None:
        // A member that declares a result but answers Ret() lands here with an empty obj and so
        // returns null.
        case Ret::Kind::Object:
            return rc.Return(r.obj());
        case Ret::Kind::Int:
            // Booleans come this way too, since Ret stores them as the integers 1 and 0.
            return rc.ReturnInt(static_cast<int32_t>(r.bits()));
        case Ret::Kind::Long:
            return rc.ReturnLong(r.bits());
        case Ret::Kind::Float:
            // Ret keeps a float widened to double; narrowing it again restores the same value, and
            // boxing it as float keeps it distinct from the Double case.
            return rc.Return(runtime::Box(static_cast<float>(r.real())));
        case Ret::Kind::Double:
            return rc.Return(runtime::Box(r.real()));
    }
    return rc.ReturnVoid();
}

// A call with by-ref parameters: every operand stays on the stack until the member's values are
// written back through its references, then all are released top down.
interp::Slot* CallWithByRef(const Fn& fn, interp::Interpreter& intp, interp::Slot* esp,
                            const interp::IMethod& method, bool isNewObj) {
    Quarn::Core::RedirectionCall rc(intp, esp, method, isNewObj);
    const auto& params = method.Parameters();
    std::vector<interp::Slot*> held(params.size());
    std::vector<runtime::Object> args(params.size());
    // The last argument lies on top, so three parameters are held in the order 2, 1, 0 while args
    // stays in declared order. The condition tests before it decrements because an unsigned i
    // cannot go below zero.
    for (size_t i = params.size(); i-- > 0;) {
        held[i] = rc.Hold();
        args[i] = HeldOperand(intp, held[i], params[i].typeName);
    }
    interp::Slot* receiver = nullptr;
    runtime::Object self;
    // One slot left below the parameters is the receiver. It is held as well, since nothing may be
    // released before the write-back.
    if (rc.Remaining() == 1) {
        receiver = rc.Hold();
        const auto* declaring = method.DeclaringType();
        self = HeldOperand(intp, receiver, declaring ? declaring->FullName() : std::string());
    }
    Call call(intp, method, isNewObj, std::move(args), std::move(self));
    Ret r = fn(call);
    for (size_t i = 0; i < params.size(); ++i) {
        // Outs reaches only as far as the highest index written, and its entries are optional so
        // that a written null differs from no write. With three parameters and a single Out(1),
        // index 0 is an empty entry, 1 is written back and 2 is past the end.
        if (params[i].byRef && i < call.Outs().size() && call.Outs()[i]) {
            intp.WriteBack(held[i], *call.Outs()[i]);
        }
    }
    // The held slots may be the references that WriteBack follows, so they are freed only now, the
    // receiver last because it lies lowest.
    for (size_t i = params.size(); i-- > 0;) intp.Free(held[i]);
    if (receiver) intp.Free(receiver);
    return Returned(rc, method, r);
}

}  // namespace

void Call::Out(size_t i, runtime::Object value) {
    Arg(i);  // past the end: the same error as a read
    if (outs_.size() <= i) outs_.resize(i + 1);
    outs_[i] = std::move(value);
}

void Call::ThrowDead() {
    runtime::Throw("System.NullReferenceException",
                   "Object reference not set to an instance of an object.");
}

void Call::ThrowCast() {
    runtime::Throw("System.InvalidCastException", "Specified cast is not valid.");
}

// Unlike Arg, an index past the end gives null here, which lets a member test for a missing type
// argument.
interp::ITypePtr Call::GenericArgument(size_t i) const {
    const auto& args = method_.GenericArguments();
    return i < args.size() ? args[i] : nullptr;
}

// The reference points into this Call's own argument list, so copy the object if it has to outlive
// the call.
const runtime::Object& Call::Arg(size_t i) const {
    if (i >= args_.size()) {
        runtime::Throw("System.ArgumentOutOfRangeException",
                       "argument " + std::to_string(i) + " of " + method_.ToString());
    }
    return args_[i];
}

std::string Call::Str(size_t i) const {
    return StrOrNull(i).value_or("");
}

// Null stays apart from "" here, while Str merges the two. An argument that is not a string is not
// an error: its ToString is taken.
std::optional<std::string> Call::StrOrNull(size_t i) const {
    const auto& o = Arg(i);
    if (!o) return std::nullopt;
    if (auto s = runtime::Unbox<std::string>(o)) return *s;
    return o->ToString();
}

// Reads through 64 bits and then keeps the low 32, so a boxed 4294967297 comes out as 1 rather
// than as an error.
int32_t Call::Int(size_t i) const {
    return static_cast<int32_t>(LongOf(Arg(i)));
}

int64_t Call::Long(size_t i) const {
    return LongOf(Arg(i));
}

float Call::Float(size_t i) const {
    return static_cast<float>(DoubleOf(Arg(i)));
}

double Call::Double(size_t i) const {
    return DoubleOf(Arg(i));
}

// Int and Long both rest on this: the slot is a local scratch place asked for Int64 whatever
// number was boxed. Null reads as 0, and an object that cannot be converted throws the cast
// exception.
int64_t LongOf(const runtime::Object& o) {
    if (!o) return 0;
    interp::Slot s;
    if (!interp::UnboxToSlot(interp::ValueKind::Int64, o, s)) Call::ThrowCast();
    return s.AsLong();
}

double DoubleOf(const runtime::Object& o) {
    if (!o) return 0;
    interp::Slot s;
    if (!interp::UnboxToSlot(interp::ValueKind::Double, o, s)) Call::ThrowCast();
    return s.AsDouble();
}

// The function is moved into the handler and shared by all calls of that member, so state it
// captures lasts from one call to the next.
interp::RedirectionHandler Bind(Fn fn) {
    return
        [fn = std::move(fn)](interp::Interpreter& intp, interp::Slot* esp, interp::ManagedObjects&,
                             const interp::IMethod& method, bool isNewObj) -> interp::Slot* {
            // The plain path releases each operand as it reads it, which would lose the references
            // needed for writing back.
            if (HasByRef(method)) return CallWithByRef(fn, intp, esp, method, isNewObj);
            Quarn::Core::RedirectionCall rc(intp, esp, method, isNewObj);
            const auto& params = method.Parameters();
            std::vector<runtime::Object> args(params.size());
            for (size_t i = params.size(); i-- > 0;) args[i] = ReadOperand(rc, params[i].typeName);
            // A constructor run on an existing value writes the value it makes back into that
            // place.
            const bool inPlace = method.IsConstructor() && rc.Remaining() == 1;
            interp::Slot* place = inPlace ? rc.Base() : nullptr;
            // For an in-place constructor the slot below the arguments is the target and not a
            // receiver, so it is left unread and Self stays null.
            runtime::Object self = rc.Remaining() == 1 && !inPlace ? rc.Object() : nullptr;
            Call call(intp, method, isNewObj, std::move(args), std::move(self));
            Ret r = fn(call);
            // The value is already in its place after the write-back, so nothing more is returned.
            // Only obj is written, which is why a constructor must answer an object and not a
            // primitive Ret.
            if (inPlace) {
                intp.WriteBack(place, r.obj());
                return rc.ReturnVoid();
            }
            return Returned(rc, method, r);
        };
}

// --- type descriptions
// ----------------------------------------------------------------------------

std::string TypeSpec::Sub(const std::string& typeName) const {
    // With typeArguments holding just "System.Int32", "!0[]" becomes "System.Int32[]" and "!1"
    // becomes "System.Object". Only one digit is read, so "!12" is taken as "!1" followed by "2".
    std::string out;
    for (size_t i = 0; i < typeName.size(); ++i) {
        if (typeName[i] == '!' && i + 1 < typeName.size() && typeName[i + 1] >= '0' &&
            typeName[i + 1] <= '9') {
            size_t n = static_cast<size_t>(typeName[i + 1] - '0');
            out += n < typeArguments.size() ? typeArguments[n] : std::string("System.Object");
            ++i;
        } else {
            out += typeName[i];
        }
    }
    return out;
}

TypeSpec& TypeSpec::Add(interp::HostMethodSpec spec, const std::vector<std::string>& params,
                        Fn fn) {
    int i = 0;
    for (std::string p : params) {
        // "System.Int32&" is stored as "System.Int32" with byRef set. The mark has to go because
        // the operand readers look the type up by its bare name.
        const bool byRef = !p.empty() && p.back() == '&';
        if (byRef) p.pop_back();
        spec.parameters.push_back({"p" + std::to_string(i++), Sub(p), byRef});
    }
    spec.returnType = Sub(spec.returnType);
    // Without a function the implementation stays empty, which is how Served leaves a member to be
    // served from elsewhere and what Merge tests for.
    if (fn) spec.implementation = Bind(std::move(fn));
    methods.push_back(std::move(spec));
    return *this;
}

TypeSpec& TypeSpec::Method(std::string memberName, std::vector<std::string> params, std::string ret,
                           Fn fn) {
    return Add({.name = std::move(memberName), .returnType = std::move(ret)}, params,
               std::move(fn));
}

TypeSpec& TypeSpec::Static(std::string memberName, std::vector<std::string> params, std::string ret,
                           Fn fn) {
    return Add({.name = std::move(memberName), .returnType = std::move(ret), .isStatic = true},
               params, std::move(fn));
}

// No return type is given; the isConstructor flag is what makes Returned pass the new object on.
TypeSpec& TypeSpec::Ctor(std::vector<std::string> params, Fn fn) {
    return Add({.name = ".ctor", .isConstructor = true}, params, std::move(fn));
}

TypeSpec& TypeSpec::Generic(std::string memberName, int count, std::vector<std::string> params,
                            std::string ret, bool isStatic, Fn fn) {
    return Add({.name = std::move(memberName),
                .returnType = std::move(ret),
                .isStatic = isStatic,
                .genericParameterCount = count},
               params, std::move(fn));
}

TypeSpec& TypeSpec::Get(std::string property, std::string type, Fn fn, bool isStatic) {
    return Add({.name = "get_" + property, .returnType = std::move(type), .isStatic = isStatic}, {},
               std::move(fn));
}

TypeSpec& TypeSpec::Set(std::string property, std::string type, std::function<void(Call&)> fn,
                        bool isStatic) {
    // The setter's function gives no result, so it is wrapped to answer the empty Ret that Fn
    // requires.
    return Add({.name = "set_" + property, .isStatic = isStatic}, {std::move(type)},
               [fn = std::move(fn)](Call& c) {
                   fn(c);
                   return Ret();
               });
}

TypeSpec& TypeSpec::Served(std::string memberName, std::vector<std::string> params, std::string ret,
                           bool isStatic, bool isCtor, int genericCount) {
    // A constructor is never marked static, even if the caller passes both flags. The name is used
    // as given, so ".ctor" must be passed in explicitly.
    return Add({.name = std::move(memberName),
                .returnType = std::move(ret),
                .isStatic = isStatic && !isCtor,
                .isConstructor = isCtor,
                .genericParameterCount = genericCount},
               params, nullptr);
}

TypeSpec& TypeSpec::Hook(std::string memberName, std::vector<std::string> params) {
    return Add({.name = std::move(memberName), .isVirtual = true, .isPublic = false}, params,
               [](Call&) { return Ret(); });
}

TypeSpec& TypeSpec::Field(std::string fieldName, std::string type,
                          std::function<runtime::Object(const runtime::Object&)> get,
                          std::function<void(const runtime::Object&, const runtime::Object&)> set) {
    // The type name takes "!0" like a parameter does, but a trailing '&' has no meaning here.
    // Either accessor may be null.
    fields.push_back({.name = std::move(fieldName),
                      .typeName = Sub(type),
                      .get = std::move(get),
                      .set = std::move(set)});
    return *this;
}

}  // namespace Quarn::Bindings
