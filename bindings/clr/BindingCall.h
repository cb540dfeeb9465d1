// The calling form of the bound members: a member is one short function over a Call (its
// operands read by index, already released from the interpreter's stack) that answers a Ret.
// Bind turns such a function into a handler of the redirection calling shape, and TypeSpec
// collects a host type's members before the descriptor is built.
//
// Operands are read the handler way (top down, each slot released) when the call begins: floats,
// bools and integers of up to 32 bits from their slots, everything else converted to an object
// and coerced to the declared host type (an interpreted instance passed for a host type becomes
// its adaptor). A constructor called on an existing value (a local struct) gets its new value
// written back into that place. A by-ref parameter (its type written with a trailing '&') reads
// the value its place holds, and what the member gives it through Out is written back into that
// place. Main thread (the interpreter's).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/managed_object.h"
#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/object.h"

namespace Quarn::Bindings {

// A member's result: nothing, an object, or a primitive.
class Ret {
public:
    enum class Kind { None, Object, Int, Long, Float, Double };

    Ret() = default;
    Ret(std::nullptr_t) : kind_(Kind::Object) {}
    Ret(runtime::Object o) : kind_(Kind::Object), obj_(std::move(o)) {}
    template <class T>
    requires std::is_base_of_v<runtime::IObject, T> Ret(std::shared_ptr<T> o)
        : kind_(Kind::Object), obj_(std::move(o)) {}
    Ret(std::string s) : kind_(Kind::Object), obj_(runtime::Box(std::move(s))) {}
    Ret(const char* s) : kind_(Kind::Object), obj_(runtime::Box(s)) {}
    Ret(bool v) : kind_(Kind::Int), bits_(v ? 1 : 0) {}
    Ret(int32_t v) : kind_(Kind::Int), bits_(v) {}
    Ret(int64_t v) : kind_(Kind::Long), bits_(v) {}
    Ret(float v) : kind_(Kind::Float), real_(v) {}
    Ret(double v) : kind_(Kind::Double), real_(v) {}
    // An engine object as the interpreter holds it (null for null).
    static Ret Engine(const std::shared_ptr<engine::Object>& o) {
        return Ret(engine::ToManaged(o));
    }
    // Text or null.
    static Ret Text(const std::optional<std::string>& s) { return s ? Ret(*s) : Ret(nullptr); }

    Kind kind() const { return kind_; }
    const runtime::Object& obj() const { return obj_; }
    int64_t bits() const { return bits_; }
    double real() const { return real_; }

private:
    Kind kind_ = Kind::None;
    runtime::Object obj_;
    int64_t bits_ = 0;
    double real_ = 0;
};

// One call of a bound member.
class Call {
public:
    Call(interp::Interpreter& intp, const interp::IMethod& method, bool isNewObj,
         std::vector<runtime::Object> args, runtime::Object self)
        : intp_(intp),
          method_(method),
          isNewObj_(isNewObj),
          args_(std::move(args)),
          self_(std::move(self)) {}

    interp::Interpreter& Intp() const { return intp_; }
    interp::AppDomain& Domain() const { return intp_.Domain(); }
    const interp::IMethod& Method() const { return method_; }
    bool IsNewObj() const { return isNewObj_; }
    // The call's type argument i (generic members); null when there is none.
    interp::ITypePtr GenericArgument(size_t i = 0) const;

    size_t Count() const { return args_.size(); }
    // Argument i as an object (primitives boxed); System.ArgumentOutOfRangeException past the end.
    const runtime::Object& Arg(size_t i) const;
    // Text arguments: "" or nullopt for null.
    std::string Str(size_t i) const;
    std::optional<std::string> StrOrNull(size_t i) const;
    int32_t Int(size_t i) const;
    int64_t Long(size_t i) const;
    float Float(size_t i) const;
    double Double(size_t i) const;
    bool Bool(size_t i) const { return Int(i) != 0; }
    // A live engine object of type T, else null.
    template <class T>
    std::shared_ptr<T> Engine(size_t i) const {
        auto o = std::dynamic_pointer_cast<T>(engine::FromManaged(Arg(i)));
        return engine::Object::IsAlive(o.get()) ? o : nullptr;
    }

