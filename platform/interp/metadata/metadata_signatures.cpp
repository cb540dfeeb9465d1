// Signatures: element types, type references and TypeSpecs, method, field and local signatures,
// and the naming of generic parameters inside them.
#include <string>

#include "platform/interp/metadata/metadata_internal.h"

namespace interp::metadata::detail {

namespace {

constexpr int kMaxSignatureDepth = 64;
// Longer type names only come from images built to exhaust memory (generic arguments that nest
// TypeSpec entries within TypeSpec entries).
constexpr size_t kMaxTypeNameLength = 4096;

const char* PrimitiveName(ElementType e) {
    switch (e) {
        case ElementType::Void:
            return "System.Void";
        case ElementType::Boolean:
            return "System.Boolean";
        case ElementType::Char:
            return "System.Char";
        case ElementType::I1:
            return "System.SByte";
        case ElementType::U1:
            return "System.Byte";
        case ElementType::I2:
            return "System.Int16";
        case ElementType::U2:
            return "System.UInt16";
        case ElementType::I4:
            return "System.Int32";
        case ElementType::U4:
            return "System.UInt32";
        case ElementType::I8:
            return "System.Int64";
        case ElementType::U8:
            return "System.UInt64";
        case ElementType::R4:
            return "System.Single";
        case ElementType::R8:
            return "System.Double";
        case ElementType::String:
            return "System.String";
        case ElementType::TypedByRef:
            return "System.TypedReference";
        case ElementType::I:
            return "System.IntPtr";
        case ElementType::U:
            return "System.UIntPtr";
        case ElementType::Object:
            return "System.Object";
        default:
            return nullptr;
    }
}

bool IsPrimitiveValue(ElementType e) {
    switch (e) {
        case ElementType::Boolean:
        case ElementType::Char:
        case ElementType::I1:
        case ElementType::U1:
        case ElementType::I2:
        case ElementType::U2:
        case ElementType::I4:
        case ElementType::U4:
        case ElementType::I8:
        case ElementType::U8:
        case ElementType::R4:
        case ElementType::R8:
        case ElementType::I:
        case ElementType::U:
        case ElementType::TypedByRef:
            return true;
        default:
            return false;
    }
}

}  // namespace

void Reader::SkipCustomMods(Cursor& c) {
    while (c.Remaining() > 0) {
        uint8_t b = *c.Here();
        if (b != 0x1f && b != 0x20) return;
        c.U8();
        c.Compressed();
    }
}

SigType Reader::TypeDefOrRefEncoded(uint32_t coded, int depth) {
    uint32_t tag = coded & 3;
    uint32_t row = coded >> 2;
    if (row == 0) Bad("null type in a signature");
    switch (tag) {
        case 0:
            if (row > Rows(kTypeDef)) Bad("type definition out of range");
            return TypeDefSig(row - 1);
        case 1:
            if (row > Rows(kTypeRef)) Bad("type reference out of range");
            return TypeRefSig(row - 1, depth + 1);
        case 2:
            if (row > Rows(kTypeSpec)) Bad("TypeSpec row out of range");
            return TypeSpecSig(row - 1, depth + 1);
        default:
            Bad("bad type-def-or-ref tag");
    }
}

SigType Reader::TypeDefOrRefSig(CodedRef r) {
    uint32_t tag = r.table == kTypeDef ? 0 : r.table == kTypeRef ? 1 : 2;
    return TypeDefOrRefEncoded((r.row << 2) | tag, 0);
}

SigType Reader::TypeDefSig(uint32_t index) const {
    SigType t;
    t.element = ElementType::Class;
    t.fullName = typeDefNames_.at(index);
    t.definitionName = t.fullName;
    t.typeDefIndex = static_cast<int32_t>(index);
    return t;
}

SigType Reader::TypeRefSig(uint32_t index, int depth) {
    if (depth > kMaxSignatureDepth) Bad("type references nest too deep");
    if (auto it = typeRefCache_.find(index); it != typeRefCache_.end()) return it->second;
    uint32_t scope = Get(kTypeRef, index, 0);
    std::string name = String(Get(kTypeRef, index, 1));
    std::string ns = String(Get(kTypeRef, index, 2));
    CodedRef r = Decode(Coded::ResolutionScope, scope);
    SigType t;
    t.element = ElementType::Class;
    if (r.table == kTypeRef && r.row != 0) {
        if (r.row - 1 == index) Bad("type reference encloses itself");
        SigType outer = TypeRefSig(r.row - 1, depth + 1);
        t.fullName = outer.fullName + "/" + name;
    } else {
        t.fullName = ns.empty() ? name : ns + "." + name;
    }
    t.definitionName = t.fullName;
    // A reference to a type of this module (rare, but legal) resolves to the definition.
    if (auto d = defByName_.find(t.fullName); d != defByName_.end()) {
        t.typeDefIndex = static_cast<int32_t>(d->second);
    }
    typeRefCache_[index] = t;
    return t;
}

SigType Reader::TypeSpecSig(uint32_t index, int depth) {
    if (depth > kMaxSignatureDepth) Bad("TypeSpec signatures nest too deep");
    if (auto it = typeSpecCache_.find(index); it != typeSpecCache_.end()) return it->second;
    Cursor c = Blob(Get(kTypeSpec, index, 0));
    SigType t = ReadType(c, depth + 1);
    typeSpecCache_[index] = t;
    return t;
}

SigType Reader::ReadType(Cursor& c, int depth) {
    if (depth > kMaxSignatureDepth) Bad("signature nests too deep");
    SkipCustomMods(c);
    auto e = static_cast<ElementType>(c.U8());
    SigType t;
    t.element = e;
    if (const char* prim = PrimitiveName(e)) {
        t.fullName = prim;
        t.definitionName = prim;
        t.isValueType = IsPrimitiveValue(e);
        return t;
    }
    switch (e) {
        case ElementType::ValueType:
        case ElementType::Class: {
            SigType r = TypeDefOrRefEncoded(c.Compressed(), depth);
            r.element = e;
            r.isValueType = e == ElementType::ValueType;
            return r;
        }
        case ElementType::Ptr:
        case ElementType::ByRef: {
            SigType inner = ReadType(c, depth + 1);
            t.fullName = inner.fullName + (e == ElementType::Ptr ? "*" : "&");
            t.definitionName = inner.fullName;
            t.genericArguments.push_back(std::move(inner));
            return t;
        }
        case ElementType::SzArray: {
            SigType inner = ReadType(c, depth + 1);
            if (inner.fullName.size() > kMaxTypeNameLength) Bad("type name too long");
            t.fullName = inner.fullName + "[]";
            t.definitionName = t.fullName;
            t.arrayRank = 1;
            t.genericArguments.push_back(std::move(inner));
            return t;
        }
        case ElementType::Array:
            return ReadArrayType(c, depth);
        case ElementType::GenericInst:
            return ReadGenericInstance(c, depth);
        case ElementType::Var:
        case ElementType::MVar: {
            t.genericParameterNumber = c.Compressed();
            t.fullName =
                (e == ElementType::Var ? "!" : "!!") + std::to_string(t.genericParameterNumber);
            t.definitionName = t.fullName;
            return t;
        }
        case ElementType::FnPtr: {
            MethodSig sig = ReadMethodSig(c, depth + 1);
            (void)sig;
            t.fullName = "System.IntPtr";
            t.definitionName = t.fullName;
            return t;
        }
        default:
            Bad("unknown element type in a signature");
    }
}

// After the Array element type: the element type and the shape (only the rank is kept).
SigType Reader::ReadArrayType(Cursor& c, int depth) {
    SigType t;
    t.element = ElementType::Array;
    SigType inner = ReadType(c, depth + 1);
    uint32_t rank = c.Compressed();
    uint32_t sizes = c.Compressed();
    if (sizes > c.Remaining()) Bad("bad array shape");
    for (uint32_t i = 0; i < sizes; ++i) c.Compressed();
    uint32_t bounds = c.Compressed();
    if (bounds > c.Remaining()) Bad("bad array shape");
    for (uint32_t i = 0; i < bounds; ++i) c.Compressed();
    if (rank == 0 || rank > 32) Bad("bad array rank");
    t.fullName = inner.fullName + "[" + std::string(rank - 1, ',') + "]";
    t.definitionName = t.fullName;
    t.arrayRank = rank;
    t.genericArguments.push_back(std::move(inner));
    return t;
}

// After the GenericInst element type: the definition and its arguments.
SigType Reader::ReadGenericInstance(Cursor& c, int depth) {
    SigType t;
    t.element = ElementType::GenericInst;
    uint8_t kind = c.U8();
    if (kind != 0x11 && kind != 0x12) Bad("bad generic instance");
    SigType def = TypeDefOrRefEncoded(c.Compressed(), depth);
    uint32_t count = c.Compressed();
    if (count == 0 || count > c.Remaining()) Bad("bad generic argument count");
    t.definitionName = def.fullName;
    t.typeDefIndex = def.typeDefIndex;
    t.isValueType = kind == 0x11;
    t.fullName = def.fullName + "<";
    for (uint32_t i = 0; i < count; ++i) {
        SigType a = ReadType(c, depth + 1);
        if (i) t.fullName += ",";
        t.fullName += a.fullName;
        if (t.fullName.size() > kMaxTypeNameLength) Bad("type name too long");
        t.genericArguments.push_back(std::move(a));
    }
    t.fullName += ">";
    return t;
}

MethodSig Reader::ReadMethodSig(Cursor& c, int depth) {
    if (depth > kMaxSignatureDepth) Bad("signature nests too deep");
    MethodSig s;
    uint8_t head = c.U8();
    if ((head & 0x0f) > 0x05) Bad("not a method signature");
    s.hasThis = head & 0x20;
    s.explicitThis = head & 0x40;
    s.callingConvention = head & 0x0f;
    if (head & 0x10) s.genericParameterCount = c.Compressed();
    uint32_t count = c.Compressed();
    if (count > c.Remaining()) Bad("bad parameter count");
    s.returnType = ReadRetOrParam(c, depth, &s.returnByRef);
    s.parameters.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (c.Remaining() > 0 && *c.Here() == 0x41) c.U8();  // sentinel of a vararg call
        ParamInfo p;
        p.type = ReadRetOrParam(c, depth, &p.byRef);
        s.parameters.push_back(std::move(p));
    }
    return s;
}

