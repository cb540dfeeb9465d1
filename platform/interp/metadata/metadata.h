// The reader of ECMA-335 images: PE/COFF and CLI headers, the metadata root, the #~ (or #-),
// #Strings, #US, #GUID and #Blob streams, and the tables the interpreter builds its types from.
// The result is a plain description with names resolved; the domain turns it into types.
// Every read is bounds-checked: an image that is not valid fails with
// System.BadImageFormatException (runtime::ManagedError), never with a crash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/object.h"

namespace interp::metadata {

// Element types of signatures (the ones the interpreter tells apart).
enum class ElementType : uint8_t {
    End = 0x00,
    Void = 0x01,
    Boolean = 0x02,
    Char = 0x03,
    I1 = 0x04,
    U1 = 0x05,
    I2 = 0x06,
    U2 = 0x07,
    I4 = 0x08,
    U4 = 0x09,
    I8 = 0x0a,
    U8 = 0x0b,
    R4 = 0x0c,
    R8 = 0x0d,
    String = 0x0e,
    Ptr = 0x0f,
    ByRef = 0x10,
    ValueType = 0x11,
    Class = 0x12,
    Var = 0x13,
    Array = 0x14,
    GenericInst = 0x15,
    TypedByRef = 0x16,
    I = 0x18,
    U = 0x19,
    FnPtr = 0x1b,
    Object = 0x1c,
    SzArray = 0x1d,
    MVar = 0x1e,
};

// A type as a signature or a type reference names it.
struct SigType {
    ElementType element = ElementType::Object;
    // Full name: "System.Int32", "NS.Outer/Inner",
    // "System.Collections.Generic.List`1<System.Int32>", "System.Int32[]", "T" for a generic
    // parameter (its name when known, else "!0" / "!!0").
    std::string fullName;
    // The definition's name for a generic instance ("System.Collections.Generic.List`1"), the
    // element's for arrays and by-refs; else the same as fullName.
    std::string definitionName;
    std::vector<SigType> genericArguments;
    // Index (0-based) of the TypeDef row in this module, when the type is defined here.
    int32_t typeDefIndex = -1;
    // Generic parameter number for Var / MVar.
    uint32_t genericParameterNumber = 0;
    // SzArray and Array: the rank (1 for a vector).
    uint32_t arrayRank = 0;
    bool isValueType = false;
};

struct CustomAttributeInfo {
    std::string typeName;  // full name of the attribute type
    // Fixed arguments decoded when the constructor takes primitives and strings only; empty
    // otherwise (raw blob kept).
    std::vector<runtime::Object> arguments;
    bool argumentsDecoded = false;
    std::vector<uint8_t> blob;
};

struct ParamInfo {
    std::string name;
    SigType type;
    uint16_t flags = 0;
    bool byRef = false;
};

struct MethodSig {
    bool hasThis = false;
    bool explicitThis = false;
    uint8_t callingConvention = 0;
    uint32_t genericParameterCount = 0;
    SigType returnType;
    bool returnByRef = false;  // returns a reference to returnType
    std::vector<ParamInfo> parameters;
};

struct MethodInfo {
    uint32_t token = 0;
    std::string name;
    uint16_t flags = 0;
    uint16_t implFlags = 0;
    uint32_t rva = 0;
    MethodSig signature;
    std::vector<std::string> genericParameters;
    // Per generic parameter (in number order), the types it is constrained to.
    std::vector<std::vector<SigType>> genericParameterConstraints;
    std::vector<CustomAttributeInfo> attributes;
};

// A compile-time value of a field, parameter or property: the raw little-endian bytes of the
// element type (UTF-16 code units for strings, four zero bytes for a null reference).
struct ConstantInfo {
    uint32_t parent = 0;  // Field, Param or Property token
    ElementType type = ElementType::End;
    std::vector<uint8_t> value;
};

struct FieldInfo {
    uint32_t token = 0;
    std::string name;
    uint16_t flags = 0;
    SigType type;
    uint32_t rva = 0;  // of the initial data, for fields mapped into the image
    std::optional<ConstantInfo> constant;
    std::vector<CustomAttributeInfo> attributes;
};

struct PropertyInfo {
    std::string name;
    uint16_t flags = 0;
    SigType type;
    int32_t getter = -1;  // index into the declaring type's methods
    int32_t setter = -1;
};

struct EventInfo {
    std::string name;
    uint16_t flags = 0;
    SigType type;        // the delegate type
    int32_t adder = -1;  // indices into the declaring type's methods
    int32_t remover = -1;
    int32_t raiser = -1;
};

struct TypeInfo {
    uint32_t token = 0;
    uint32_t flags = 0;
    std::string name;
    std::string ns;
    std::string fullName;        // "NS.Outer/Inner"
    int32_t enclosingType = -1;  // index of the enclosing TypeDef, -1 for top-level types
    std::optional<SigType> extends;
    std::vector<SigType> interfaces;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<PropertyInfo> properties;
    std::vector<EventInfo> events;
    std::vector<std::string> genericParameters;
    std::vector<std::vector<SigType>> genericParameterConstraints;  // per generic parameter
    std::vector<CustomAttributeInfo> attributes;
    // Explicit layout, when the type has a layout row.
    bool hasLayout = false;
    uint16_t packingSize = 0;
    uint32_t classSize = 0;
};

struct MemberRefInfo {
    SigType parent;
    std::string name;
    bool isField = false;
    MethodSig methodSignature;  // when !isField
    SigType fieldType;          // when isField
};

struct MethodSpecInfo {
    uint32_t method = 0;  // MethodDef or MemberRef token of the generic method
    std::vector<SigType> instantiation;
};

struct MethodImplInfo {
    uint32_t classToken = 0;   // TypeDef token of the implementing type
    uint32_t body = 0;         // MethodDef or MemberRef token of the implementation
    uint32_t declaration = 0;  // MethodDef or MemberRef token of the implemented method
};

// A local variable as the body's local signature declares it. Generic parameters stay Var / MVar
// with their number: the signature does not know whose parameters they are.
struct LocalVar {
    SigType type;  // the referenced type when byRef
    bool byRef = false;
    bool pinned = false;
};

struct ExceptionClause {
    enum Kind : uint32_t { Catch = 0, Filter = 1, Finally = 2, Fault = 4 };
    uint32_t kind = Catch;
    uint32_t tryOffset = 0, tryLength = 0, handlerOffset = 0, handlerLength = 0;
    uint32_t classToken = 0;    // Catch: TypeDef, TypeRef or TypeSpec token of the caught type
    uint32_t filterOffset = 0;  // Filter: start of the filter block
};

struct MethodBodyInfo {
    uint32_t maxStack = 8;  // a tiny header implies 8
    bool initLocals = false;
    uint32_t localVarSigToken = 0;  // a StandAloneSig token, or 0
    std::vector<LocalVar> locals;
    std::vector<uint8_t> code;
    std::vector<ExceptionClause> clauses;  // in the order the body lists them
};

// Flags of the tables, as the image stores them.
namespace flags {
constexpr uint32_t kTypeVisibilityMask = 0x7;
constexpr uint32_t kTypeInterface = 0x20;
constexpr uint32_t kTypeAbstract = 0x80;
constexpr uint32_t kTypeSealed = 0x100;
constexpr uint16_t kFieldStatic = 0x10;
constexpr uint16_t kFieldLiteral = 0x40;
constexpr uint16_t kFieldAccessMask = 0x7;
constexpr uint16_t kFieldPublic = 0x6;
constexpr uint16_t kMethodStatic = 0x10;
constexpr uint16_t kMethodVirtual = 0x40;
constexpr uint16_t kMethodAbstract = 0x400;
constexpr uint16_t kMethodSpecialName = 0x800;
constexpr uint16_t kMethodAccessMask = 0x7;
constexpr uint16_t kMethodPublic = 0x6;
}  // namespace flags

struct ModuleInfo {
    std::string runtimeVersion;  // from the metadata root ("v4.0.30319")
    std::string moduleName;
    std::array<uint8_t, 16> mvid{};
    std::string assemblyName;
    std::array<uint16_t, 4> assemblyVersion{};
    std::vector<std::string> assemblyReferences;
    uint32_t entryPointToken = 0;
    std::vector<TypeInfo> types;  // TypeDef rows in order; row 0 is "<Module>"
    std::vector<SigType> typeReferences;
    std::vector<MemberRefInfo> memberReferences;
    std::vector<CustomAttributeInfo> assemblyAttributes;
    std::vector<SigType> typeSpecs;           // TypeSpec rows in order (row r is typeSpecs[r - 1])
    std::vector<MethodSpecInfo> methodSpecs;  // MethodSpec rows in order
    std::vector<MethodImplInfo> methodImpls;
    std::vector<ConstantInfo> constants;  // every Constant row, whatever its parent
    // Per StandAloneSig row: the locals of a local signature (else empty), the signature of a
    // method signature (the target of an indirect call; else none), and the signature's kind
    // byte (0x07 locals, 0x06 field, else a calling convention).
    std::vector<std::vector<LocalVar>> standAloneLocals;
    std::vector<std::optional<MethodSig>> standAloneMethodSigs;
    std::vector<uint8_t> standAloneKinds;
    // MethodDef row - 1 -> (index in types, index in that type's methods); Field rows likewise.
    // (-1, -1) for a row no type lists.
    std::vector<std::pair<int32_t, int32_t>> methodDefOwners;
    std::vector<std::pair<int32_t, int32_t>> fieldOwners;
    std::vector<uint8_t> userStrings;  // the #US heap
    std::vector<uint8_t> image;        // the whole image, for method bodies

