// Types, methods, fields and instances of the interpreter. Interpreted types (ILType) come from a
// loaded assembly or are defined in C++; host types (HostType) are registered C++ descriptors
// whose methods have the redirection calling shape. Ownership: a domain owns its types; a type
// owns its methods and fields; method handles (IMethodPtr) keep their declaring type alive.
// Instances share their type. Main thread unless a call says otherwise.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interp/domain/collector.h"
#include "platform/interp/domain/slot.h"
#include "platform/interp/metadata/metadata.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/object.h"

namespace interp {

class AppDomain;
class Interpreter;
class IType;
class IMethod;
class ILType;
class ILMethod;
class HostType;
class HostMethod;
class Instance;
class IMethodBody;
namespace exec {
struct ExecAccess;
}

using ITypePtr = std::shared_ptr<IType>;
using IMethodPtr = std::shared_ptr<IMethod>;
using InstancePtr = std::shared_ptr<Instance>;

// The redirection calling shape: the interpreter, the stack pointer (the slot just above the
// topmost operand), the managed-object list, the called method (with the call's generic
// arguments) and whether the call creates an object. Returns the new stack pointer.
using RedirectionHandler = std::function<Slot*(Interpreter& intp, Slot* esp, ManagedObjects& mStack,
                                               const IMethod& method, bool isNewObj)>;

// How a value of a type lives in a slot or a field.
enum class ValueKind : uint8_t {
    Object,
    Boolean,
    Char,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    IntPtr,
    UIntPtr,
    Void,
};

// Rises whenever a method gets a bound body, so that cached call targets are looked at again.
uint64_t BodyGeneration();

// The kind of a type name ("System.Int32" -> Int32); Object for everything not primitive.
ValueKind ValueKindOf(std::string_view fullName);
// The slot kind that holds a value of the given kind.
SlotKind SlotKindOf(ValueKind kind);
// A boxed runtime value of the kind from slot words; and back (numeric boxes convert).
runtime::Object BoxSlot(ValueKind kind, const Slot& slot);
// Writes the value of a box into a primitive slot of the kind; false when it is not a number,
// bool or char box (the slot is then untouched).
[[nodiscard]] bool UnboxToSlot(ValueKind kind, const runtime::Object& obj, Slot& slot);

// The run-time type name of every interpreted instance, as host code sees it.
inline constexpr const char* kInstanceTypeName = "interp.ILTypeInstance";
// The host type of that name: it stands for interpreted types in host generic instantiations
// (a host generic method constructed over an interpreted type has an "instance-type form").
std::shared_ptr<IType> InstanceType();

struct CustomAttribute {
    std::string typeName;
    std::vector<runtime::Object> arguments;  // decoded fixed arguments (primitives, strings)
};

struct Parameter {
    std::string name;
    std::string typeName;
    bool byRef = false;
};

struct Field {
    std::string name;
    std::string typeName;
    ValueKind kind = ValueKind::Object;
    bool isStatic = false;
    bool isPublic = false;
    bool isLiteral = false;
    // A literal's integer value (enum members), when it has one.
    std::optional<int64_t> constant;
    // The field's initial data in the image (array initialisers), 0 when none.
    uint32_t rva = 0;
    // Index among the instance fields of the type, its interpreted base classes' fields first,
    // or among its static fields.
    int index = 0;
    const IType* declaringType = nullptr;
    std::vector<CustomAttribute> attributes;
    // Host fields: reading and writing on an owner (null owner for static fields).
    std::function<runtime::Object(const runtime::Object& owner)> get;
    std::function<void(const runtime::Object& owner, const runtime::Object& value)> set;
    // The field's type, when the domain knows it.
    std::weak_ptr<IType> type;
};

class IMethod {
public:
    virtual ~IMethod();
    IMethod(const IMethod&) = delete;
    IMethod& operator=(const IMethod&) = delete;

    const std::string& Name() const { return name_; }
    // The declaring type; alive as long as any handle of this method.
    IType* DeclaringType() const { return declaringType_; }
    int ParameterCount() const { return static_cast<int>(parameters_.size()); }
    const std::vector<Parameter>& Parameters() const { return parameters_; }
    const std::string& ReturnTypeName() const { return returnTypeName_; }
    ValueKind ReturnKind() const { return ValueKindOf(returnTypeName_); }
    bool HasReturn() const { return returnTypeName_ != "System.Void" && !isConstructor_; }
    bool IsStatic() const { return isStatic_; }
    bool HasThis() const { return !isStatic_; }
    bool IsVirtual() const { return isVirtual_; }
    bool IsAbstract() const { return isAbstract_; }
    bool IsPublic() const { return isPublic_; }
    bool IsConstructor() const { return isConstructor_; }
    virtual bool IsInterpreted() const = 0;

