// The description of the module: assembly rows, type names and nesting, generic parameters,
// members, member references and the tables that hang off them.
#include <algorithm>

#include "platform/interp/metadata/metadata_internal.h"

namespace interp::metadata::detail {

void Reader::Build() {
    BuildAssembly();
    BuildTypeNames();
    GenericNames methodGenerics = BuildGenericParameters();
    MapMethodOwners();
    // Member references before members: their signatures name types, which may be nested
    // references.
    BuildMemberReferences();
    for (uint32_t i = 0; i < Rows(kTypeRef); ++i) {
        module_.typeReferences.push_back(TypeRefSig(i, 0));
    }
    for (uint32_t i = 0; i < Rows(kTypeDef); ++i) BuildTypeMembers(i, methodGenerics);
    BuildInterfaces();
    BuildPropertiesAndEvents();
    BuildAttributes();
    BuildOwners();
    BuildSignatureTables();
    BuildImplementationTables();
    BuildConstants();
    BuildLayouts();
    BuildConstraints();
}

void Reader::BuildAssembly() {
    module_.moduleName = String(Get(kModule, 0, 1));
    module_.mvid = Guid(Get(kModule, 0, 2));
    if (Rows(kAssembly) > 0) {
        for (size_t i = 0; i < 4; ++i) {
            module_.assemblyVersion[i] = static_cast<uint16_t>(Get(kAssembly, 0, 1 + i));
        }
        module_.assemblyName = String(Get(kAssembly, 0, 7));
    }
    for (uint32_t i = 0; i < Rows(kAssemblyRef); ++i) {
        module_.assemblyReferences.push_back(String(Get(kAssemblyRef, i, 6)));
    }
}

std::vector<int32_t> Reader::EnclosingTypes() const {
    const uint32_t typeCount = Rows(kTypeDef);
    std::vector<int32_t> enclosing(typeCount, -1);
    for (uint32_t i = 0; i < Rows(kNestedClass); ++i) {
        uint32_t nested = Get(kNestedClass, i, 0);
        uint32_t outer = Get(kNestedClass, i, 1);
        if (nested == 0 || nested > typeCount || outer == 0 || outer > typeCount) {
            Bad("nested class row out of range");
        }
        enclosing[nested - 1] = static_cast<int32_t>(outer - 1);
    }
    return enclosing;
}

void Reader::BuildTypeNames() {
    const uint32_t typeCount = Rows(kTypeDef);
    module_.types.resize(typeCount);
    // Names first: nesting needs every name before full names can be formed.
    std::vector<int32_t> enclosing = EnclosingTypes();
    for (uint32_t i = 0; i < typeCount; ++i) {
        TypeInfo& t = module_.types[i];
        t.token = 0x02000000 | (i + 1);
        t.flags = Get(kTypeDef, i, 0);
        t.name = String(Get(kTypeDef, i, 1));
        t.ns = String(Get(kTypeDef, i, 2));
        t.enclosingType = enclosing[i];
    }
    typeDefNames_.resize(typeCount);
    for (uint32_t i = 0; i < typeCount; ++i) {
        std::string full;
        int32_t cur = static_cast<int32_t>(i);
        for (uint32_t guard = 0;; ++guard) {
            if (guard > typeCount || guard > 64) Bad("nested classes form a cycle");
            const TypeInfo& ct = module_.types[static_cast<size_t>(cur)];
            std::string part =
                ct.enclosingType < 0 && !ct.ns.empty() ? ct.ns + "." + ct.name : ct.name;
            full = full.empty() ? part : part + "/" + full;
            if (ct.enclosingType < 0) break;
            cur = ct.enclosingType;
        }
        typeDefNames_[i] = full;
        module_.types[i].fullName = full;
        defByName_.emplace(full, i);
    }
}

namespace {

using NumberedNames = std::map<uint32_t, std::vector<std::pair<uint16_t, std::string>>>;

// Per owner row, the parameter names in number order.
std::map<uint32_t, std::vector<std::string>> Ordered(NumberedNames owners) {
    std::map<uint32_t, std::vector<std::string>> out;
    for (auto& [row, v] : owners) {
        std::sort(v.begin(), v.end());
        std::vector<std::string>& names = out[row];
        for (auto& [n, s] : v) names.push_back(std::move(s));
    }
    return out;
}

}  // namespace

Reader::GenericNames Reader::BuildGenericParameters() {
    NumberedNames typeGenerics;
    NumberedNames methodGenerics;
    for (uint32_t i = 0; i < Rows(kGenericParam); ++i) {
        uint16_t number = static_cast<uint16_t>(Get(kGenericParam, i, 0));
        CodedRef owner = Decode(Coded::TypeOrMethodDef, Get(kGenericParam, i, 2));
        if (owner.row == 0) Bad("generic parameter without owner");
        std::string name = String(Get(kGenericParam, i, 3));
        auto& list =
            owner.table == kTypeDef ? typeGenerics[owner.row - 1] : methodGenerics[owner.row - 1];
        list.emplace_back(number, std::move(name));
        genericParamOwners_.push_back({owner, number});
    }
    for (auto& [row, names] : Ordered(std::move(typeGenerics))) {
        module_.types[row].genericParameters = std::move(names);
    }
    return Ordered(std::move(methodGenerics));
}

void Reader::MapMethodOwners() {
    for (uint32_t i = 0; i < Rows(kTypeDef); ++i) {
        auto [mFirst, mLast] = ListRange(kTypeDef, i, 5, kMethodDef);
        for (uint32_t m = mFirst; m < mLast; ++m) {
            methodOwner_[Indirect(kMethodPtr, kMethodDef, m)] = i;
        }
    }
}

SigType Reader::MemberRefParent(CodedRef parent) {
    SigType t;
    if (parent.row == 0) return t;
    switch (parent.table) {
        case kTypeDef:
            return TypeDefSig(parent.row - 1);
        case kTypeRef:
            return TypeRefSig(parent.row - 1, 0);
        case kTypeSpec:
            return TypeSpecSig(parent.row - 1, 0);
        case kModuleRef:
            t.fullName = "<Module>";
            t.definitionName = t.fullName;
            return t;
        default: {
            auto owner = methodOwner_.find(parent.row - 1);
            if (owner != methodOwner_.end()) return TypeDefSig(owner->second);
            return t;
        }
    }
}

void Reader::BuildMemberReferences() {
    for (uint32_t i = 0; i < Rows(kMemberRef); ++i) {
        MemberRefInfo m;
        CodedRef parent = Decode(Coded::MemberRefParent, Get(kMemberRef, i, 0));
        m.name = String(Get(kMemberRef, i, 1));
        m.parent = MemberRefParent(parent);
        Cursor sc = Blob(Get(kMemberRef, i, 2));
        if (sc.Remaining() > 0 && *sc.Here() == 0x06) {
            sc.U8();
            m.isField = true;
            m.fieldType = ReadType(sc, 0);
        } else {
            m.methodSignature = ReadMethodSig(sc, 0);
        }
        module_.memberReferences.push_back(std::move(m));
    }
}

void Reader::BuildTypeMembers(uint32_t type, const GenericNames& methodGenerics) {
    TypeInfo& t = module_.types[type];
    CodedRef ext = Decode(Coded::TypeDefOrRef, Get(kTypeDef, type, 3));
    if (ext.row != 0) {
        t.extends = TypeDefOrRefSig(ext);
        NameGenericParameters(*t.extends, t.genericParameters, {});
    }
    BuildFields(type);
    BuildMethods(type, methodGenerics);
}

void Reader::BuildFields(uint32_t type) {
    TypeInfo& t = module_.types[type];
    auto [fFirst, fLast] = ListRange(kTypeDef, type, 4, kField);
    for (uint32_t f = fFirst; f < fLast; ++f) {
        uint32_t row = Indirect(kFieldPtr, kField, f);
        FieldInfo fi;
        fi.token = 0x04000000 | (row + 1);
        fi.flags = static_cast<uint16_t>(Get(kField, row, 0));
        fi.name = String(Get(kField, row, 1));
        fi.type = ReadFieldSig(Get(kField, row, 2));
        NameGenericParameters(fi.type, t.genericParameters, {});
        fieldIndex_[row] = {type, static_cast<uint32_t>(t.fields.size())};
        t.fields.push_back(std::move(fi));
    }
}

void Reader::BuildMethods(uint32_t type, const GenericNames& methodGenerics) {
    TypeInfo& t = module_.types[type];
    auto [mFirst, mLast] = ListRange(kTypeDef, type, 5, kMethodDef);
    for (uint32_t m = mFirst; m < mLast; ++m) {
        uint32_t row = Indirect(kMethodPtr, kMethodDef, m);
        MethodInfo mi;
        mi.token = 0x06000000 | (row + 1);
        mi.rva = Get(kMethodDef, row, 0);
        mi.implFlags = static_cast<uint16_t>(Get(kMethodDef, row, 1));
        mi.flags = static_cast<uint16_t>(Get(kMethodDef, row, 2));
        mi.name = String(Get(kMethodDef, row, 3));
        Cursor sc = Blob(Get(kMethodDef, row, 4));
        mi.signature = ReadMethodSig(sc, 0);
        if (auto g = methodGenerics.find(row); g != methodGenerics.end()) {
            mi.genericParameters = g->second;
        }
        NameGenericParameters(mi.signature.returnType, t.genericParameters, mi.genericParameters);
        for (auto& p : mi.signature.parameters) {
            NameGenericParameters(p.type, t.genericParameters, mi.genericParameters);
        }
        BuildParameters(type, row, mi);
        methodIndex_[row] = {type, static_cast<uint32_t>(t.methods.size())};
        t.methods.push_back(std::move(mi));
    }
}

void Reader::BuildParameters(uint32_t type, uint32_t methodRow, MethodInfo& method) {
    const auto methodIndex = static_cast<uint32_t>(module_.types[type].methods.size());
    // Parameter rows: sequence 0 is the return value, 1..n the parameters.
    auto [pFirst, pLast] = ListRange(kMethodDef, methodRow, 5, kParam);
    for (uint32_t p = pFirst; p < pLast; ++p) {
        uint32_t prow = Indirect(kParamPtr, kParam, p);
        uint16_t pflags = static_cast<uint16_t>(Get(kParam, prow, 0));
        uint16_t seq = static_cast<uint16_t>(Get(kParam, prow, 1));
        if (seq >= 1 && seq <= method.signature.parameters.size()) {
            auto& pi = method.signature.parameters[seq - 1];
            pi.name = String(Get(kParam, prow, 2));
            pi.flags = pflags;
            paramIndex_[prow] = {type, methodIndex, static_cast<uint32_t>(seq - 1)};
        }
    }
}

void Reader::BuildInterfaces() {
    for (uint32_t i = 0; i < Rows(kInterfaceImpl); ++i) {
        uint32_t cls = Get(kInterfaceImpl, i, 0);
        if (cls == 0 || cls > Rows(kTypeDef)) Bad("interface implementation out of range");
        CodedRef itf = Decode(Coded::TypeDefOrRef, Get(kInterfaceImpl, i, 1));
        if (itf.row == 0) Bad("interface implementation without interface");
        SigType s = TypeDefOrRefSig(itf);
        NameGenericParameters(s, module_.types[cls - 1].genericParameters, {});
        module_.types[cls - 1].interfaces.push_back(std::move(s));
    }
}

void Reader::BuildOwners() {
    module_.methodDefOwners.assign(Rows(kMethodDef), {-1, -1});
    for (const auto& [row, owner] : methodIndex_) {
        module_.methodDefOwners[row] = {static_cast<int32_t>(owner.first),
                                        static_cast<int32_t>(owner.second)};
    }
    module_.fieldOwners.assign(Rows(kField), {-1, -1});
    for (const auto& [row, owner] : fieldIndex_) {
        module_.fieldOwners[row] = {static_cast<int32_t>(owner.first),
                                    static_cast<int32_t>(owner.second)};
    }
}

void Reader::BuildSignatureTables() {
    for (uint32_t i = 0; i < Rows(kTypeSpec); ++i) {
        module_.typeSpecs.push_back(TypeSpecSig(i, 0));
    }
    for (uint32_t i = 0; i < Rows(kStandAloneSig); ++i) {
        Cursor c = Blob(Get(kStandAloneSig, i, 0));
        if (c.Remaining() == 0) Bad("empty stand-alone signature");
        uint8_t kind = *c.Here();
        std::vector<LocalVar> locals;
        std::optional<MethodSig> method;
        if (kind == 0x07) {
            locals = ReadLocals(c);
        } else if (kind != 0x06) {
            method = ReadMethodSig(c, 0);
        }
        module_.standAloneLocals.push_back(std::move(locals));
        module_.standAloneMethodSigs.push_back(std::move(method));
        module_.standAloneKinds.push_back(kind);
    }
    for (uint32_t i = 0; i < Rows(kMethodSpec); ++i) {
        MethodSpecInfo spec;
        CodedRef method = Decode(Coded::MethodDefOrRef, Get(kMethodSpec, i, 0));
        if (method.row == 0) Bad("generic method instance without method");
        spec.method = Token(method);
        Cursor c = Blob(Get(kMethodSpec, i, 1));
        if (c.U8() != 0x0A) Bad("not a generic method instance signature");
        uint32_t count = c.Compressed();
        if (count == 0 || count > c.Remaining()) Bad("bad generic method argument count");
        for (uint32_t a = 0; a < count; ++a) spec.instantiation.push_back(ReadType(c, 0));
        module_.methodSpecs.push_back(std::move(spec));
    }
}

void Reader::BuildImplementationTables() {
    for (uint32_t i = 0; i < Rows(kMethodImpl); ++i) {
        MethodImplInfo impl;
        impl.classToken = 0x02000000 | TypeDefColumn(kMethodImpl, i, 0, "method implementation");
        CodedRef body = Decode(Coded::MethodDefOrRef, Get(kMethodImpl, i, 1));
        CodedRef decl = Decode(Coded::MethodDefOrRef, Get(kMethodImpl, i, 2));
        if (body.row == 0 || decl.row == 0) Bad("method implementation without method");
        impl.body = Token(body);
        impl.declaration = Token(decl);
        module_.methodImpls.push_back(impl);
    }
}

void Reader::BuildConstants() {
    for (uint32_t i = 0; i < Rows(kConstant); ++i) {
        ConstantInfo k;
        k.type = static_cast<ElementType>(Get(kConstant, i, 0) & 0xFF);
        CodedRef parent = Decode(Coded::HasConstant, Get(kConstant, i, 1));
        if (parent.row == 0) Bad("constant without owner");
        k.parent = Token(parent);
        Cursor c = Blob(Get(kConstant, i, 2));
        k.value.assign(c.Here(), c.Here() + c.Size());
        size_t expected = 0;
        switch (k.type) {
            case ElementType::Boolean:
            case ElementType::I1:
            case ElementType::U1:
                expected = 1;
                break;
            case ElementType::Char:
            case ElementType::I2:
            case ElementType::U2:
                expected = 2;
                break;
            case ElementType::I4:
            case ElementType::U4:
            case ElementType::R4:
            case ElementType::Class:
                expected = 4;
                break;
            case ElementType::I8:
            case ElementType::U8:
            case ElementType::R8:
                expected = 8;
                break;
            case ElementType::String:
                expected = k.value.size() & ~size_t{1};
                break;
            default:
                Bad("constant of an unsupported type");
        }
        if (k.value.size() != expected) Bad("constant value of the wrong size");
        if (parent.table == kField) {
            if (auto f = fieldIndex_.find(parent.row - 1); f != fieldIndex_.end()) {
                module_.types[f->second.first].fields[f->second.second].constant = k;
            }
        }
        module_.constants.push_back(std::move(k));
    }
}

void Reader::BuildLayouts() {
    for (uint32_t i = 0; i < Rows(kFieldRVA); ++i) {
        uint32_t rva = Get(kFieldRVA, i, 0);
        uint32_t field = Get(kFieldRVA, i, 1);
        if (field == 0 || field > Rows(kField)) Bad("field data names a field out of range");
        if (auto f = fieldIndex_.find(field - 1); f != fieldIndex_.end()) {
            module_.types[f->second.first].fields[f->second.second].rva = rva;
        }
    }
    for (uint32_t i = 0; i < Rows(kClassLayout); ++i) {
        TypeInfo& t = module_.types[TypeDefColumn(kClassLayout, i, 2, "class layout") - 1];
        t.hasLayout = true;
        t.packingSize = static_cast<uint16_t>(Get(kClassLayout, i, 0));
        t.classSize = Get(kClassLayout, i, 1);
    }
}

void Reader::BuildConstraints() {
    for (TypeInfo& t : module_.types) {
        t.genericParameterConstraints.resize(t.genericParameters.size());
        for (MethodInfo& m : t.methods) {
            m.genericParameterConstraints.resize(m.genericParameters.size());
        }
    }
    for (uint32_t i = 0; i < Rows(kGenericParamConstraint); ++i) {
        uint32_t param = Get(kGenericParamConstraint, i, 0);
        if (param == 0 || param > genericParamOwners_.size()) {
            Bad("generic parameter constraint names a parameter out of range");
        }
        CodedRef c = Decode(Coded::TypeDefOrRef, Get(kGenericParamConstraint, i, 1));
        if (c.row == 0) Bad("generic parameter constraint without type");
        SigType type = TypeDefOrRefSig(c);
        const GenericParamOwner& owner = genericParamOwners_[param - 1];
        std::vector<std::vector<SigType>>* lists = nullptr;
        if (owner.owner.table == kTypeDef) {
            TypeInfo& t = module_.types[owner.owner.row - 1];
            NameGenericParameters(type, t.genericParameters, {});
            lists = &t.genericParameterConstraints;
        } else {
            auto m = methodIndex_.find(owner.owner.row - 1);
            if (m == methodIndex_.end()) continue;  // a method no type lists
            TypeInfo& t = module_.types[m->second.first];
            MethodInfo& mi = t.methods[m->second.second];
            NameGenericParameters(type, t.genericParameters, mi.genericParameters);
            lists = &mi.genericParameterConstraints;
        }
        if (owner.number >= lists->size()) {
            Bad("constrained generic parameter number out of range");
        }
        (*lists)[owner.number].push_back(std::move(type));
    }
}

void Reader::BuildPropertiesAndEvents() {
    RowOwners properties = BuildProperties();
    RowOwners events = BuildEvents();
    BindSemantics(properties, events);
}

Reader::RowOwners Reader::BuildProperties() {
    RowOwners propertyOwner;  // property row -> type, index
    for (uint32_t i = 0; i < Rows(kPropertyMap); ++i) {
        uint32_t parent = Get(kPropertyMap, i, 0);
        if (parent == 0 || parent > Rows(kTypeDef)) Bad("property map out of range");
        auto [first, last] = ListRange(kPropertyMap, i, 1, kProperty);
        TypeInfo& t = module_.types[parent - 1];
        for (uint32_t p = first; p < last; ++p) {
            uint32_t row = Indirect(kPropertyPtr, kProperty, p);
            PropertyInfo pi;
            pi.flags = static_cast<uint16_t>(Get(kProperty, row, 0));
            pi.name = String(Get(kProperty, row, 1));
            Cursor sc = Blob(Get(kProperty, row, 2));
            uint8_t head = sc.U8();
            if ((head & 0x0f) != 0x08) Bad("not a property signature");
            uint32_t count = sc.Compressed();
            if (count > sc.Remaining()) Bad("bad property parameter count");
            pi.type = ReadRetOrParam(sc, 0, nullptr);
            propertyOwner[row] = {parent - 1, static_cast<uint32_t>(t.properties.size())};
            t.properties.push_back(std::move(pi));
        }
    }
    return propertyOwner;
}

Reader::RowOwners Reader::BuildEvents() {
    RowOwners eventOwner;  // event row -> type, index
    for (uint32_t i = 0; i < Rows(kEventMap); ++i) {
        uint32_t parent = TypeDefColumn(kEventMap, i, 0, "event map");
        auto [first, last] = ListRange(kEventMap, i, 1, kEvent);
        TypeInfo& t = module_.types[parent - 1];
        for (uint32_t e = first; e < last; ++e) {
            uint32_t row = Indirect(kEventPtr, kEvent, e);
            EventInfo ei;
            ei.flags = static_cast<uint16_t>(Get(kEvent, row, 0));
            ei.name = String(Get(kEvent, row, 1));
            CodedRef type = Decode(Coded::TypeDefOrRef, Get(kEvent, row, 2));
            if (type.row == 0) Bad("event without type");
            ei.type = TypeDefOrRefSig(type);
            NameGenericParameters(ei.type, t.genericParameters, {});
            eventOwner[row] = {parent - 1, static_cast<uint32_t>(t.events.size())};
            t.events.push_back(std::move(ei));
        }
    }
    return eventOwner;
}

// Getters, setters, adders, removers and raisers, where a method of the same type is one.
void Reader::BindSemantics(const RowOwners& propertyOwner, const RowOwners& eventOwner) {
    for (uint32_t i = 0; i < Rows(kMethodSemantics); ++i) {
        uint16_t semantics = static_cast<uint16_t>(Get(kMethodSemantics, i, 0));
        uint32_t method = Get(kMethodSemantics, i, 1);
        CodedRef assoc = Decode(Coded::HasSemantics, Get(kMethodSemantics, i, 2));
        if (assoc.row == 0) continue;
        const auto& owners = assoc.table == kProperty ? propertyOwner : eventOwner;
        auto owner = owners.find(assoc.row - 1);
        auto m = methodIndex_.find(method - 1);
        if (owner == owners.end() || m == methodIndex_.end()) continue;
        if (m->second.first != owner->second.first) continue;
        TypeInfo& t = module_.types[owner->second.first];
        auto index = static_cast<int32_t>(m->second.second);
        if (assoc.table == kProperty) {
            PropertyInfo& p = t.properties[owner->second.second];
            if (semantics & 0x1) p.setter = index;
            if (semantics & 0x2) p.getter = index;
        } else {
            EventInfo& e = t.events[owner->second.second];
            if (semantics & 0x8) e.adder = index;
            if (semantics & 0x10) e.remover = index;
            if (semantics & 0x20) e.raiser = index;
        }
    }
}

}  // namespace interp::metadata::detail
