// The metadata tables: their schemas, the row and column layout the heap sizes give, and checked
// access to rows, coded indexes and member lists.
#include <algorithm>

#include "platform/interp/metadata/metadata_internal.h"

namespace interp::metadata::detail {

namespace {

struct CodedInfo {
    int bits;
    std::vector<uint8_t> tables;
};

const CodedInfo& CodedTables(Coded c) {
    static const std::vector<CodedInfo> table = {
        {2, {kTypeDef, kTypeRef, kTypeSpec}},
        {2, {kField, kParam, kProperty}},
        {5, {kMethodDef,        kField,        kTypeRef,
             kTypeDef,          kParam,        kInterfaceImpl,
             kMemberRef,        kModule,       kDeclSecurity,
             kProperty,         kEvent,        kStandAloneSig,
             kModuleRef,        kTypeSpec,     kAssembly,
             kAssemblyRef,      kFile,         kExportedType,
             kManifestResource, kGenericParam, kGenericParamConstraint,
             kMethodSpec}},
        {1, {kField, kParam}},
        {2, {kTypeDef, kMethodDef, kAssembly}},
        {3, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}},
        {1, {kEvent, kProperty}},
        {1, {kMethodDef, kMemberRef}},
        {1, {kField, kMethodDef}},
        {2, {kFile, kAssemblyRef, kExportedType}},
        {3, {kUnused, kUnused, kMethodDef, kMemberRef, kUnused}},
        {2, {kModule, kModuleRef, kAssemblyRef, kTypeRef}},
        {1, {kTypeDef, kMethodDef}},
    };
    return table[static_cast<size_t>(c)];
}

constexpr Col U16{Col::U16};
constexpr Col U32{Col::U32};
constexpr Col Str{Col::Str};
constexpr Col Gd{Col::Guid};
constexpr Col Bl{Col::Blob};
constexpr Col Ix(uint8_t t) {
    return Col{Col::Index, t};
}
constexpr Col Cd(Coded c) {
    return Col{Col::CodedIndex, static_cast<uint8_t>(c)};
}

const std::vector<std::vector<Col>>& Schemas() {
    static const std::vector<std::vector<Col>> s = {
        /*Module*/ {U16, Str, Gd, Gd, Gd},
        /*TypeRef*/ {Cd(Coded::ResolutionScope), Str, Str},
        /*TypeDef*/ {U32, Str, Str, Cd(Coded::TypeDefOrRef), Ix(kField), Ix(kMethodDef)},
        /*FieldPtr*/ {Ix(kField)},
        /*Field*/ {U16, Str, Bl},
        /*MethodPtr*/ {Ix(kMethodDef)},
        /*MethodDef*/ {U32, U16, U16, Str, Bl, Ix(kParam)},
        /*ParamPtr*/ {Ix(kParam)},
        /*Param*/ {U16, U16, Str},
        /*InterfaceImpl*/ {Ix(kTypeDef), Cd(Coded::TypeDefOrRef)},
        /*MemberRef*/ {Cd(Coded::MemberRefParent), Str, Bl},
        /*Constant*/ {U16, Cd(Coded::HasConstant), Bl},
        /*CustomAttribute*/ {Cd(Coded::HasCustomAttribute), Cd(Coded::CustomAttributeType), Bl},
        /*FieldMarshal*/ {Cd(Coded::HasFieldMarshal), Bl},
        /*DeclSecurity*/ {U16, Cd(Coded::HasDeclSecurity), Bl},
        /*ClassLayout*/ {U16, U32, Ix(kTypeDef)},
        /*FieldLayout*/ {U32, Ix(kField)},
        /*StandAloneSig*/ {Bl},
        /*EventMap*/ {Ix(kTypeDef), Ix(kEvent)},
        /*EventPtr*/ {Ix(kEvent)},
        /*Event*/ {U16, Str, Cd(Coded::TypeDefOrRef)},
        /*PropertyMap*/ {Ix(kTypeDef), Ix(kProperty)},
        /*PropertyPtr*/ {Ix(kProperty)},
        /*Property*/ {U16, Str, Bl},
        /*MethodSemantics*/ {U16, Ix(kMethodDef), Cd(Coded::HasSemantics)},
        /*MethodImpl*/ {Ix(kTypeDef), Cd(Coded::MethodDefOrRef), Cd(Coded::MethodDefOrRef)},
        /*ModuleRef*/ {Str},
        /*TypeSpec*/ {Bl},
        /*ImplMap*/ {U16, Cd(Coded::MemberForwarded), Str, Ix(kModuleRef)},
        /*FieldRVA*/ {U32, Ix(kField)},
        /*EncLog*/ {U32, U32},
        /*EncMap*/ {U32},
        /*Assembly*/ {U32, U16, U16, U16, U16, U32, Bl, Str, Str},
        /*AssemblyProcessor*/ {U32},
        /*AssemblyOS*/ {U32, U32, U32},
        /*AssemblyRef*/ {U16, U16, U16, U16, U32, Bl, Str, Str, Bl},
        /*AssemblyRefProcessor*/ {U32, Ix(kAssemblyRef)},
        /*AssemblyRefOS*/ {U32, U32, U32, Ix(kAssemblyRef)},
        /*File*/ {U32, Str, Bl},
        /*ExportedType*/ {U32, U32, Str, Str, Cd(Coded::Implementation)},
        /*ManifestResource*/ {U32, U32, Str, Cd(Coded::Implementation)},
        /*NestedClass*/ {Ix(kTypeDef), Ix(kTypeDef)},
        /*GenericParam*/ {U16, U16, Cd(Coded::TypeOrMethodDef), Str},
        /*MethodSpec*/ {Cd(Coded::MethodDefOrRef), Bl},
        /*GenericParamConstraint*/ {Ix(kGenericParam), Cd(Coded::TypeDefOrRef)},
    };
    return s;
}

}  // namespace