    // Generic methods: a definition has parameters and no arguments; a constructed method has
    // its definition and the type arguments of the call.
    int GenericParameterCount() const { return genericParameterCount_; }
    bool IsGenericDefinition() const { return genericParameterCount_ > 0 && !genericDefinition_; }
    bool IsGenericInstance() const { return genericDefinition_ != nullptr; }
    const IMethod* GenericDefinition() const { return genericDefinition_; }
    const std::vector<ITypePtr>& GenericArguments() const { return genericArguments_; }
    // The constructed form for these type arguments; the same handle for the same arguments.
    // System.InvalidOperationException when this is not a definition or the count differs.
    IMethodPtr MakeGenericMethod(const std::vector<ITypePtr>& arguments) const;

    // "NS.Type.Name(System.Int32, System.String)"
    std::string ToString() const;

    // The kinds host calls convert the operands and the result by, worked out from the names at
    // the first call: a constructed generic method's "!!N" stands for its argument (an interpreted
    // one as the instance type).
    struct HostKinds {
        std::vector<ValueKind> parameters;
        bool hasResult = false;
        ValueKind result = ValueKind::Object;
        bool resultIsInstance = false;  // an interpreted struct comes back unboxed
    };
    const HostKinds& Kinds() const;

protected:
    IMethod() = default;
    virtual std::unique_ptr<IMethod> CloneForArguments() const = 0;
    // Copies the record every method has (name, owner, signature, flags, generic parameter
    // count); the one place that lists it, so that copies do not drift apart.
    void CopyRecord(const IMethod& from);