    // Writes value through by-ref argument i (ref and out parameters) once the member returns.
    void Out(size_t i, runtime::Object value);
    const std::vector<std::optional<runtime::Object>>& Outs() const { return outs_; }

    // The receiver (null for static members and created objects).
    const runtime::Object& Self() const { return self_; }
    // The receiver as a live engine object of type T: System.NullReferenceException for null and
    // for a destroyed object, System.InvalidCastException for another kind.
    template <class T>
    std::shared_ptr<T> SelfEngine() const {
        auto o = engine::FromManaged(self_);
        if (!engine::Object::IsAlive(o.get())) ThrowDead();
        auto t = std::dynamic_pointer_cast<T>(o);
        if (!t) ThrowCast();
        return t;
    }
    // The receiver as a host object of type T (its own class, not boxed); errors as SelfEngine.
    template <class T>
    std::shared_ptr<const T> SelfAs() const {
        if (!self_) ThrowDead();
        auto t = std::dynamic_pointer_cast<const T>(self_);
        if (!t) ThrowCast();
        return t;
    }

    [[noreturn]] static void ThrowDead();
    [[noreturn]] static void ThrowCast();

private:
    interp::Interpreter& intp_;
    const interp::IMethod& method_;
    bool isNewObj_;
    std::vector<runtime::Object> args_;
    std::vector<std::optional<runtime::Object>> outs_;
    runtime::Object self_;
};

using Fn = std::function<Ret(Call&)>;

// The handler that runs fn for a call. A constructor's Ret is the new object (or value).
interp::RedirectionHandler Bind(Fn fn);

// A host type's description: its name, base and members, built into a descriptor once.
struct TypeSpec {
    std::string name{};
    std::string baseName{};  // empty: none
    interp::HostType::Options options{};
    std::vector<std::string> interfaces{};
    std::vector<interp::HostMethodSpec> methods{};
    std::vector<interp::HostFieldSpec> fields{};

    // "!0" in a type name stands for typeArguments[0] (constructed generic types).
    std::vector<std::string> typeArguments{};
    // A value type's zeroed value (array elements, default(T)); none: a value that only knows
    // its type.
    std::function<runtime::Object()> zero{};

    TypeSpec& Method(std::string memberName, std::vector<std::string> params, std::string ret,
                     Fn fn);
    TypeSpec& Static(std::string memberName, std::vector<std::string> params, std::string ret,
                     Fn fn);
    TypeSpec& Ctor(std::vector<std::string> params, Fn fn);
    // Generic methods: their own type parameters written "T".
    TypeSpec& Generic(std::string memberName, int count, std::vector<std::string> params,
                      std::string ret, bool isStatic, Fn fn);
    // A property's accessors.
    TypeSpec& Get(std::string property, std::string type, Fn fn, bool isStatic = false);
    TypeSpec& Set(std::string property, std::string type, std::function<void(Call&)> fn,
                  bool isStatic = false);
    // A member that a value-type binder or a registrar's redirection serves (no implementation).
    TypeSpec& Served(std::string memberName, std::vector<std::string> params, std::string ret,
                     bool isStatic, bool isCtor = false, int genericCount = 0);
    // A virtual method that does nothing (the engine messages of behaviours).
    TypeSpec& Hook(std::string memberName, std::vector<std::string> params);
    TypeSpec& Field(std::string fieldName, std::string type,
                    std::function<runtime::Object(const runtime::Object&)> get,
                    std::function<void(const runtime::Object&, const runtime::Object&)> set);

    std::string Sub(const std::string& typeName) const;

private:
    TypeSpec& Add(interp::HostMethodSpec spec, const std::vector<std::string>& params, Fn fn);
};

// Boxed primitives back into plain values (numbers convert; null gives 0).
int64_t LongOf(const runtime::Object& o);
double DoubleOf(const runtime::Object& o);

}  // namespace Quarn::Bindings
