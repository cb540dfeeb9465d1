// The image reader's shared pieces: the bounds-checked cursor, table numbers, coded indexes and
// the Reader, whose parts live in the metadata_*.cpp files. Not for use outside platform/interp.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/interp/metadata/metadata.h"

namespace interp::metadata::detail {

// Fails the read with System.BadImageFormatException.
[[noreturn]] void Bad(const std::string& what);

// A bounds-checked view of a byte range.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    void Seek(size_t pos) {
        if (pos > size_) Bad("offset out of range");
        pos_ = pos;
    }
    void Skip(size_t n) {
        if (n > Remaining()) Bad("unexpected end of data");
        pos_ += n;
    }
    uint8_t U8() {
        if (Remaining() < 1) Bad("unexpected end of data");
        return data_[pos_++];
    }
    uint16_t U16() {
        Need(2);
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = static_cast<uint32_t>(data_[pos_]) |
                     (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                     (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    // A little-endian unsigned of 1, 2 or 4 bytes.
    uint32_t UN(size_t n) {
        switch (n) {
            case 1:
                return U8();
            case 2:
                return U16();
            default:
                return U32();
        }
    }
    // ECMA-335 compressed unsigned integer.
    uint32_t Compressed() {
        uint8_t b0 = U8();
        if ((b0 & 0x80) == 0) return b0;
        if ((b0 & 0xC0) == 0x80) return (static_cast<uint32_t>(b0 & 0x3F) << 8) | U8();
        if ((b0 & 0xE0) == 0xC0) {
            uint32_t v = static_cast<uint32_t>(b0 & 0x1F) << 24;
            v |= static_cast<uint32_t>(U8()) << 16;
            v |= static_cast<uint32_t>(U8()) << 8;
            v |= U8();
            return v;
        }
        Bad("malformed compressed integer");
    }
    const uint8_t* Here() const { return data_ + pos_; }
    void Need(size_t n) const {
        if (n > Remaining()) Bad("unexpected end of data");
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawPointer = 0;
};

// Table numbers.
enum Table : uint8_t {
    kModule = 0x00,
    kTypeRef = 0x01,
    kTypeDef = 0x02,
    kFieldPtr = 0x03,
    kField = 0x04,
    kMethodPtr = 0x05,
    kMethodDef = 0x06,
    kParamPtr = 0x07,
    kParam = 0x08,
    kInterfaceImpl = 0x09,
    kMemberRef = 0x0A,
    kConstant = 0x0B,
    kCustomAttribute = 0x0C,
    kFieldMarshal = 0x0D,
    kDeclSecurity = 0x0E,
    kClassLayout = 0x0F,
    kFieldLayout = 0x10,
    kStandAloneSig = 0x11,
    kEventMap = 0x12,
    kEventPtr = 0x13,
    kEvent = 0x14,
    kPropertyMap = 0x15,
    kPropertyPtr = 0x16,
    kProperty = 0x17,
    kMethodSemantics = 0x18,
    kMethodImpl = 0x19,
    kModuleRef = 0x1A,
    kTypeSpec = 0x1B,
    kImplMap = 0x1C,
    kFieldRVA = 0x1D,
    kEncLog = 0x1E,
    kEncMap = 0x1F,
    kAssembly = 0x20,
    kAssemblyProcessor = 0x21,
    kAssemblyOS = 0x22,
    kAssemblyRef = 0x23,
    kAssemblyRefProcessor = 0x24,
    kAssemblyRefOS = 0x25,
    kFile = 0x26,
    kExportedType = 0x27,
    kManifestResource = 0x28,
    kNestedClass = 0x29,
    kGenericParam = 0x2A,
    kMethodSpec = 0x2B,
    kGenericParamConstraint = 0x2C,
    kTableCount = 0x2D,
};

constexpr uint8_t kUnused = 0xFF;

enum class Coded : uint8_t {
    TypeDefOrRef,
    HasConstant,
    HasCustomAttribute,
    HasFieldMarshal,
    HasDeclSecurity,
    MemberRefParent,
    HasSemantics,
    MethodDefOrRef,
    MemberForwarded,
    Implementation,
    CustomAttributeType,
    ResolutionScope,
    TypeOrMethodDef,
};

// One column of a table schema.
struct Col {
    enum Kind : uint8_t { U16, U32, Str, Guid, Blob, Index, CodedIndex } kind;
    uint8_t arg = 0;  // table for Index, Coded for CodedIndex
};

class Reader {
public:
    explicit Reader(std::vector<uint8_t> image);

    ModuleInfo Read();
    // Stand-alone metadata (no PE wrapper).
    std::vector<std::string> StreamNames(size_t offset, size_t size);

private:
    struct Range {
        size_t offset = 0;
        size_t size = 0;
    };

    struct TableInfo {
        uint32_t rows = 0;
        size_t rowSize = 0;
        size_t offset = 0;
        std::vector<size_t> colOffset;
        std::vector<size_t> colSize;
    };

    struct CodedRef {
        uint8_t table = kUnused;
        uint32_t row = 0;  // 1-based, 0 = null
    };
    // Table row -> (index in types, index in that type's member list).
    using RowOwners = std::map<uint32_t, std::pair<uint32_t, uint32_t>>;
    using GenericNames = std::map<uint32_t, std::vector<std::string>>;

    // --- PE / COFF, metadata root and heaps (metadata_image.cpp) ---------------------------------
    void ReadPe();
    size_t RvaToOffset(uint32_t rva, size_t length) const;
    Cursor AtRva(uint32_t rva, size_t length) const;
    void ReadMetadataRoot(size_t offset, size_t size);
    std::string String(uint32_t index) const;
    Cursor Blob(uint32_t index) const;
    std::array<uint8_t, 16> Guid(uint32_t index) const;

    // --- tables (metadata_tables.cpp) ------------------------------------------------------------
    void ReadTables();
    size_t ColumnSize(const Col& col) const;
    uint32_t Rows(uint8_t table) const { return tables_[table].rows; }
    // Column value of a 0-based row.
    uint32_t Get(uint8_t table, uint32_t row, size_t col) const {
        const TableInfo& ti = tables_[table];
        if (row >= ti.rows) Bad("row out of range");
        size_t off = ti.offset + row * ti.rowSize + ti.colOffset[col];
        Cursor c(img_ + off, ti.colSize[col]);
        return c.UN(ti.colSize[col]);
    }
    CodedRef Decode(Coded kind, uint32_t value) const;
    // A 1-based index column into another table, checked (rows + 1 allowed for list starts).
    uint32_t ListStart(uint8_t table, uint32_t row, size_t col, uint8_t target) const;
    // Rows [first, last) of the child list of row `row` (0-based) in `table`.
    std::pair<uint32_t, uint32_t> ListRange(uint8_t table, uint32_t row, size_t col,
                                            uint8_t target) const;
    uint32_t Indirect(uint8_t ptrTable, uint8_t target, uint32_t index) const;
    static uint32_t Token(CodedRef r) { return (static_cast<uint32_t>(r.table) << 24) | r.row; }
    // A 1-based TypeDef index column, checked.
    uint32_t TypeDefColumn(uint8_t table, uint32_t row, size_t col, const char* what) const;

    // --- signatures (metadata_signatures.cpp) ----------------------------------------------------
    void SkipCustomMods(Cursor& c);
    SigType TypeDefOrRefEncoded(uint32_t coded, int depth);
    // The type a decoded TypeDefOrRef index names (not null).
    SigType TypeDefOrRefSig(CodedRef r);
    SigType TypeDefSig(uint32_t index) const;
    SigType TypeRefSig(uint32_t index, int depth);
    SigType TypeSpecSig(uint32_t index, int depth);
    SigType ReadType(Cursor& c, int depth);
    SigType ReadArrayType(Cursor& c, int depth);
    SigType ReadGenericInstance(Cursor& c, int depth);
    MethodSig ReadMethodSig(Cursor& c, int depth);
    SigType ReadRetOrParam(Cursor& c, int depth, bool* byRef);
    SigType ReadFieldSig(uint32_t blob);
    std::vector<LocalVar> ReadLocals(Cursor& c);
    // Names generic parameters inside a signature type ("!0" -> "T").
    static void NameGenericParameters(SigType& t, const std::vector<std::string>& typeParams,
                                      const std::vector<std::string>& methodParams, int depth = 0);

    // --- custom attributes (metadata_attributes.cpp) ---------------------------------------------
    CustomAttributeInfo ReadAttribute(uint32_t row);
    void DecodeAttributeArguments(Cursor c, const MethodSig& ctor, CustomAttributeInfo& a);
    const MemberRefInfo& MemberRef(uint32_t index);
    // The attribute list of what a HasCustomAttribute index names; null for owners not kept.
    std::vector<CustomAttributeInfo>* AttributesOf(CodedRef parent);
    void BuildAttributes();

    // --- the description (metadata_build.cpp) ----------------------------------------------------
    void Build();
    void BuildAssembly();
    void BuildTypeNames();
    std::vector<int32_t> EnclosingTypes() const;
    GenericNames BuildGenericParameters();
    void MapMethodOwners();
    void BuildMemberReferences();
    SigType MemberRefParent(CodedRef parent);
    void BuildTypeMembers(uint32_t type, const GenericNames& methodGenerics);
    void BuildFields(uint32_t type);
    void BuildMethods(uint32_t type, const GenericNames& methodGenerics);
    void BuildParameters(uint32_t type, uint32_t methodRow, MethodInfo& method);
    void BuildInterfaces();
    void BuildPropertiesAndEvents();
    RowOwners BuildProperties();
    RowOwners BuildEvents();
    void BindSemantics(const RowOwners& properties, const RowOwners& events);
    void BuildOwners();
    void BuildSignatureTables();
    void BuildImplementationTables();
    void BuildConstants();
    void BuildLayouts();
    void BuildConstraints();

    const uint8_t* img_ = nullptr;
    size_t size_ = 0;
    ModuleInfo module_;
    std::vector<Section> sections_;
    size_t metadataOffset_ = 0;
    size_t metadataSize_ = 0;
    std::map<std::string, Range> streams_;
    Range strings_, blobs_, guids_;
    size_t stringSize_ = 2, guidSize_ = 2, blobSize_ = 2;
    TableInfo tables_[kTableCount];
    std::vector<std::string> typeDefNames_;
    std::map<std::string, uint32_t> defByName_;
    std::map<uint32_t, SigType> typeRefCache_;
    std::map<uint32_t, SigType> typeSpecCache_;
    std::map<uint32_t, uint32_t> methodOwner_;
    RowOwners methodIndex_;
    RowOwners fieldIndex_;
    struct ParamRef {
        uint32_t type, method, index;
    };
    std::map<uint32_t, ParamRef> paramIndex_;
    struct GenericParamOwner {
        CodedRef owner;
        uint16_t number;
    };
    std::vector<GenericParamOwner> genericParamOwners_;  // per GenericParam row
};

}  // namespace interp::metadata::detail