    std::string name_;
    IType* declaringType_ = nullptr;
    std::vector<Parameter> parameters_;
    std::string returnTypeName_ = "System.Void";
    bool isStatic_ = false;
    bool isVirtual_ = false;
    bool isAbstract_ = false;
    bool isPublic_ = true;
    bool isConstructor_ = false;
    int genericParameterCount_ = 0;
    const IMethod* genericDefinition_ = nullptr;
    std::vector<ITypePtr> genericArguments_;

private:
    friend class IType;
    friend struct exec::ExecAccess;
    mutable std::mutex instancesMutex_;
    mutable std::map<std::string, std::unique_ptr<IMethod>> instances_;
    mutable std::atomic<const HostKinds*> kinds_{nullptr};  // owned, made once
};

class IType : public std::enable_shared_from_this<IType> {
public:
    virtual ~IType() = default;
    IType(const IType&) = delete;
    IType& operator=(const IType&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Namespace() const { return namespace_; }
    // Namespace and name, nested types as "NS.Outer/Inner".
    const std::string& FullName() const { return fullName_; }
    virtual bool IsInterpreted() const = 0;

    const ITypePtr& BaseType() const {
        if (linksPending_.load(std::memory_order_acquire)) CompleteLinks();
        return baseType_;
    }
    const std::vector<ITypePtr>& Interfaces() const {
        if (linksPending_.load(std::memory_order_acquire)) CompleteLinks();
        return interfaces_;
    }
    // The enclosing type of a nested type, else null.
    ITypePtr DeclaringType() const { return declaringType_.lock(); }
    bool IsValueType() const { return isValueType_; }
    bool IsEnum() const { return isEnum_; }
    bool IsInterface() const { return isInterface_; }
    bool IsAbstract() const { return isAbstract_; }
    // Primitive kind (the underlying kind for an enum); Object otherwise.
    ValueKind Kind() const { return kind_; }
    bool IsPrimitive() const { return kind_ != ValueKind::Object; }

    const std::vector<std::string>& GenericParameters() const { return genericParameters_; }
    bool IsGenericDefinition() const { return !genericParameters_.empty(); }

    // Declared methods, in declaration order (handles keep this type alive).
    std::vector<IMethodPtr> Methods() const;
    // The first method with that name and parameter count (-1: any), searched in this type and
    // then its base types; interpreted types stop at their first host base. Null when none.
    IMethodPtr GetMethod(std::string_view name, int parameterCount = -1,
                         bool declaredOnly = false) const;
    // The method implementing an interface member of that name and parameter count, as host
    // code that holds no interface method looks it up: GetMethod's, else an explicit
    // implementation ("NS.IFace<T>.Name") in this type or its base types.
    IMethodPtr GetInterfaceMethod(std::string_view name, int parameterCount) const;
    // The declared method with exactly these parameter type names (and, when >= 0, that many
    // generic parameters).
    IMethodPtr GetDeclaredMethod(std::string_view name, const std::vector<std::string>& paramTypes,
                                 int genericParameterCount = -1) const;
    // Every method of that name in this type and its base types (as GetMethod searches).
    std::vector<IMethodPtr> GetMethods(std::string_view name) const;
    IMethodPtr GetConstructor(int parameterCount) const;

    // Declared fields (instance and static) in declaration order.
    const std::vector<Field>& Fields() const { return fields_; }
    // A field by name in this type or its base types.
    const Field* GetField(std::string_view name) const;
    // Instance field by its index (base fields first).
    const Field* InstanceField(int index) const;
    const Field* StaticField(int index) const;
    int InstanceFieldCount() const { return instanceFieldCount_; }
    int StaticFieldCount() const { return staticFieldCount_; }

    // The same type, a base type or an implemented interface (transitively).
    bool CanAssignTo(const IType& other) const;
    bool IsSubclassOf(const IType& other) const;

    // The domain that holds an interpreted type; null when it is gone and for host types (which
    // domains share).
    std::shared_ptr<AppDomain> Domain() const { return domain_.lock(); }

protected:
    IType() = default;
    IMethodPtr Handle(const IMethod* m) const;
    void AddMethodOwned(std::unique_ptr<IMethod> m);

    friend class AppDomain;
    friend class IMethod;
    friend struct exec::ExecAccess;

    std::string name_, namespace_, fullName_;
    ITypePtr baseType_;
    std::vector<ITypePtr> interfaces_;
    std::weak_ptr<IType> declaringType_;
    bool isValueType_ = false;
    bool isEnum_ = false;
    bool isInterface_ = false;
    bool isAbstract_ = false;
    ValueKind kind_ = ValueKind::Object;
    std::vector<std::string> genericParameters_;
    std::vector<std::unique_ptr<IMethod>> methods_;
    std::vector<Field> fields_;
    int instanceFieldCount_ = 0;  // including interpreted base classes
    int staticFieldCount_ = 0;
    std::weak_ptr<AppDomain> domain_;
    // Set while the base and interfaces still stand for generic instances not yet constructed:
    // they are made on first use, as a base may name ever deeper instances of the type itself.
    mutable std::atomic<bool> linksPending_{false};
    mutable bool linksResolving_ = false;

private:
    void CompleteLinks() const;
};

// --- interpreted types ---------------------------------------------------------------------------

class ILMethod final : public IMethod {
public:
    bool IsInterpreted() const override { return true; }
    uint32_t Token() const { return token_; }
    uint32_t Rva() const { return rva_; }
    const std::vector<CustomAttribute>& Attributes() const { return attributes_; }
    const std::vector<std::string>& GenericParameterNames() const { return genericNames_; }
    // The CIL code of the method body (empty for abstract, extern and C++-defined methods).
    std::vector<uint8_t> ILCode() const;

    const std::shared_ptr<const metadata::ModuleInfo>& Module() const { return module_; }
    uint16_t Flags() const { return flags_; }
    uint16_t ImplFlags() const { return implFlags_; }
    bool IsNewSlot() const { return (flags_ & 0x0100) != 0; }
    // The method of the generic type definition this one was made from (constructed types).
    const ILMethod* OpenMethod() const { return openMethod_; }

    // The body that runs when the method is invoked; null until one is bound.
    std::shared_ptr<IMethodBody> Body() const;
    void SetBody(std::shared_ptr<IMethodBody> body);
    // False when no body is bound to the method nor to its generic definition; without the lock.
    bool MayHaveBody() const;

private:
    friend class AppDomain;
    friend struct exec::ExecAccess;
    std::unique_ptr<IMethod> CloneForArguments() const override;
    // The method record and the interpreted one (token, flags, attributes, module, open method);
    // not the body.
    void CopyILRecord(const ILMethod& from);