SigType Reader::ReadRetOrParam(Cursor& c, int depth, bool* byRef) {
    SkipCustomMods(c);
    if (c.Remaining() > 0 && *c.Here() == static_cast<uint8_t>(ElementType::ByRef)) {
        c.U8();
        if (byRef) *byRef = true;
        SigType inner = ReadType(c, depth + 1);
        return inner;
    }
    if (c.Remaining() > 0 && *c.Here() == static_cast<uint8_t>(ElementType::TypedByRef)) {
        return ReadType(c, depth + 1);
    }
    return ReadType(c, depth + 1);
}

SigType Reader::ReadFieldSig(uint32_t blob) {
    Cursor c = Blob(blob);
    if (c.U8() != 0x06) Bad("not a field signature");
    return ReadType(c, 0);
}

std::vector<LocalVar> Reader::ReadLocals(Cursor& c) {
    c.U8();  // 0x07
    uint32_t count = c.Compressed();
    if (count > c.Remaining()) Bad("bad local variable count");
    std::vector<LocalVar> locals(count);
    for (LocalVar& local : locals) {
        for (;;) {
            SkipCustomMods(c);
            if (c.Remaining() > 0 && *c.Here() == 0x45) {  // pinned
                c.U8();
                local.pinned = true;
                continue;
            }
            break;
        }
        if (c.Remaining() > 0 && *c.Here() == static_cast<uint8_t>(ElementType::ByRef)) {
            c.U8();
            local.byRef = true;
        }
        local.type = ReadType(c, 0);
    }
    return locals;
}

