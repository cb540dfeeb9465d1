// System.Object, System.ValueType, System.Type, the delegate types and the core interfaces.
#include <cmath>
#include <cstring>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/interp/domain/executor.h"
#include "platform/runtime/guid.h"

namespace interp {

namespace {

// The name without generic arguments; an array of a generic instance keeps its brackets
// ("Box`1[]").
std::string PlainName(const IType& t) {
    std::string out;
    int depth = 0;
    for (char c : t.Name()) {
        if (c == '<') ++depth;
        if (depth == 0) out += c;
        if (c == '>') --depth;
    }
    return out;
}

bool IsArrayName(std::string_view n) {
    return n.size() > 2 && n.substr(n.size() - 2) == "[]";
}

int32_t IdentityHash(const void* p) {
    auto v = reinterpret_cast<uintptr_t>(p);
    return static_cast<int32_t>((v >> 4) ^ (v >> 36));
}

int32_t StringHash(std::string_view s) {
    uint32_t h = 5381;
    for (char c : s) h = (h * 33) ^ static_cast<unsigned char>(c);
    return static_cast<int32_t>(h);
}

}  // namespace

bool ObjectEquals(const runtime::Object& a, const runtime::Object& b) {
    if (!a || !b) return !a && !b;
    if (a == b) return true;
    if (auto inst = AsInstance(a)) return inst->Equals(b);
    if (AsInstance(b)) return false;
    return a->Equals(*b);
}

int32_t ObjectHashCode(const runtime::Object& o) {
    if (!o) return 0;
    if (const std::string* s = runtime::StringValue(o)) return StringHash(*s);
    if (auto inst = AsInstance(o)) return inst->GetHashCode();
    if (auto b = runtime::Unbox<bool>(o)) return *b ? 1 : 0;
    if (auto i = runtime::Unbox<int32_t>(o)) return *i;
    if (auto l = runtime::Unbox<int64_t>(o))
        return static_cast<int32_t>(*l) ^ static_cast<int32_t>(*l >> 32);
    if (auto u = runtime::Unbox<uint64_t>(o))
        return static_cast<int32_t>(*u) ^ static_cast<int32_t>(*u >> 32);
    if (auto f = runtime::Unbox<float>(o)) {
        if (*f == 0) return 0;
        int32_t bits;
        std::memcpy(&bits, &*f, 4);
        return bits;
    }
    if (auto d = runtime::Unbox<double>(o)) {
        return corlib::ValueHash(corlib::Value{Slot::Double(*d), nullptr}, ValueKind::Double);
    }
    if (ITypePtr t = TypeOf(o)) return IdentityHash(t.get());
    if (auto* h = dynamic_cast<const corlib::Hashable*>(o.get())) return h->HashCode();
    // Boxed chars, bytes, shorts and enums: equal values hash alike, as they compare equal.
    if (auto* p = dynamic_cast<const PrimitiveBox*>(o.get()))
        return corlib::ValueHash(corlib::Value{p->Bits(), nullptr}, p->Kind());
    if (auto* g = dynamic_cast<const runtime::GuidBox*>(o.get())) {
        // Equal Guids hash alike (the runtime's box has no hash of its own).
        int32_t hash = 0;
        for (size_t i = 0; i < 16; i += 4) {
            int32_t word;
            std::memcpy(&word, g->Value().bytes().data() + i, 4);
            hash ^= word;
        }
        return hash;
    }
    return IdentityHash(o.get());
}

namespace corlib {

ITypePtr TypeOfObject(AppDomain& domain, const runtime::Object& o) {
    return RuntimeTypeOf(domain, o);
}

namespace {

// Field-wise equality of interpreted structs (what ValueType.Equals does without an override).
bool FieldsEqual(const Instance& a, const Instance& b) {
    if (a.Type() != b.Type() || a.FieldCount() != b.FieldCount()) return false;
    for (int i = 0; i < a.FieldCount(); ++i) {
        const FieldValue& x = a.RawField(i);
        const FieldValue& y = b.RawField(i);
        bool xo = x.slot.kind == SlotKind::Object || x.slot.kind == SlotKind::Null;
        bool yo = y.slot.kind == SlotKind::Object || y.slot.kind == SlotKind::Null;
        if (xo != yo) return false;
        if (xo) {
            if (!ObjectEquals(x.obj, y.obj)) return false;
        } else if (x.slot.value != y.slot.value || x.slot.value2 != y.slot.value2) {
            return false;
        }
    }
    return true;
}

int32_t FieldsHash(const Instance& a) {
    uint32_t h = 17;
    for (int i = 0; i < a.FieldCount(); ++i) {
        const FieldValue& v = a.RawField(i);
        int32_t part = (v.slot.kind == SlotKind::Object || v.slot.kind == SlotKind::Null)
                           ? ObjectHashCode(v.obj)
                           : v.slot.value ^ v.slot.value2;
        h = h * 31u + static_cast<uint32_t>(part);
    }
    return static_cast<int32_t>(h);
}

// The text System.Object.ToString gives: interpreted objects by their type's name (their own
// override is not called again), host objects as they print.
std::string BaseText(const runtime::Object& o) {
    if (auto inst = AsInstance(o)) return ReflectionName(inst->Type()->FullName());
    return ObjectText(o);
}

// Forwards an interface call to the member of the same name of the receiver's own type.
RedirectionHandler DispatchByName() {
    return [](Interpreter& intp, Slot* esp, ManagedObjects&, const IMethod& m, bool) -> Slot* {
        Slot* self = esp - (m.ParameterCount() + 1);
        runtime::Object o = intp.ToObject(intp.Follow(self));
        if (!o) ThrowNullRef();
        ITypePtr t = TypeOfObject(intp.Domain(), o);
        IMethodPtr target = t ? t->GetMethod(m.Name(), m.ParameterCount()) : nullptr;
        // An interpreted type without the member: its host bases' (an enum's System.Enum).
        for (const IType* b = t ? t->BaseType().get() : nullptr; !target && b;
             b = b->BaseType().get()) {
            if (!b->IsInterpreted()) target = b->GetMethod(m.Name(), m.ParameterCount(), true);
        }
        if (!target || target.get() == &m || target->IsAbstract() ||
            (!target->IsInterpreted() &&
             !static_cast<const HostMethod&>(*target).Implementation() &&
             !intp.Domain().FindRedirection(*target))) {
            runtime::Throw("System.MissingMethodException",
                           "Method not found: " + m.ToString() + " on " + o->TypeName());
        }
        return intp.Call(*target, esp, false);
    };
}

void RegisterDelegates() {
    auto del = NewType("System.Delegate", "System.Object", {.isAbstract = true});
    TypeDecl(del)
        .Static("Combine", {"System.Delegate", "System.Delegate"}, "System.Delegate",
                [](Call& c) -> Ret {
                    runtime::Object a = c.Arg(0), b = c.Arg(1);
                    return a ? a : b;
                })
        .Method("get_Target", {}, "System.Object", [](Call& c) -> Ret {
            auto* d = dynamic_cast<const Delegate*>(c.Self().get());
            return d ? d->Target() : nullptr;
        });
    Publish(del);
    Publish(NewType("System.MulticastDelegate", "System.Delegate", {.isAbstract = true}));
    auto invoke = [](Call& c) -> Ret {
        std::vector<runtime::Object> args;
        for (int i = 0; i < c.Count(); ++i) args.push_back(c.Arg(i));
        return InvokeDelegate(c.Self(), args);
    };
    auto shape = [invoke](std::shared_ptr<HostType> t, const std::vector<std::string>& args,
                          int params, bool isFunc) {
        std::vector<std::string> ps;
        for (int i = 0; i < params; ++i) ps.push_back("!" + std::to_string(i));
        std::string ret = isFunc ? "!" + std::to_string(params) : "System.Void";
        TypeDecl(t, args).Method("Invoke", ps, ret, invoke);
        return t;
    };
    Publish(shape(NewType("System.Action", "System.MulticastDelegate"), {}, 0, false));
    for (int n = 1; n <= 8; ++n) {
        std::string def = "System.Action`" + std::to_string(n);
        HostTypes::RegisterGeneric(def, n, [shape, n](const auto& args, const std::string& name) {
            return shape(NewType(name, "System.MulticastDelegate"), ArgNames(args), n, false);
        });
    }
    for (int n = 1; n <= 9; ++n) {
        std::string def = "System.Func`" + std::to_string(n);
        HostTypes::RegisterGeneric(def, n, [shape, n](const auto& args, const std::string& name) {
            return shape(NewType(name, "System.MulticastDelegate"), ArgNames(args), n - 1, true);
        });
    }
    HostTypes::RegisterGeneric(
        "System.Predicate`1", 1, [](const auto& args, const std::string& name) {
            auto t = NewType(name, "System.MulticastDelegate");
            TypeDecl(t, ArgNames(args))
                .Method("Invoke", {"!0"}, "System.Boolean",
                        [](Call& c) -> Ret { return InvokeDelegate(c.Self(), {c.Arg(0)}); });
            return t;
        });
    HostTypes::RegisterGeneric(
        "System.Comparison`1", 1, [](const auto& args, const std::string& name) {
            auto t = NewType(name, "System.MulticastDelegate");
            TypeDecl(t, ArgNames(args))
                .Method("Invoke", {"!0", "!0"}, "System.Int32", [](Call& c) -> Ret {
                    return InvokeDelegate(c.Self(), {c.Arg(0), c.Arg(1)});
                });
            return t;
        });
}

// An interface type whose members forward to the receiver's own members of the same name.
std::shared_ptr<HostType> Interface(const std::string& name, const std::vector<std::string>& args,
                                    const std::vector<std::pair<std::string, std::string>>& sigs) {
    auto t = NewType(name, "", {.isInterface = true});
    TypeDecl decl(t, args);
    for (const auto& [member, ret] : sigs) {
        // "Name(T1,T2)"
        size_t open = member.find('(');
        std::string mname = member.substr(0, open);
        std::vector<std::string> params;
        std::string list = member.substr(open + 1, member.size() - open - 2);
        for (size_t start = 0; start < list.size();) {
            size_t comma = list.find(';', start);
            if (comma == std::string::npos) comma = list.size();
            params.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        HostMethodSpec spec;
        spec.name = mname;
        for (size_t i = 0; i < params.size(); ++i)
            spec.parameters.push_back(Parameter{"arg" + std::to_string(i), decl.Sub(params[i])});
        spec.returnType = decl.Sub(ret);
        spec.isVirtual = true;
        spec.implementation = DispatchByName();
        t->AddMethod(std::move(spec));
    }
    return t;
}

void RegisterInterfaces() {
    Publish(Interface("System.IDisposable", {}, {{"Dispose()", "System.Void"}}));
    Publish(Interface("System.Collections.IEnumerator", {},
                      {{"MoveNext()", "System.Boolean"},
                       {"get_Current()", "System.Object"},
                       {"Reset()", "System.Void"}}));
    Publish(Interface("System.Collections.IEnumerable", {},
                      {{"GetEnumerator()", "System.Collections.IEnumerator"}}));
    Publish(Interface("System.IComparable", {}, {{"CompareTo(System.Object)", "System.Int32"}}));
    Publish(Interface("System.IFormattable", {},
                      {{"ToString(System.String;System.IFormatProvider)", "System.String"}}));
    {
        std::vector<std::pair<std::string, std::string>> conversions;
        for (const char* t : {"Boolean", "Char", "SByte", "Byte", "Int16", "UInt16", "Int32",
                              "UInt32", "Int64", "UInt64", "Single", "Double", "String"})
            conversions.emplace_back(std::string("To") + t + "(System.IFormatProvider)",
                                     std::string("System.") + t);
        Publish(Interface("System.IConvertible", {}, conversions));
    }
    Publish(Interface("System.Collections.ICollection", {}, {{"get_Count()", "System.Int32"}}));
    using Sigs = std::vector<std::pair<std::string, std::string>>;
    auto generic = [](std::string def, Sigs sigs, std::vector<std::string> bases) {
        HostTypes::RegisterGeneric(def, 1,
                                   [sigs, bases](const auto& args, const std::string& name) {
                                       auto t = Interface(name, ArgNames(args), sigs);
                                       TypeDecl decl(t, ArgNames(args));
                                       for (const auto& b : bases) {
                                           std::string n = decl.Sub(b);
                                           auto bt = HostTypes::Find(n);
                                           if (!bt) {
                                               size_t lt = n.find('<');
                                               if (lt != std::string::npos)
                                                   bt = HostTypes::Construct(n.substr(0, lt), args);
                                           }
                                           t->AddInterface(bt);
                                       }
                                       return t;
                                   });
    };
    generic("System.Collections.Generic.IEnumerator`1", {{"get_Current()", "!0"}},
            {"System.IDisposable", "System.Collections.IEnumerator"});
    generic("System.Collections.Generic.IEnumerable`1",
            {{"GetEnumerator()", "System.Collections.Generic.IEnumerator`1<!0>"}},
            {"System.Collections.IEnumerable"});
    generic("System.Collections.Generic.ICollection`1",
            {{"get_Count()", "System.Int32"},
             {"Add(!0)", "System.Void"},
             {"Clear()", "System.Void"},
             {"Contains(!0)", "System.Boolean"},
             {"Remove(!0)", "System.Boolean"}},
            {"System.Collections.Generic.IEnumerable`1<!0>"});
    generic("System.Collections.Generic.IList`1",
            {{"get_Item(System.Int32)", "!0"},
             {"set_Item(System.Int32;!0)", "System.Void"},
             {"IndexOf(!0)", "System.Int32"},
             {"Insert(System.Int32;!0)", "System.Void"},
             {"RemoveAt(System.Int32)", "System.Void"}},
            {"System.Collections.Generic.ICollection`1<!0>"});
    generic("System.Collections.Generic.IReadOnlyCollection`1", {{"get_Count()", "System.Int32"}},
            {"System.Collections.Generic.IEnumerable`1<!0>"});
    generic("System.Collections.Generic.IReadOnlyList`1", {{"get_Item(System.Int32)", "!0"}},
            {"System.Collections.Generic.IReadOnlyCollection`1<!0>"});
    generic("System.IComparable`1", {{"CompareTo(!0)", "System.Int32"}}, {});
    generic("System.IEquatable`1", {{"Equals(!0)", "System.Boolean"}}, {});
    generic("System.Collections.Generic.IComparer`1", {{"Compare(!0;!0)", "System.Int32"}}, {});
    generic("System.Collections.Generic.IEqualityComparer`1",
            {{"Equals(!0;!0)", "System.Boolean"}, {"GetHashCode(!0)", "System.Int32"}}, {});
}

void RegisterType() {
    auto member = NewType("System.Reflection.MemberInfo", "System.Object", {.isAbstract = true});
    // Type.Name compiles to a call of MemberInfo.get_Name.
    TypeDecl(member).Method("get_Name", {}, "System.String", [](Call& c) -> Ret {
        if (auto* m = dynamic_cast<const MemberName*>(c.Self().get())) return m->Name();
        ITypePtr t = TypeOf(c.Self());
        if (!t) runtime::Throw("System.NotSupportedException", "not a type object");
        return PlainName(*t);
    });
    Publish(member);
    auto type = NewType("System.Type", "System.Reflection.MemberInfo", {.isAbstract = true});
    auto self = [](Call& c) -> ITypePtr {
        ITypePtr t = TypeOf(c.Self());
        if (!t) ThrowNullRef();
        return t;
    };
    TypeDecl(type)
        .Method("get_Name", {}, "System.String",
                [self](Call& c) -> Ret { return PlainName(*self(c)); })
        .Method("get_FullName", {}, "System.String",
                [self](Call& c) -> Ret { return ReflectionName(self(c)->FullName()); })
        .Method("get_Namespace", {}, "System.String",
                [self](Call& c) -> Ret {
                    ITypePtr t = self(c);
                    if (t->Namespace().empty()) return nullptr;
                    return t->Namespace();
                })
        .Method("get_IsValueType", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->IsValueType(); })
        .Method("get_IsEnum", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->IsEnum(); })
        .Method("get_IsInterface", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->IsInterface(); })
        .Method("get_IsClass", {}, "System.Boolean",
                [self](Call& c) -> Ret {
                    ITypePtr t = self(c);
                    return !t->IsValueType() && !t->IsInterface();
                })
        .Method("get_IsAbstract", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->IsAbstract(); })
        .Method("get_IsPrimitive", {}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c)->IsPrimitive() && !self(c)->IsEnum(); })
        .Method(
            "get_IsGenericType", {}, "System.Boolean",
            [self](Call& c) -> Ret {
                ITypePtr t = self(c);
                return !IsArrayName(t->FullName()) &&
                       (t->IsGenericDefinition() || t->FullName().find('<') != std::string::npos);
            })
        .Method("get_BaseType", {}, "System.Type",
                [self](Call& c) -> Ret {
                    ITypePtr t = self(c);
                    if (t->IsInterpreted())
                        return TypeObject(
                            c.Domain().ReflectionBaseType(static_cast<const ILType&>(*t)));
                    return TypeObject(t->BaseType());
                })
        .Method("IsAssignableFrom", {"System.Type"}, "System.Boolean",
                [self](Call& c) -> Ret {
                    ITypePtr other = TypeOf(c.Arg(0));
                    return other && other->CanAssignTo(*self(c));
                })
        .Method("IsInstanceOfType", {"System.Object"}, "System.Boolean",
                [self](Call& c) -> Ret {
                    ITypePtr t = self(c);
                    ITypePtr other = TypeOfObject(c.Domain(), c.Arg(0));
                    return other && other->CanAssignTo(*t);
                })
        .Method("IsSubclassOf", {"System.Type"}, "System.Boolean",
                [self](Call& c) -> Ret {
                    ITypePtr other = TypeOf(c.Arg(0));
                    return other && self(c)->IsSubclassOf(*other);
                })
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret { return ObjectText(c.Self()); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.Self(), c.Arg(0)); })
        .Method("Equals", {"System.Type"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.Self(), c.Arg(0)); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return ObjectHashCode(c.Self()); })
        .Static("op_Equality", {"System.Type", "System.Type"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.Arg(0), c.Arg(1)); })
        .Static("op_Inequality", {"System.Type", "System.Type"}, "System.Boolean",
                [](Call& c) -> Ret { return !ObjectEquals(c.Arg(0), c.Arg(1)); })
        // ldtoken pushes the type object itself.
        .Static("GetTypeFromHandle", {"System.RuntimeTypeHandle"}, "System.Type",
                [](Call& c) -> Ret { return c.Arg(0); });
    Publish(type);
    Publish(NewType("System.RuntimeType", "System.Type"));
}

}  // namespace