    uint32_t token_ = 0;
    uint32_t rva_ = 0;
    uint16_t flags_ = 0;
    uint16_t implFlags_ = 0;
    const ILMethod* openMethod_ = nullptr;
    std::vector<CustomAttribute> attributes_;
    std::vector<std::string> genericNames_;
    std::shared_ptr<const metadata::ModuleInfo> module_;
    std::shared_ptr<IMethodBody> body_;
    std::atomic<bool> hasBody_{false};  // body_ is set
    mutable std::mutex bodyMutex_;
};

struct Property {
    std::string name;
    std::string typeName;
    // Accessors of the declaring type (which owns them); null when absent.
    const IMethod* getter = nullptr;
    const IMethod* setter = nullptr;
};

class ILType final : public IType {
public:
    bool IsInterpreted() const override { return true; }
    uint32_t Token() const { return token_; }
    const std::string& AssemblyName() const { return assemblyName_; }
    const std::vector<CustomAttribute>& Attributes() const { return attributes_; }
    const std::vector<Property>& Properties() const { return properties_; }
    const Property* GetProperty(std::string_view name) const;
    std::vector<ITypePtr> NestedTypes() const;

    // The first base type that is a host type (System.Object when nothing else), or null.
    ITypePtr FirstHostBase() const;

    // A new instance with default field values. Its host object is the instance itself; no
    // constructor runs. (AppDomain::Instantiate runs the constructor and the adaptor.)
    InstancePtr Instantiate() const;
    // The instance that holds the static fields (the domain drops it when it goes).
    const InstancePtr& StaticInstance() const;

    // A constructed generic type: its definition and type arguments (else null and empty).
    const ILType* GenericTypeDefinition() const { return genericTypeDefinition_; }
    const std::vector<ITypePtr>& GenericArguments() const { return genericArguments_; }
    uint32_t Flags() const { return flags_; }
    bool IsBeforeFieldInit() const { return (flags_ & 0x00100000) != 0; }
    // The module the type was read from (null for C++-defined types).
    const std::shared_ptr<const metadata::ModuleInfo>& Module() const { return module_; }
    int TypeDefIndex() const { return typeDefIndex_; }

private:
    friend class AppDomain;
    friend struct exec::ExecAccess;
    const ILType* genericTypeDefinition_ = nullptr;
    std::vector<ITypePtr> genericArguments_;
    uint32_t flags_ = 0;
    int typeDefIndex_ = -1;
    std::shared_ptr<const metadata::ModuleInfo> module_;
    uint32_t token_ = 0;
    std::string assemblyName_;
    std::vector<CustomAttribute> attributes_;
    std::vector<Property> properties_;
    std::vector<std::weak_ptr<IType>> nested_;
    mutable InstancePtr statics_;
};

// --- host types ----------------------------------------------------------------------------------

// What a host method is built from.
struct HostMethodSpec {
    std::string name{};
    std::vector<Parameter> parameters{};
    std::string returnType = "System.Void";
    bool isStatic = false;
    bool isVirtual = false;
    bool isPublic = true;
    bool isConstructor = false;
    int genericParameterCount = 0;
    // The method's own implementation in the calling shape; null for a method that only a
    // registered redirection can run.
    RedirectionHandler implementation{};
};

struct HostFieldSpec {
    std::string name{};
    std::string typeName{};
    bool isStatic = false;
    bool isPublic = true;
    std::function<runtime::Object(const runtime::Object& owner)> get{};
    std::function<void(const runtime::Object& owner, const runtime::Object& value)> set{};
    // An enum member's value (a literal field).
    std::optional<int64_t> constant{};
};

class HostMethod final : public IMethod {
public:
    bool IsInterpreted() const override { return false; }
    const RedirectionHandler& Implementation() const { return implementation_; }

private:
    friend class HostType;
    std::unique_ptr<IMethod> CloneForArguments() const override;
    RedirectionHandler implementation_;
};

class HostType final : public IType {
public:
    struct Options {
        std::shared_ptr<IType> baseType{};
        bool isValueType = false;
        bool isInterface = false;
        bool isAbstract = false;
        bool isEnum = false;
    };
    // fullName "NS.Name", nested "NS.Outer/Inner", generic instances "NS.Name`1<Arg>".
    static std::shared_ptr<HostType> Create(std::string fullName, Options options);
    static std::shared_ptr<HostType> Create(std::string fullName) {
        return Create(std::move(fullName), Options{});
    }