void Reader::ReadTables() {
    auto it = streams_.find("#~");
    if (it == streams_.end()) it = streams_.find("#-");
    if (it == streams_.end()) Bad("no metadata tables stream");
    Cursor c(img_ + it->second.offset, it->second.size);
    c.U32();
    c.U8();
    c.U8();
    uint8_t heapSizes = c.U8();
    c.U8();
    uint64_t valid = c.U64();
    c.U64();  // sorted
    stringSize_ = (heapSizes & 0x01) ? 4 : 2;
    guidSize_ = (heapSizes & 0x02) ? 4 : 2;
    blobSize_ = (heapSizes & 0x04) ? 4 : 2;
    if (valid >> kTableCount) Bad("unknown metadata tables");
    for (int t = 0; t < kTableCount; ++t) {
        if (valid & (uint64_t{1} << t)) {
            tables_[t].rows = c.U32();
            if (tables_[t].rows > 0x00FFFFFF) Bad("too many rows");
        }
    }
    if (heapSizes & 0x40) c.U32();  // extra data
    const auto& schemas = Schemas();
    size_t offset = it->second.offset + c.Position();
    size_t end = it->second.offset + it->second.size;
    for (int t = 0; t < kTableCount; ++t) {
        TableInfo& ti = tables_[t];
        size_t rowSize = 0;
        for (const Col& col : schemas[static_cast<size_t>(t)]) {
            size_t sz = ColumnSize(col);
            ti.colOffset.push_back(rowSize);
            ti.colSize.push_back(sz);
            rowSize += sz;
        }
        ti.rowSize = rowSize;
        ti.offset = offset;
        uint64_t bytes = static_cast<uint64_t>(ti.rows) * rowSize;
        if (bytes > end - offset) Bad("metadata tables run past their stream");
        offset += static_cast<size_t>(bytes);
    }
    if (tables_[kModule].rows == 0) Bad("no module row");
}

size_t Reader::ColumnSize(const Col& col) const {
    switch (col.kind) {
        case Col::U16:
            return 2;
        case Col::U32:
            return 4;
        case Col::Str:
            return stringSize_;
        case Col::Guid:
            return guidSize_;
        case Col::Blob:
            return blobSize_;
        case Col::Index:
            return tables_[col.arg].rows < 0x10000 ? 2 : 4;
        case Col::CodedIndex: {
            const CodedInfo& ci = CodedTables(static_cast<Coded>(col.arg));
            uint32_t maxRows = 0;
            for (uint8_t t : ci.tables) {
                if (t != kUnused) maxRows = std::max(maxRows, tables_[t].rows);
            }
            return maxRows < (1u << (16 - ci.bits)) ? 2 : 4;
        }
    }
    return 4;
}

Reader::CodedRef Reader::Decode(Coded kind, uint32_t value) const {
    const CodedInfo& ci = CodedTables(kind);
    uint32_t tag = value & ((1u << ci.bits) - 1);
    if (tag >= ci.tables.size() || ci.tables[tag] == kUnused) Bad("bad coded index");
    CodedRef r{ci.tables[tag], value >> ci.bits};
    if (r.row > Rows(r.table)) Bad("coded index out of range");
    return r;
}

uint32_t Reader::ListStart(uint8_t table, uint32_t row, size_t col, uint8_t target) const {
    uint32_t v = Get(table, row, col);
    if (v == 0 || v > Rows(target) + 1) Bad("list index out of range");
    return v;
}

std::pair<uint32_t, uint32_t> Reader::ListRange(uint8_t table, uint32_t row, size_t col,
                                                uint8_t target) const {
    uint32_t first = ListStart(table, row, col, target);
    uint32_t last =
        row + 1 < Rows(table) ? ListStart(table, row + 1, col, target) : Rows(target) + 1;
    if (last < first) Bad("child lists out of order");
    return {first - 1, last - 1};
}

uint32_t Reader::Indirect(uint8_t ptrTable, uint8_t target, uint32_t index) const {
    if (Rows(ptrTable) == 0) return index;
    uint32_t v = Get(ptrTable, index, 0);
    if (v == 0 || v > Rows(target)) Bad("pointer table entry out of range");
    return v - 1;
}

uint32_t Reader::TypeDefColumn(uint8_t table, uint32_t row, size_t col, const char* what) const {
    uint32_t v = Get(table, row, col);
    if (v == 0 || v > Rows(kTypeDef)) Bad(std::string(what) + " names a type out of range");
    return v;
}

}  // namespace interp::metadata::detail