void RegisterObjects() {
    auto object = NewType("System.Object", "");
    TypeDecl(object)
        .Ctor({},
              [](Call& c) -> Ret {
                  if (c.IsNewObj()) return std::make_shared<PlainObject>();
                  return {};
              })
        .Method("ToString", {}, "System.String", [](Call& c) -> Ret { return BaseText(c.Self()); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret {
                    runtime::Object self = c.Self(), other = c.Arg(0);
                    // A struct's Equals without an override is ValueType's.
                    if (auto a = AsInstance(self); a && a->Type()->IsValueType()) {
                        auto b = AsInstance(other);
                        return b && FieldsEqual(*a, *b);
                    }
                    if (AsInstance(self)) return self == other;
                    return ObjectEquals(self, other);
                })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret {
                    runtime::Object self = c.Self();
                    if (auto a = AsInstance(self); a && a->Type()->IsValueType())
                        return FieldsHash(*a);
                    if (AsInstance(self)) return IdentityHash(self.get());
                    return ObjectHashCode(self);
                })
        .Method("GetType", {}, "System.Type",
                [](Call& c) -> Ret { return TypeObject(TypeOfObject(c.Domain(), c.Self())); })
        .Method("Finalize", {}, "System.Void", [](Call&) -> Ret { return {}; })
        .Method("MemberwiseClone", {}, "System.Object",
                [](Call& c) -> Ret {
                    runtime::Object self = c.Self();
                    if (auto inst = AsInstance(self)) return inst->Clone();
                    return self;
                })
        .Static("ReferenceEquals", {"System.Object", "System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return c.Arg(0) == c.Arg(1); })
        .Static("Equals", {"System.Object", "System.Object"}, "System.Boolean",
                [](Call& c) -> Ret { return ObjectEquals(c.Arg(0), c.Arg(1)); });
    Publish(object);

    auto valueType = NewType("System.ValueType", "System.Object", {.isAbstract = true});
    TypeDecl(valueType)
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [](Call& c) -> Ret {
                    runtime::Object self = c.Self(), other = c.Arg(0);
                    auto a = AsInstance(self);
                    auto b = AsInstance(other);
                    if (a && b) return FieldsEqual(*a, *b);
                    return !a && ObjectEquals(self, other);
                })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret {
                    runtime::Object self = c.Self();
                    auto a = AsInstance(self);
                    if (!a) return ObjectHashCode(self);
                    return FieldsHash(*a);
                })
        .Method("ToString", {}, "System.String", [](Call& c) -> Ret { return BaseText(c.Self()); });
    Publish(valueType);
    auto enumType = NewType("System.Enum", "System.ValueType", {.isAbstract = true});
    // ToString(format) and IFormattable's ToString(format, provider).
    auto formatted = [](Call& c) -> Ret {
        runtime::Object self = c.Self();
        auto* box = dynamic_cast<const PrimitiveBox*>(self.get());
        const std::string* format = c.StrOrNull(0);
        if (!box) return ObjectText(self);
        return box->EnumFormat(format ? *format : std::string());
    };
    TypeDecl(enumType)
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret { return ObjectText(c.Self()); })
        .Method("ToString", {"System.String"}, "System.String", formatted)
        .Method("ToString", {"System.String", "System.IFormatProvider"}, "System.String", formatted)
        .Method("CompareTo", {"System.Object"}, "System.Int32", [](Call& c) -> Ret {
            runtime::Object self = c.Self();
            runtime::Object other = c.Arg(0);
            if (!other) return 1;
            auto* a = dynamic_cast<const PrimitiveBox*>(self.get());
            auto* b = dynamic_cast<const PrimitiveBox*>(other.get());
            if (!a || !b || a->EnumType() != b->EnumType())
                runtime::Throw(
                    "System.ArgumentException",
                    "Object must be the same type as the enum. The type passed in was '" +
                        other->TypeName() + "'; the enum type was '" + self->TypeName() + "'.");
            const Slot& x = a->Bits();
            const Slot& y = b->Bits();
            auto less = [&](const Slot& p, const Slot& q) {
                switch (a->Kind()) {
                    case ValueKind::UInt32:
                        return static_cast<uint32_t>(p.value) < static_cast<uint32_t>(q.value);
                    case ValueKind::UInt64:
                        return static_cast<uint64_t>(p.AsLong()) <
                               static_cast<uint64_t>(q.AsLong());
                    case ValueKind::Int64:
                        return p.AsLong() < q.AsLong();
                    default:
                        return p.value < q.value;
                }
            };
            return less(x, y) ? -1 : less(y, x) ? 1 : 0;
        });
    Publish(enumType);
    Publish(NewType("System.RuntimeTypeHandle", "System.ValueType", {.isValueType = true}));
    Publish(NewType("System.RuntimeFieldHandle", "System.ValueType", {.isValueType = true}));
    // Array initialisers: the executor runs InitializeArray itself.
    auto helpers = NewType("System.Runtime.CompilerServices.RuntimeHelpers", "System.Object",
                           {.isAbstract = true});
    helpers->AddMethod(HostMethodSpec{
        .name = "InitializeArray",
        .parameters = {{"array", "System.Array"}, {"fldHandle", "System.RuntimeFieldHandle"}},
        .isStatic = true});
    Publish(helpers);
    RegisterType();
    RegisterDelegates();
    RegisterInterfaces();
    // Every enum is IComparable, IFormattable and IConvertible through System.Enum.
    for (const char* itf : {"System.IComparable", "System.IFormattable", "System.IConvertible"})
        enumType->AddInterface(HostTypes::Find(itf));
}

}  // namespace corlib
}  // namespace interp