    bool IsInterpreted() const override { return false; }
    // A descriptor made up for a name that no one registered (its members are unknown).
    bool IsPlaceholder() const { return placeholder_; }

    // Building the descriptor (before it is shared with a domain).
    IMethodPtr AddMethod(HostMethodSpec spec);
    const Field& AddField(HostFieldSpec spec);
    void AddInterface(ITypePtr itf);
    // A value type's zeroed value (default(T)): boxes of host values are immutable, so one
    // zero may be shared by every place that holds it.
    void SetZero(std::function<runtime::Object()> zero) { zero_ = std::move(zero); }
    const std::function<runtime::Object()>& Zero() const { return zero_; }

private:
    friend class AppDomain;
    bool placeholder_ = false;
    std::function<runtime::Object()> zero_;
};

// The zeroed value of a host value type that is no number: its own zero when it has one (a
// TimeSpan of no ticks), else a value that only knows its type; null for Nullable`1 (whose
// null is its empty value), reference types, numbers and interpreted types.
runtime::Object ZeroHostValue(const IType& type);

// The value ZeroHostValue gives a host value type that has no zero of its own: equal to every
// zero of its type, its text the type's name.
class ZeroValue final : public runtime::IObject {
public:
    explicit ZeroValue(std::string typeName) : typeName_(std::move(typeName)) {}
    std::string ToString() const override { return typeName_; }
    std::string TypeName() const override { return typeName_; }
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const ZeroValue*>(&other);
        return o && o->typeName_ == typeName_;
    }

private:
    std::string typeName_;
};

// --- instances -----------------------------------------------------------------------------------

// One field's value: primitive kinds in the slot words, object kinds in obj.
struct FieldValue {
    Slot slot;
    runtime::Object obj;
};

// The field values of one instance: up to four inline, more in one array (struct values are
// copied often, and a copy then costs one allocation, not two).
class FieldStore {
public:
    explicit FieldStore(size_t n) : size_(n) {
        if (n > kInline) heap_ = std::make_unique<FieldValue[]>(n);
    }
    FieldStore(const FieldStore& other) : FieldStore(other.size_) {
        for (size_t i = 0; i < size_; ++i) data()[i] = other.data()[i];
    }
    FieldStore& operator=(const FieldStore&) = delete;
    size_t size() const { return size_; }
    FieldValue* data() { return heap_ ? heap_.get() : inline_; }
    const FieldValue* data() const { return heap_ ? heap_.get() : inline_; }
    FieldValue& operator[](size_t i) { return data()[i]; }
    const FieldValue& operator[](size_t i) const { return data()[i]; }
    FieldValue* begin() { return data(); }
    FieldValue* end() { return data() + size_; }
    const FieldValue* begin() const { return data(); }
    const FieldValue* end() const { return data() + size_; }

private:
    static constexpr size_t kInline = 4;
    size_t size_;
    FieldValue inline_[kInline];
    std::unique_ptr<FieldValue[]> heap_;
};

// An instance of an interpreted type. Mutable: reach it through InstancePtr (AsInstance of a
// runtime::Object); the runtime::Object form is what host code passes around.
class Instance final : public runtime::IObject,
                       public std::enable_shared_from_this<Instance>,
                       public ITraversable,
                       public gc::TrackedAs<Instance> {
public:
    Instance(std::shared_ptr<const ILType> type, int fieldCount, bool isStatics = false);
    ~Instance() override;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const std::shared_ptr<const ILType>& Type() const { return type_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }

    // Field values as objects (primitives boxed by the field's type).
    runtime::Object GetField(int index) const;
    runtime::Object GetField(std::string_view name) const;
    // System.InvalidCastException when a primitive field gets a non-number; IndexOutOfRange /
    // MissingField errors for unknown fields.
    void SetField(int index, const runtime::Object& value);
    void SetField(std::string_view name, const runtime::Object& value);
    const FieldValue& RawField(int index) const;
    void SetRawField(int index, FieldValue value);

    // A new instance of the same type with the same field values (value-type fields of
    // interpreted structs are copied, references shared). Its host object is itself.
    InstancePtr Clone() const;

    // The host object that stands for the instance: its adaptor, or the instance itself.
    runtime::Object CLRInstance() const;
    void SetCLRInstance(const runtime::Object& hostObject);
    bool HostObjectIsSelf() const { return hostObject_ == nullptr; }
    // The host object a host base constructor made for an instance of a class deriving from a
    // host type without adaptor (an interpreted exception's base exception); null otherwise.
    const runtime::Object& HostBase() const { return hostBase_; }
    void SetHostBase(runtime::Object base) { hostBase_ = std::move(base); }
    // Field storage without checks, for the executor (which checks indices when decoding).
    FieldValue* FieldData() { return fields_.data(); }

    // The interpreted "Equals"/"GetHashCode" when bound; else identity (field-wise for structs).
    bool Equals(const runtime::Object& other) const;
    bool Equals(const runtime::IObject& other) const override;
    int32_t GetHashCode() const;

    // The interpreted "ToString" when the type has one with a body; else the full type name.
    std::string ToString() const override;
    std::string TypeName() const override { return kInstanceTypeName; }

    // Field objects, the host object and the host base.
    void Traverse(const ReferenceVisitor& visit) const override;
    void ClearReferences() override;

private:
    void CheckIndex(int index) const;
    runtime::Object CLRInstanceSelf() const;

    std::shared_ptr<const ILType> type_;
    FieldStore fields_;
    runtime::Object hostObject_;
    runtime::Object hostBase_;
    bool isStatics_ = false;
};

// The interpreted instance an object is, else null.
InstancePtr AsInstance(const runtime::Object& obj);

// A boxed host value of a C++ type (host value types without their own IObject form).
template <typename T>
class ValueBox final : public runtime::IObject {
public:
    ValueBox(T value, std::string typeName)
        : value_(std::move(value)), typeName_(std::move(typeName)) {}
    const T& Value() const { return value_; }
    std::string ToString() const override { return typeName_; }
    std::string TypeName() const override { return typeName_; }

private:
    T value_;
    std::string typeName_;
};

template <typename T>
runtime::Object BoxValue(T value, std::string typeName) {
    return std::make_shared<ValueBox<T>>(std::move(value), std::move(typeName));
}
template <typename T>
const T* UnboxValue(const runtime::Object& obj) {
    auto* b = dynamic_cast<const ValueBox<T>*>(obj.get());
    return b ? &b->Value() : nullptr;
}

// A boxed primitive of an exact type other than those runtime::Box covers: char, sbyte, byte,
// int16, uint16 and uint32, and every enum (with its enum type). Boxing keeps the type so that
// isinst, unbox.any, GetType and Equals see what C# sees.
class PrimitiveBox final : public runtime::IObject {
public:
    PrimitiveBox(ValueKind kind, Slot bits, ITypePtr enumType = nullptr)
        : kind_(kind), bits_(bits), enumType_(std::move(enumType)) {}
    ValueKind Kind() const { return kind_; }
    const Slot& Bits() const { return bits_; }
    // The enum type for an enum box, else null.
    const ITypePtr& EnumType() const { return enumType_; }
    // Number text (a char as its UTF-8 text; an enum as its member name, or the number).
    std::string ToString() const override;
    // An enum's text in a standard enum format ("G", "D", "X", "F"); FormatException else.
    std::string EnumFormat(std::string_view format) const;
    std::string TypeName() const override;
    bool Equals(const runtime::IObject& other) const override;

private:
    ValueKind kind_;
    Slot bits_;
    ITypePtr enumType_;
};

// The box of a primitive value of the kind: runtime::Box for bool, int32, int64, uint64, float,
// double; a PrimitiveBox for the others (and for every value of an enum type).
runtime::Object BoxPrimitive(ValueKind kind, const Slot& slot, const ITypePtr& enumType = nullptr);

// The name of an enum member with this value, or the number text.
// A value's name, names joined by ", " for a [Flags] enum (or asFlags), else the number.
std::string EnumText(const IType& enumType, int64_t value, bool asFlags = false);

// An array as interpreted code holds it: element type and elements. Primitive elements are
// stored unboxed, packed by their size; others as objects (struct elements as their values).
class ManagedArray final : public runtime::IObject,
                           public std::enable_shared_from_this<ManagedArray>,
                           public ITraversable,
                           public gc::TrackedAs<ManagedArray> {
public:
    ManagedArray(std::string elementTypeName, size_t length);
    // With the element type (interpreted structs get a zeroed value per element).
    ManagedArray(ITypePtr elementType, size_t length);
    // A multi-dimensional array: its lengths and lower bounds per dimension (rank > 1, or 1 for
    // a general array of rank one); elements kept flat, the last index varying fastest.
    ManagedArray(ITypePtr elementType, std::vector<int32_t> lengths,
                 std::vector<int32_t> lowerBounds);
    ~ManagedArray() override;
    ManagedArray(const ManagedArray&) = delete;
    ManagedArray& operator=(const ManagedArray&) = delete;
    const std::string& ElementTypeName() const { return elementTypeName_; }
    const ITypePtr& ElementType() const { return elementType_; }
    ValueKind ElementKind() const { return kind_; }
    size_t Length() const { return length_; }
    // System.IndexOutOfRangeException outside the array.
    runtime::Object Get(size_t index) const;
    void Set(size_t index, runtime::Object value) const;
    std::string ToString() const override { return TypeName(); }
    std::string TypeName() const override { return elementTypeName_ + RankSuffix(Rank()); }

    // Dimensions: a vector has rank 1, length Length() and lower bound 0.
    int Rank() const { return lengths_.empty() ? 1 : static_cast<int>(lengths_.size()); }
    bool IsVector() const { return lengths_.empty(); }
    // System.IndexOutOfRangeException for a dimension outside the rank.
    int32_t GetLength(int dimension) const;
    int32_t GetLowerBound(int dimension) const;
    // The flat index of the element at these indices (one per dimension);
    // System.IndexOutOfRangeException outside the array.
    size_t FlatIndex(const int64_t* indices) const;
    // A copy with the same shape and element type; struct elements copied, references shared.
    std::shared_ptr<ManagedArray> Clone() const;
    // "[]", "[,]", "[,,]"...
    static std::string RankSuffix(int rank);

    // Unboxed access for primitive element kinds (index checked by the caller).
    bool IsPrimitive() const { return elementSize_ != 0; }
    size_t ElementSize() const { return elementSize_; }
    uint8_t* Bytes() const { return bytes_.data(); }
    Slot GetSlot(size_t index) const;
    void SetSlot(size_t index, const Slot& value) const;
    // Object elements (index checked by the caller).
    runtime::Object& ObjectAt(size_t index) const { return objects_[index]; }

    // Object elements.
    void Traverse(const ReferenceVisitor& visit) const override;
    void ClearReferences() override;

private:
    void Init();
    std::string elementTypeName_;
    ITypePtr elementType_;
    ValueKind kind_ = ValueKind::Object;
    size_t length_ = 0;
    size_t elementSize_ = 0;
    std::vector<int32_t> lengths_;      // empty for a vector
    std::vector<int32_t> lowerBounds_;  // per dimension, with lengths_
    mutable std::vector<uint8_t> bytes_;
    mutable std::vector<runtime::Object> objects_;
};

// The host side of an interpreted exception. Its text honours the interpreted type's overrides
// of ToString and Message wherever the library prints it (an inner exception's text included);
// the instance holds this object, so it is reached weakly.
// An exception made with an interpreted inner exception keeps that instance alive (its carrier
// reaches it only weakly), so the inner's overrides still answer.
void KeepInnerObject(runtime::Exception& outer, const runtime::Object& innerObject);

class InterpretedExceptionCarrier final : public runtime::Exception {
public:
    InterpretedExceptionCarrier(std::string typeName, std::string message,
                                runtime::ExceptionPtr inner, std::weak_ptr<const Instance> owner)
        : runtime::Exception(std::move(typeName), std::move(message), std::move(inner)),
          owner_(std::move(owner)) {}
    // What Exception.ToString gives: the C# type name, the message as the type gives it, the
    // inner exception's text and the stack trace. An outer exception's text shows its inner this
    // way too (not through the inner's own ToString override, as C# runtimes print it).
    std::string ToString() const override { return BaseText(); }
    std::string BaseText() const;
    // The Message override's answer, else the host message.
    std::string EffectiveMessage() const;
    std::shared_ptr<const Instance> Owner() const { return owner_.lock(); }

private:
    std::weak_ptr<const Instance> owner_;
};

}  // namespace interp
