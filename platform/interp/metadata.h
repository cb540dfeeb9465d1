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
    std::vector<CustomAttributeInfo> attributes;
};

struct FieldInfo {
    uint32_t token = 0;
    std::string name;
    uint16_t flags = 0;
    SigType type;
    std::vector<CustomAttributeInfo> attributes;
};

struct PropertyInfo {
    std::string name;
    uint16_t flags = 0;
    SigType type;
    int32_t getter = -1;  // index into the declaring type's methods
    int32_t setter = -1;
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
    std::vector<std::string> genericParameters;
    std::vector<CustomAttributeInfo> attributes;
};

struct MemberRefInfo {
    SigType parent;
    std::string name;
    bool isField = false;
    MethodSig methodSignature;  // when !isField
    SigType fieldType;          // when isField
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
    std::vector<uint8_t> userStrings;  // the #US heap
    std::vector<uint8_t> image;        // the whole image, for method bodies

    // The #US string at a heap offset (UTF-8); System.BadImageFormatException when out of range.
    std::string UserString(uint32_t offset) const;
    // The CIL code bytes of a method body at an RVA (tiny or fat header); empty for RVA 0.
    std::vector<uint8_t> MethodBody(uint32_t rva) const;
};

// Reads an image. Throws runtime::ManagedError (System.BadImageFormatException) with a message
// naming what is wrong.
ModuleInfo ReadModule(std::vector<uint8_t> image);

// Reads the metadata root of a stand-alone metadata blob (a portable symbol file) and answers the
// names of its streams. Throws System.BadImageFormatException when it is not one.
std::vector<std::string> ReadMetadataStreamNames(const std::vector<uint8_t>& blob);

}  // namespace interp::metadata