void Reader::NameGenericParameters(SigType& t, const std::vector<std::string>& typeParams,
                                   const std::vector<std::string>& methodParams, int depth) {
    if (depth > kMaxSignatureDepth) return;
    bool changed = false;
    if (t.element == ElementType::Var && t.genericParameterNumber < typeParams.size() &&
        typeParams[t.genericParameterNumber].size() <= 256) {
        t.fullName = typeParams[t.genericParameterNumber];
        t.definitionName = t.fullName;
        return;
    }
    if (t.element == ElementType::MVar && t.genericParameterNumber < methodParams.size() &&
        methodParams[t.genericParameterNumber].size() <= 256) {
        t.fullName = methodParams[t.genericParameterNumber];
        t.definitionName = t.fullName;
        return;
    }
    for (auto& a : t.genericArguments) {
        std::string before = a.fullName;
        NameGenericParameters(a, typeParams, methodParams, depth + 1);
        changed = changed || before != a.fullName;
    }
    if (!changed) return;
    switch (t.element) {
        case ElementType::GenericInst: {
            std::string s = t.definitionName + "<";
            for (size_t i = 0; i < t.genericArguments.size(); ++i) {
                if (i) s += ",";
                s += t.genericArguments[i].fullName;
            }
            t.fullName = s + ">";
            break;
        }
        case ElementType::SzArray:
            t.fullName = t.genericArguments[0].fullName + "[]";
            break;
        case ElementType::Array:
            t.fullName = t.genericArguments[0].fullName + "[" +
                         std::string(t.arrayRank > 1 ? t.arrayRank - 1 : 0, ',') + "]";
            break;
        case ElementType::Ptr:
            t.fullName = t.genericArguments[0].fullName + "*";
            break;
        case ElementType::ByRef:
            t.fullName = t.genericArguments[0].fullName + "&";
            break;
        default:
            break;
    }
}

}  // namespace interp::metadata::detail