    // The #US string at a heap offset (UTF-8); System.BadImageFormatException when out of range.
    std::string UserString(uint32_t offset) const;
    // The same string as its UTF-16 code units, exactly as stored (lone surrogates kept).
    std::u16string UserString16(uint32_t offset) const;
    // The CIL code bytes of a method body at an RVA (tiny or fat header); empty for RVA 0.
    std::vector<uint8_t> MethodBody(uint32_t rva) const;
    // The whole method body at an RVA: header, code, exception clauses and decoded locals. An
    // empty body for RVA 0; System.BadImageFormatException naming the fault for anything that
    // does not fit the image or the tables.
    MethodBodyInfo ReadMethodBody(uint32_t rva) const;
    // `size` bytes of a field's initial data at an RVA; System.BadImageFormatException when they
    // are not all inside one section's data in the file.
    std::vector<uint8_t> FieldData(uint32_t rva, size_t size) const;
};

// Reads an image. Throws runtime::ManagedError (System.BadImageFormatException) with a message
// naming what is wrong.
ModuleInfo ReadModule(std::vector<uint8_t> image);

// Reads the metadata root of a stand-alone metadata blob (a portable symbol file) and answers the
// names of its streams. Throws System.BadImageFormatException when it is not one.
std::vector<std::string> ReadMetadataStreamNames(const std::vector<uint8_t>& blob);

}  // namespace interp::metadata
