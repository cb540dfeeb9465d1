// Custom attributes: the constructor an attribute row names, its fixed arguments, and the lists
// of the types, methods, fields and assembly they are attached to.
#include <bit>

#include "platform/interp/metadata/metadata_internal.h"

namespace interp::metadata::detail {

CustomAttributeInfo Reader::ReadAttribute(uint32_t row) {
    CustomAttributeInfo a;
    CodedRef type = Decode(Coded::CustomAttributeType, Get(kCustomAttribute, row, 1));
    if (type.row == 0) Bad("custom attribute without constructor");
    MethodSig ctor;
    if (type.table == kMethodDef) {
        uint32_t method = type.row - 1;
        auto owner = methodOwner_.find(method);
        if (owner == methodOwner_.end()) Bad("attribute constructor without declaring type");
        a.typeName = typeDefNames_[owner->second];
        Cursor sc = Blob(Get(kMethodDef, method, 4));
        ctor = ReadMethodSig(sc, 0);
    } else {
        const MemberRefInfo& m = MemberRef(type.row - 1);
        a.typeName = m.parent.definitionName;
        ctor = m.methodSignature;
    }
    Cursor blob = Blob(Get(kCustomAttribute, row, 2));
    a.blob.assign(blob.Here(), blob.Here() + blob.Size());
    DecodeAttributeArguments(blob, ctor, a);
    return a;
}

void Reader::DecodeAttributeArguments(Cursor c, const MethodSig& ctor, CustomAttributeInfo& a) {
    // Decoding stops quietly at the first argument type it does not know; a short or
    // malformed blob leaves the arguments undecoded rather than failing the load.
    if (c.Remaining() < 2 || c.U16() != 0x0001) return;
    std::vector<runtime::Object> args;
    for (const ParamInfo& p : ctor.parameters) {
        if (c.Remaining() == 0) return;
        switch (p.type.element) {
            case ElementType::Boolean:
                args.push_back(runtime::Box(c.U8() != 0));
                break;
            case ElementType::Char:
            case ElementType::U2:
                args.push_back(runtime::Box(static_cast<int32_t>(c.U16())));
                break;
            case ElementType::I2:
                args.push_back(runtime::Box(static_cast<int32_t>(static_cast<int16_t>(c.U16()))));
                break;
            case ElementType::I1:
                args.push_back(runtime::Box(static_cast<int32_t>(static_cast<int8_t>(c.U8()))));
                break;
            case ElementType::U1:
                args.push_back(runtime::Box(static_cast<int32_t>(c.U8())));
                break;
            case ElementType::I4:
                args.push_back(runtime::Box(static_cast<int32_t>(c.U32())));
                break;
            case ElementType::U4:
                args.push_back(runtime::Box(static_cast<int64_t>(c.U32())));
                break;
            case ElementType::I8:
                args.push_back(runtime::Box(static_cast<int64_t>(c.U64())));
                break;
            case ElementType::U8:
                args.push_back(runtime::Box(c.U64()));
                break;
            case ElementType::R4:
                args.push_back(runtime::Box(std::bit_cast<float>(c.U32())));
                break;
            case ElementType::R8:
                args.push_back(runtime::Box(std::bit_cast<double>(c.U64())));
                break;
            case ElementType::String: {
                if (*c.Here() == 0xFF) {
                    c.U8();
                    args.push_back(nullptr);
                    break;
                }
                uint32_t len = c.Compressed();
                c.Need(len);
                args.push_back(
                    runtime::Box(std::string(reinterpret_cast<const char*>(c.Here()), len)));
                c.Skip(len);
                break;
            }
            default:
                return;
        }
    }
    a.arguments = std::move(args);
    a.argumentsDecoded = true;
}

const MemberRefInfo& Reader::MemberRef(uint32_t index) {
    if (index >= module_.memberReferences.size()) Bad("member reference out of range");
    return module_.memberReferences[index];
}

std::vector<CustomAttributeInfo>* Reader::AttributesOf(CodedRef parent) {
    switch (parent.table) {
        case kTypeDef:
            return &module_.types[parent.row - 1].attributes;
        case kMethodDef: {
            auto it = methodIndex_.find(parent.row - 1);
            if (it == methodIndex_.end()) return nullptr;
            return &module_.types[it->second.first].methods[it->second.second].attributes;
        }
        case kField: {
            auto it = fieldIndex_.find(parent.row - 1);
            if (it == fieldIndex_.end()) return nullptr;
            return &module_.types[it->second.first].fields[it->second.second].attributes;
        }
        case kAssembly:
            return &module_.assemblyAttributes;
        default:
            return nullptr;
    }
}

void Reader::BuildAttributes() {
    for (uint32_t i = 0; i < Rows(kCustomAttribute); ++i) {
        CodedRef parent = Decode(Coded::HasCustomAttribute, Get(kCustomAttribute, i, 0));
        if (parent.row == 0) continue;
        if (std::vector<CustomAttributeInfo>* target = AttributesOf(parent)) {
            target->push_back(ReadAttribute(i));
        }
    }
}

}  // namespace interp::metadata::detail
