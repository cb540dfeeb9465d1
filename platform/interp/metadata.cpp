/*
 * Turns the bytes of a .NET PE image into a ModuleInfo that describes its types, members,
 * signatures, references and attributes. Reader works in one fixed order, because each step feeds
 * the next: the PE headers give the section map, the metadata root gives the heaps, the table
 * stream gives row counts and column widths, and only then can rows be joined. Bounds and format
 * errors found on the way go through Bad. Method bodies, field data and user strings are not
 * decoded up front; the ModuleInfo methods at the end read them on demand from the image and heap
 * copies kept in the module.
 */
#include "platform/interp/metadata.h"

#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>

#include "platform/runtime/exception.h"

namespace interp::metadata {

namespace {

// Because it is marked noreturn, value-returning functions may end in a call to it without a
// return statement. Callers rely on that and do no clean-up or fallback after it.
[[noreturn]] void Bad(const std::string& what) {
    runtime::Throw("System.BadImageFormatException", "Invalid CIL image: " + what);
}

// A bounds-checked view of a byte range.
class Cursor {
public:
    // Stores a bare pointer and owns nothing, so the bytes must outlive the cursor. Here they
    // belong to the module's image or to its user string heap.
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    void Seek(size_t pos) {
        // Seeking exactly to the end is allowed and leaves nothing to read; only positions beyond
        // it fail.
        if (pos > size_) Bad("offset out of range");
        pos_ = pos;
    }
    void Skip(size_t n) {
        // Comparing with what remains, instead of testing pos_ + n against the size, means a huge
        // n cannot wrap round and pass.
        if (n > Remaining()) Bad("unexpected end of data");
        pos_ += n;
    }
    uint8_t U8() {
        if (Remaining() < 1) Bad("unexpected end of data");
        return data_[pos_++];
    }
    uint16_t U16() {
        Need(2);
        // Values are put together byte by byte, so the result is little-endian on any host and the
        // data needs no alignment.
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
        // The halves are read in two statements because the order of two calls inside one
        // expression is not fixed, and the low half comes first in the data.
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    // A little-endian unsigned of 1, 2 or 4 bytes.
    uint32_t UN(size_t n) {
        // Any width other than 1 or 2 is read as four bytes, so callers must pass a real column
        // width.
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
        // The top bits of the first byte give the length: 0xxxxxxx is one byte, 10xxxxxx two and
        // 110xxxxx four, with the high part first, unlike the fixed-width reads. For example 0x81
        // 0x02 gives (1 << 8) | 2 = 258. A first byte of 0xE0 or above fits no form and fails.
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
    // May point one past the last byte when nothing remains, so check Remaining before reading
    // through it.
    const uint8_t* Here() const { return data_ + pos_; }
    // Checks without moving. It is also used by callers that are about to take several bytes
    // straight from Here.
    void Need(size_t n) const {
        if (n > Remaining()) Bad("unexpected end of data");
    }

private:
    const uint8_t* data_;
    size_t size_;
    // Never exceeds size_: every move is checked first, which is what keeps the subtraction in
    // Remaining from wrapping.
    size_t pos_ = 0;
};

// One row of the PE section table, reduced to what is needed to turn an address in the loaded
// image (RVA) into an offset in the file.
struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawPointer = 0;
};

// Table numbers.
enum Table : uint8_t {
    // These numbers do four jobs: bit position in the table stream's presence mask, index into
    // Schemas, index into tables_, and top byte of a token. They must keep their values and have
    // no gaps up to kTableCount.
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
    // One more than the highest known table; it sizes tables_ and bounds the presence mask.
    kTableCount = 0x2D,
};

// Marks a tag value that a coded index can express but that refers to no table. It lies outside
// the table numbers, so it cannot be taken for one.
constexpr uint8_t kUnused = 0xFF;

// The values index the list in CodedTables, so the two must stay in the same order.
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

// A coded index packs a table choice and a row into one number: the low `bits` bits are the tag,
// the rest is the 1-based row. The tag is the position in `tables`, so the order of that list is
// part of the file format.
struct CodedInfo {
    int bits;
    std::vector<uint8_t> tables;
};

// Returns a reference into a list built on first use and then shared. A list may hold fewer
// entries than its tag bits allow, for example three tables for a 2-bit tag; Decode rejects the
// tags left over.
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

// One column of a table schema.
struct Col {
    enum Kind : uint8_t { U16, U32, Str, Guid, Blob, Index, CodedIndex } kind;
    uint8_t arg = 0;  // table for Index, Coded for CodedIndex
};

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

// The layout of every table, indexed by table number. The column numbers passed to Get are
// positions in these lists, and column widths add up to the row size, so one wrong or missing
// column would shift every later column, row and table in the stream.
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

// Bounds the recursion of signature and type reference reading. Signatures can refer to TypeSpec
// rows whose signatures refer to further rows, even in a circle, so without a limit a small image
// could exhaust the stack.
constexpr int kMaxSignatureDepth = 64;
// Longer type names only come from images built to exhaust memory (generic arguments that nest
// TypeSpec entries within TypeSpec entries).
constexpr size_t kMaxTypeNameLength = 4096;

// Holds the state of a single load. Most build steps read maps that earlier steps filled, so their
// order in Read and Build matters, and an instance is used for one load only.
class Reader {
public:
    explicit Reader(std::vector<uint8_t> image) {
        module_.image = std::move(image);
        // Taken after the move, so that it points into the vector the module keeps. The image is
        // not changed afterwards, which keeps this pointer and every cursor made from it valid.
        img_ = module_.image.data();
        size_ = module_.image.size();
    }

    // Runs the four stages in the only order that works: the metadata range comes from the PE
    // headers, the heaps and table stream from the metadata root, and the row access used by Build
    // from the column layout worked out by ReadTables.
    ModuleInfo Read() {
        ReadPe();
        ReadMetadataRoot(metadataOffset_, metadataSize_);
        ReadTables();
        Build();
        // Moves the result out, image included, so the reader has nothing left to work with after
        // this call.
        return std::move(module_);
    }

    // Stand-alone metadata (no PE wrapper).
    std::vector<std::string> StreamNames(size_t offset, size_t size) {
        // Stops after the stream directory, so the tables need not be present or valid. The names
        // come out in map order, which is sorted, not in file order, and a repeated name appears
        // once.
        ReadMetadataRoot(offset, size);
        std::vector<std::string> names;
        for (auto& [name, range] : streams_) names.push_back(name);
        return names;
    }

private:
    // A stream's place in the file. The offset counts from the start of the image, not from the
    // metadata root, so it can be added to img_ directly.
    struct Range {
        size_t offset = 0;
        size_t size = 0;
    };

    // Where a table's rows lie and how to cut a row into columns. The offset counts from the start
    // of the image, and colOffset and colSize run parallel to the table's schema.
    struct TableInfo {
        uint32_t rows = 0;
        size_t rowSize = 0;
        size_t offset = 0;
        std::vector<size_t> colOffset;
        std::vector<size_t> colSize;
    };

    // --- PE / COFF ---------------------------------------------------------------------------

    void ReadPe() {
        Cursor c(img_, size_);
        // The 4-byte field at 0x3C holds the offset of the PE header, so 0x40 bytes is the least
        // that contains it.
        if (size_ < 0x40) Bad("too short for a DOS header");
        if (c.U16() != 0x5A4D) Bad("missing the MZ signature");
        c.Seek(0x3C);
        uint32_t peOffset = c.U32();
        c.Seek(peOffset);
        if (c.U32() != 0x00004550) Bad("missing the PE signature");
        c.U16();  // machine
        // Kept for later: the section table it counts comes after the optional header.
        uint16_t sectionCount = c.U16();
        c.Skip(12);
        uint16_t optionalSize = c.U16();
        c.U16();  // characteristics
        // Directory offsets below are relative to this point, before the magic is read, and so is
        // the optional header's declared size.
        size_t optionalStart = c.Position();
        uint16_t magic = c.U16();
        size_t dirCountOffset = 0;
        if (magic == 0x10b) {
            // Offset of the directory count within the optional header. The 64-bit form (0x20b)
            // has wider address and size fields ahead of it, so its count lies 16 bytes further
            // on.
            dirCountOffset = 92;
        } else if (magic == 0x20b) {
            dirCountOffset = 108;
        } else {
            Bad("unknown optional header magic");
        }
        // Checked against the declared header size, not only the file size, so that the count is
        // not read out of the section table that follows.
        if (optionalSize < dirCountOffset + 4) Bad("optional header too short");
        c.Seek(optionalStart + dirCountOffset);
        uint32_t dirCount = c.U32();
        if (dirCount < 15) Bad("no CLI header directory");
        // Directories take 8 bytes each and the CLI one is the fifteenth. With magic 0x10b the
        // header must therefore hold at least 92 + 4 + 120 = 216 bytes.
        if (optionalSize < dirCountOffset + 4 + 15 * 8) Bad("optional header too short");
        // Steps over the count and the fourteen directories in front of the CLI entry.
        c.Seek(optionalStart + dirCountOffset + 4 + 14 * 8);
        uint32_t cliRva = c.U32();
        uint32_t cliSize = c.U32();
        if (cliRva == 0 || cliSize < 72) Bad("not a CLI image (no CLI header)");

        // The section table starts where the declared header size says, which may be further on
        // than the last directory read.
        c.Seek(optionalStart + optionalSize);
        if (sectionCount == 0 || sectionCount > 96) Bad("bad section count");
        for (uint16_t i = 0; i < sectionCount; ++i) {
            Section s;
            // A section header has 40 bytes: the 8-byte name skipped here, the four fields that
            // are kept, and 16 bytes that are not needed.
            c.Skip(8);
            s.virtualSize = c.U32();
            s.virtualAddress = c.U32();
            s.rawSize = c.U32();
            s.rawPointer = c.U32();
            c.Skip(16);
            sections_.push_back(s);
        }

        // Needs sections_ to be complete, because the CLI header is given by its address in the
        // loaded image. 72 bytes is its full size, checked here as one piece.
        Cursor cli = AtRva(cliRva, 72);
        cli.U32();  // cb
        cli.U16();
        cli.U16();
        uint32_t mdRva = cli.U32();
        uint32_t mdSize = cli.U32();
        cli.U32();  // flags
        module_.entryPointToken = cli.U32();
        if (mdRva == 0 || mdSize == 0) Bad("no metadata");
        // Resolving with the full size proves that the whole metadata block lies in one section
        // and in the file.
        metadataOffset_ = RvaToOffset(mdRva, mdSize);
        metadataSize_ = mdSize;
    }

    // Maps an address to a file offset and proves that `length` bytes from there are backed by
    // file data. With a section at address 0x2000, file offset 0x200 and raw size 0x400, address
    // 0x2050 gives 0x50 into the section and so offset 0x250.
    size_t RvaToOffset(uint32_t rva, size_t length) const {
        for (const auto& s : sections_) {
            // A section may be larger in memory than in the file or the other way round. The
            // larger size decides whether the address belongs to it; the raw size test below then
            // decides whether the bytes exist.
            uint64_t span = std::max(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
                // Held in 64 bits so that adding the length or the raw pointer cannot wrap before
                // the comparison.
                uint64_t within = rva - s.virtualAddress;
                if (within + length > s.rawSize) Bad("data runs past its section");
                uint64_t off = static_cast<uint64_t>(s.rawPointer) + within;
                if (off + length > size_) Bad("section data runs past the end of the file");
                return static_cast<size_t>(off);
            }
        }
        Bad("address outside every section");
    }

    // The cursor ends after `length` bytes, so reading too far fails even where the file goes on.
    Cursor AtRva(uint32_t rva, size_t length) const {
        size_t off = RvaToOffset(rva, length);
        return Cursor(img_ + off, length);
    }

    // --- metadata root and heaps -------------------------------------------------------------

    void ReadMetadataRoot(size_t offset, size_t size) {
        // Subtracts only after the offset is known to be within the file, which avoids overflow in
        // offset + size. StreamNames comes here without the checks made in ReadPe.
        if (offset > size_ || size > size_ - offset) Bad("metadata runs past the end of the file");
        Cursor c(img_ + offset, size);
        if (c.U32() != 0x424A5342) Bad("missing the metadata signature");
        c.U16();
        c.U16();
        c.U32();
        uint32_t versionLength = c.U32();
        if (versionLength > 256 || versionLength > c.Remaining()) Bad("bad version length");
        const char* v = reinterpret_cast<const char*>(c.Here());
        // The version text is padded with zero bytes to its stated length, so it ends at the first
        // zero or, if there is none, at that length.
        module_.runtimeVersion.assign(v, strnlen(v, versionLength));
        // The field is padded to a multiple of four: a length of 5 moves on by 8. The stream
        // directory after it would otherwise be misread.
        c.Skip((versionLength + 3) & ~3u);
        c.U16();  // flags
        uint16_t streamCount = c.U16();
        for (uint16_t i = 0; i < streamCount; ++i) {
            uint32_t so = c.U32();
            uint32_t ss = c.U32();
            std::string name;
            // A name takes at most 32 bytes with its terminator, so the loop cannot run away
            // through the data when no zero is found.
            for (int k = 0; k < 32; ++k) {
                char ch = static_cast<char>(c.U8());
                if (ch == 0) break;
                name.push_back(ch);
            }
            while (c.Position() % 4 != 0) c.U8();
            // Stream offsets count from the metadata root and are checked against the metadata
            // size. Later heap reads depend on this and check only against the stream's own size.
            if (so > size || ss > size - so) Bad("stream " + name + " runs past the metadata");
            // Converts to an offset from the start of the image. If a name occurs twice, the later
            // entry replaces the earlier one.
            streams_[name] = Range{offset + so, ss};
        }
        // A heap that is absent keeps a size of zero, so index 0 still reads as empty there and
        // any other index is rejected.
        if (auto it = streams_.find("#Strings"); it != streams_.end()) strings_ = it->second;
        if (auto it = streams_.find("#Blob"); it != streams_.end()) blobs_ = it->second;
        if (auto it = streams_.find("#GUID"); it != streams_.end()) guids_ = it->second;
        if (auto it = streams_.find("#US"); it != streams_.end()) {
            // Copied into the module because UserString16 reads this heap after the reader is
            // gone.
            module_.userStrings.assign(img_ + it->second.offset,
                                       img_ + it->second.offset + it->second.size);
        }
    }

    // Reads a zero-terminated name from the string heap. The index may point into the middle of
    // another entry, which lets names share a common ending.
    std::string String(uint32_t index) const {
        if (index == 0) return {};
        if (index >= strings_.size) Bad("string index out of range");
        const char* p = reinterpret_cast<const char*>(img_ + strings_.offset + index);
        size_t max = strings_.size - index;
        size_t n = strnlen(p, max);
        // strnlen stops at the end of the heap; reaching it means no terminator was found within
        // the heap.
        if (n == max) Bad("unterminated string");
        return std::string(p, n);
    }

    // Returns a cursor over just the content of a heap entry, with its length prefix already read.
    // A signature decoder working on it therefore cannot stray into the next entry.
    Cursor Blob(uint32_t index) const {
        // Index 0 means no blob. The cursor is empty, but its pointer is still valid for an empty
        // copy.
        if (index == 0) return Cursor(img_, 0);
        if (index >= blobs_.size) Bad("blob index out of range");
        Cursor c(img_ + blobs_.offset + index, blobs_.size - index);
        uint32_t len = c.Compressed();
        if (len > c.Remaining()) Bad("blob runs past its heap");
        return Cursor(c.Here(), len);
    }

    // The index counts whole 16-byte entries from 1, so index 2 starts at byte 16. Index 0 means
    // no GUID and gives sixteen zero bytes.
    std::array<uint8_t, 16> Guid(uint32_t index) const {
        std::array<uint8_t, 16> g{};
        if (index == 0) return g;
        // Widened before the multiplication, since a 4-byte index times 16 does not fit in 32
        // bits.
        uint64_t off = (static_cast<uint64_t>(index) - 1) * 16;
        if (off + 16 > guids_.size) Bad("guid index out of range");
        std::memcpy(g.data(), img_ + guids_.offset + off, 16);
        return g;
    }

    // --- tables -----------------------------------------------------------------------------

    void ReadTables() {
        // The tables are stored under one of two stream names, and the first takes precedence if
        // both are present.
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
        // Each flag widens every column that points into that heap from two to four bytes.
        // ColumnSize needs these values, so they are set before any layout is computed.
        stringSize_ = (heapSizes & 0x01) ? 4 : 2;
        guidSize_ = (heapSizes & 0x02) ? 4 : 2;
        blobSize_ = (heapSizes & 0x04) ? 4 : 2;
        // An unknown table has no known row size, so nothing after it could be located; any bit
        // from kTableCount up is refused.
        if (valid >> kTableCount) Bad("unknown metadata tables");
        for (int t = 0; t < kTableCount; ++t) {
            if (valid & (uint64_t{1} << t)) {
                // Counts are stored only for tables whose bit is set, in ascending table order. A
                // table without a bit keeps zero rows.
                tables_[t].rows = c.U32();
                // A token leaves 24 bits for the row. The limit also means that adding one to a
                // row count, or shifting a row left by two, cannot overflow 32 bits.
                if (tables_[t].rows > 0x00FFFFFF) Bad("too many rows");
            }
        }
        if (heapSizes & 0x40) c.U32();  // extra data
        const auto& schemas = Schemas();
        // The rows begin directly after the counts.
        size_t offset = it->second.offset + c.Position();
        size_t end = it->second.offset + it->second.size;
        // This must be a second loop: the width of an index column depends on the row count of the
        // table it points to, which may have a higher number than the table being laid out.
        for (int t = 0; t < kTableCount; ++t) {
            TableInfo& ti = tables_[t];
            size_t rowSize = 0;
            for (const Col& col : schemas[static_cast<size_t>(t)]) {
                size_t sz = ColumnSize(col);
                ti.colOffset.push_back(rowSize);
                ti.colSize.push_back(sz);
                rowSize += sz;
            }
            // Tables without rows get a layout too but take up no bytes, so the next table starts
            // at the same offset.
            ti.rowSize = rowSize;
            ti.offset = offset;
            uint64_t bytes = static_cast<uint64_t>(ti.rows) * rowSize;
            // Once this holds for every table, Get can locate any cell from the row number alone,
            // without checking it against the file again.
            if (bytes > end - offset) Bad("metadata tables run past their stream");
            offset += static_cast<size_t>(bytes);
        }
        // Build reads row 0 of this table without testing that it exists.
        if (tables_[kModule].rows == 0) Bad("no module row");
    }

    // Widths are not stored per column; they follow from heap flags and row counts. A wrong width
    // would misplace all later data, so the limits here must match the file format exactly.
    size_t ColumnSize(const Col& col) const {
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
                // 0xFFFF rows still fit a 2-byte index, because rows count from 1 and 0 means
                // none.
                return tables_[col.arg].rows < 0x10000 ? 2 : 4;
            case Col::CodedIndex: {
                const CodedInfo& ci = CodedTables(static_cast<Coded>(col.arg));
                uint32_t maxRows = 0;
                // The largest table that the tag can select decides the width for every value in
                // the column.
                for (uint8_t t : ci.tables) {
                    if (t != kUnused) maxRows = std::max(maxRows, tables_[t].rows);
                }
                // The tag bits reduce the room for the row. With 2 tag bits a 2-byte column serves
                // tables of fewer than 1 << 14 = 16384 rows; with 5 tag bits the limit is 2048.
                return maxRows < (1u << (16 - ci.bits)) ? 2 : 4;
            }
        }
        return 4;
    }

    uint32_t Rows(uint8_t table) const { return tables_[table].rows; }

    // Column value of a 0-based row.
    uint32_t Get(uint8_t table, uint32_t row, size_t col) const {
        // The row is 0-based here, whereas indexes stored in the file are 1-based, so callers
        // subtract one first. The column number is not checked and must exist in the table's
        // schema.
        const TableInfo& ti = tables_[table];
        if (row >= ti.rows) Bad("row out of range");
        size_t off = ti.offset + row * ti.rowSize + ti.colOffset[col];
        Cursor c(img_ + off, ti.colSize[col]);
        return c.UN(ti.colSize[col]);
    }

    // A decoded coded index. Its row is still 1-based and may be 0, so test it before subtracting
    // one.
    struct CodedRef {
        uint8_t table = kUnused;
        uint32_t row = 0;  // 1-based, 0 = null
    };

    // Splits the value into tag and row. For TypeDefOrRef, 0x0E is binary 1110: tag 2 selects
    // TypeSpec and the row is 3.
    CodedRef Decode(Coded kind, uint32_t value) const {
        const CodedInfo& ci = CodedTables(kind);
        uint32_t tag = value & ((1u << ci.bits) - 1);
        if (tag >= ci.tables.size() || ci.tables[tag] == kUnused) Bad("bad coded index");
        CodedRef r{ci.tables[tag], value >> ci.bits};
        // Row 0 passes, since null is legal in some columns; each caller decides whether to skip
        // it or reject it.
        if (r.row > Rows(r.table)) Bad("coded index out of range");
        return r;
    }

    // A 1-based index column into another table, checked (rows + 1 allowed for list starts).
    uint32_t ListStart(uint8_t table, uint32_t row, size_t col, uint8_t target) const {
        uint32_t v = Get(table, row, col);
        // A start of rows + 1 stands for an empty list at the end of the target table.
        if (v == 0 || v > Rows(target) + 1) Bad("list index out of range");
        return v;
    }

    // Rows [first, last) of the child list of row `row` (0-based) in `table`.
    std::pair<uint32_t, uint32_t> ListRange(uint8_t table, uint32_t row, size_t col,
                                            uint8_t target) const {
        // Only the start of each list is stored; it ends where the next row's list starts, and the
        // last row's list runs to the end of the target table. With two types whose method lists
        // start at 1 and 4 and six methods in all, the ranges are [0, 3) and [3, 6).
        uint32_t first = ListStart(table, row, col, target);
        uint32_t last =
            row + 1 < Rows(table) ? ListStart(table, row + 1, col, target) : Rows(target) + 1;
        if (last < first) Bad("child lists out of order");
        // Converted from 1-based to 0-based here, so callers loop over the range and pass the
        // values on without adjusting them.
        return {first - 1, last - 1};
    }

    // Lists may go through a pointer table that puts the members in another order. If that table
    // has no rows, the list position is the row itself; otherwise the position selects an entry
    // that holds the 1-based row. Both argument and result are 0-based.
    uint32_t Indirect(uint8_t ptrTable, uint8_t target, uint32_t index) const {
        if (Rows(ptrTable) == 0) return index;
        uint32_t v = Get(ptrTable, index, 0);
        if (v == 0 || v > Rows(target)) Bad("pointer table entry out of range");
        return v - 1;
    }

    // --- signatures -------------------------------------------------------------------------

    static const char* PrimitiveName(ElementType e) {
        // Returns null for element types that need more data to be read, and ReadType uses that to
        // tell the two groups apart.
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

    // Separate from PrimitiveName because Void, String and Object have fixed names too but are not
    // value types.
    static bool IsPrimitiveValue(ElementType e) {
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

    // Each modifier is a marker byte followed by a compressed type reference. Both are read and
    // dropped, so modified types get the same names as plain ones. Several may follow one another,
    // and the loop also ends when the data does.
    void SkipCustomMods(Cursor& c) {
        while (c.Remaining() > 0) {
            uint8_t b = *c.Here();
            if (b != 0x1f && b != 0x20) return;
            c.U8();
            c.Compressed();
        }
    }

    // Decodes the compact type reference used in signatures: the low two bits choose TypeDef,
    // TypeRef or TypeSpec and the rest is the 1-based row. The value 0x15 has tag 1 and row 5, the
    // fifth TypeRef. Build also encodes table columns this way so that they resolve along the same
    // path.
    SigType TypeDefOrRefEncoded(uint32_t coded, int depth) {
        uint32_t tag = coded & 3;
        uint32_t row = coded >> 2;
        if (row == 0) Bad("null type in a signature");
        switch (tag) {
            case 0:
                if (row > Rows(kTypeDef)) Bad("type definition out of range");
                return TypeDefSig(row - 1);
            case 1:
                if (row > Rows(kTypeRef)) Bad("type reference out of range");
                // The depth goes up for references and TypeSpecs because both can lead to further
                // rows; a definition ends the chain.
                return TypeRefSig(row - 1, depth + 1);
            case 2:
                if (row > Rows(kTypeSpec)) Bad("TypeSpec row out of range");
                return TypeSpecSig(row - 1, depth + 1);
            default:
                Bad("bad type-def-or-ref tag");
        }
    }

    // Relies on typeDefNames_, so it cannot be used before Build has formed the full names. The
    // element is set to Class for every definition; ReadType replaces it where the signature says
    // otherwise.
    SigType TypeDefSig(uint32_t index) const {
        SigType t;
        t.element = ElementType::Class;
        t.fullName = typeDefNames_.at(index);
        t.definitionName = t.fullName;
        t.typeDefIndex = static_cast<int32_t>(index);
        return t;
    }

    // Resolves a reference to its full name, going outwards through enclosing references for
    // nested types. It returns a copy, so callers may change the element or names without touching
    // the cached entry.
    SigType TypeRefSig(uint32_t index, int depth) {
        if (depth > kMaxSignatureDepth) Bad("type references nest too deep");
        if (auto it = typeRefCache_.find(index); it != typeRefCache_.end()) return it->second;
        uint32_t scope = Get(kTypeRef, index, 0);
        std::string name = String(Get(kTypeRef, index, 1));
        std::string ns = String(Get(kTypeRef, index, 2));
        CodedRef r = Decode(Coded::ResolutionScope, scope);
        SigType t;
        t.element = ElementType::Class;
        // A reference whose scope is another TypeRef is nested in that type. Its name joins the
        // outer name with a slash, as in N.Outer/Inner, and its own namespace is not used.
        if (r.table == kTypeRef && r.row != 0) {
            // Catches the shortest circle directly; longer ones end at the depth limit.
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
        // Stored only when complete, so a circular chain never finds a half-built entry and still
        // runs into the depth limit.
        typeRefCache_[index] = t;
        return t;
    }

    // Parses a TypeSpec row once and returns copies from then on. The cached form keeps
    // placeholders such as !0, since the same row can be used by types whose parameters have
    // different names; callers put the names in afterwards.
    SigType TypeSpecSig(uint32_t index, int depth) {
        if (depth > kMaxSignatureDepth) Bad("TypeSpec signatures nest too deep");
        if (auto it = typeSpecCache_.find(index); it != typeSpecCache_.end()) return it->second;
        Cursor c = Blob(Get(kTypeSpec, index, 0));
        // Goes back into ReadType with a raised depth, so a TypeSpec that contains itself fails at
        // the limit instead of recursing without end.
        SigType t = ReadType(c, depth + 1);
        typeSpecCache_[index] = t;
        return t;
    }

    // Reads one complete type from the cursor and leaves the cursor just behind it, which callers
    // reading lists of types depend on. Element types of pointers, references and arrays are
    // stored in genericArguments, so that later code can walk all composite types the same way.
    SigType ReadType(Cursor& c, int depth) {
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
                // The referenced row does not say whether the type is a value type; the leading
                // byte of the signature does. It is therefore written over the Class default in
                // the returned copy.
                SigType r = TypeDefOrRefEncoded(c.Compressed(), depth);
                r.element = e;
                r.isValueType = e == ElementType::ValueType;
                return r;
            }
            case ElementType::Ptr:
            case ElementType::ByRef: {
                // definitionName takes the name of the type pointed to, without the suffix,
                // whereas arrays use their full name for both.
                SigType inner = ReadType(c, depth + 1);
                t.fullName = inner.fullName + (e == ElementType::Ptr ? "*" : "&");
                t.definitionName = inner.fullName;
                t.genericArguments.push_back(std::move(inner));
                return t;
            }
            case ElementType::SzArray: {
                SigType inner = ReadType(c, depth + 1);
                // Tested before the suffix is added, so the text being built stays bounded as
                // types nest.
                if (inner.fullName.size() > kMaxTypeNameLength) Bad("type name too long");
                t.fullName = inner.fullName + "[]";
                t.definitionName = t.fullName;
                t.genericArguments.push_back(std::move(inner));
                return t;
            }
            case ElementType::Array: {
                SigType inner = ReadType(c, depth + 1);
                uint32_t rank = c.Compressed();
                uint32_t sizes = c.Compressed();
                // Each compressed number needs at least one byte, so a count above the bytes left
                // cannot be right and is refused before the loop.
                if (sizes > c.Remaining()) Bad("bad array shape");
                // Sizes and lower bounds are not kept, but they must be read because the next type
                // may follow directly.
                for (uint32_t i = 0; i < sizes; ++i) c.Compressed();
                uint32_t bounds = c.Compressed();
                if (bounds > c.Remaining()) Bad("bad array shape");
                for (uint32_t i = 0; i < bounds; ++i) c.Compressed();
                if (rank == 0 || rank > 32) Bad("bad array rank");
                // The number of commas is one less than the rank: rank 3 gives [,,]. The rank
                // check above keeps rank - 1 from wrapping at zero and the text short.
                t.fullName = inner.fullName + "[" + std::string(rank - 1, ',') + "]";
                t.definitionName = t.fullName;
                t.genericArguments.push_back(std::move(inner));
                return t;
            }
            case ElementType::GenericInst: {
                uint8_t kind = c.U8();
                // The byte says whether the generic type is a value type (0x11) or a class (0x12).
                // The type reference that follows does not carry this.
                if (kind != 0x11 && kind != 0x12) Bad("bad generic instance");
                SigType def = TypeDefOrRefEncoded(c.Compressed(), depth);
                uint32_t count = c.Compressed();
                if (count == 0 || count > c.Remaining()) Bad("bad generic argument count");
                // definitionName stays the open type's name while fullName gains the arguments. A
                // type N.Pair with two arguments has the definition N.Pair and the full name
                // N.Pair<System.Int32,System.String>.
                t.definitionName = def.fullName;
                t.typeDefIndex = def.typeDefIndex;
                t.isValueType = kind == 0x11;
                t.fullName = def.fullName + "<";
                for (uint32_t i = 0; i < count; ++i) {
                    SigType a = ReadType(c, depth + 1);
                    if (i) t.fullName += ",";
                    t.fullName += a.fullName;
                    // Tested after each argument, because names can grow quickly: if each TypeSpec
                    // used the previous one for both of its two arguments, the length would at
                    // least double per level.
                    if (t.fullName.size() > kMaxTypeNameLength) Bad("type name too long");
                    t.genericArguments.push_back(std::move(a));
                }
                t.fullName += ">";
                return t;
            }
            case ElementType::Var:
            case ElementType::MVar: {
                // Signatures know generic parameters only by number. A type's parameter is written
                // !0 and a method's !!0 until NameGenericParameters replaces the placeholder.
                t.genericParameterNumber = c.Compressed();
                t.fullName =
                    (e == ElementType::Var ? "!" : "!!") + std::to_string(t.genericParameterNumber);
                t.definitionName = t.fullName;
                return t;
            }
            case ElementType::FnPtr: {
                // The signature behind a function pointer is parsed only to move the cursor past
                // it; the type is named like a native integer.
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

    // Starts at the head byte and reads generic count, parameter count, return type and parameters
    // in that order. The bytes 20 01 01 08 describe an instance method with one Int32 parameter
    // that returns Void.
    MethodSig ReadMethodSig(Cursor& c, int depth) {
        if (depth > kMaxSignatureDepth) Bad("signature nests too deep");
        MethodSig s;
        uint8_t head = c.U8();
        // The low four bits are the calling convention. Field, locals, property and method
        // instance signatures have higher values there and are refused.
        if ((head & 0x0f) > 0x05) Bad("not a method signature");
        s.hasThis = head & 0x20;
        s.explicitThis = head & 0x40;
        s.callingConvention = head & 0x0f;
        // The count is present only when this flag is set; reading it regardless would take the
        // parameter count in its place.
        if (head & 0x10) s.genericParameterCount = c.Compressed();
        uint32_t count = c.Compressed();
        // Every parameter takes at least one byte, so this bounds the memory reserved below by the
        // size of the blob.
        if (count > c.Remaining()) Bad("bad parameter count");
        s.returnType = ReadRetOrParam(c, depth, nullptr);
        s.parameters.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            if (c.Remaining() > 0 && *c.Here() == 0x41) c.U8();  // sentinel of a vararg call
            ParamInfo p;
            p.type = ReadRetOrParam(c, depth, &p.byRef);
            s.parameters.push_back(std::move(p));
        }
        return s;
    }

    // Splits a by-reference marker off the type: a parameter `ref int` comes back as System.Int32
    // with *byRef set. Callers that pass null, as for return and property types, receive the type
    // referred to and no mark.
    SigType ReadRetOrParam(Cursor& c, int depth, bool* byRef) {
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

    SigType ReadFieldSig(uint32_t blob) {
        Cursor c = Blob(blob);
        // The leading 0x06 marks a field signature. Without this test a method signature's head
        // byte and counts would be read as a type.
        if (c.U8() != 0x06) Bad("not a field signature");
        return ReadType(c, 0);
    }

    // Names generic parameters inside a signature type ("!0" -> "T").
    static void NameGenericParameters(SigType& t, const std::vector<std::string>& typeParams,
                                      const std::vector<std::string>& methodParams, int depth = 0) {
        // Works from the inside out: a placeholder takes its name from the matching list, and a
        // composite type rebuilds its own name only if a part changed. With type parameters K and
        // V, N.Map<!0,!1> becomes N.Map<K,V>. Numbers beyond the list keep their placeholder.
        if (depth > kMaxSignatureDepth) return;
        bool changed = false;
        // Very long parameter names are not put in. The length limit of ReadType is not applied
        // again here, so this keeps rebuilt names from growing greatly.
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
            // Comparing the name before and after avoids rebuilding the text of types that contain
            // no generic parameters.
            std::string before = a.fullName;
            NameGenericParameters(a, typeParams, methodParams, depth + 1);
            changed = changed || before != a.fullName;
        }
        if (!changed) return;
        switch (t.element) {
            case ElementType::GenericInst: {
                // Starts from definitionName, which has no arguments in it; fullName still holds
                // the old list.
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

    // --- custom attributes ------------------------------------------------------------------

    CustomAttributeInfo ReadAttribute(uint32_t row) {
        // Finds the constructor first, because the argument blob carries no types for its
        // positional values and can only be read along the constructor's parameter list. It needs
        // methodOwner_ and the module's member references, so it runs late in Build.
        CustomAttributeInfo a;
        CodedRef type = Decode(Coded::CustomAttributeType, Get(kCustomAttribute, row, 1));
        if (type.row == 0) Bad("custom attribute without constructor");
        MethodSig ctor;
        if (type.table == kMethodDef) {
            // A constructor defined in this module has no column naming its type, so the type is
            // looked up through the owner map.
            uint32_t method = type.row - 1;
            auto owner = methodOwner_.find(method);
            if (owner == methodOwner_.end()) Bad("attribute constructor without declaring type");
            a.typeName = typeDefNames_[owner->second];
            Cursor sc = Blob(Get(kMethodDef, method, 4));
            ctor = ReadMethodSig(sc, 0);
        } else {
            const MemberRefInfo& m = MemberRef(type.row - 1);
            // Uses the definition name, so an attribute of a generic type is listed under the open
            // type without its arguments.
            a.typeName = m.parent.definitionName;
            ctor = m.methodSignature;
        }
        Cursor blob = Blob(Get(kCustomAttribute, row, 2));
        // The raw bytes are kept whatever the decoder makes of them. The cursor is passed on by
        // value, so decoding does not disturb this one.
        a.blob.assign(blob.Here(), blob.Here() + blob.Size());
        DecodeAttributeArguments(blob, ctor, a);
        return a;
    }

    void DecodeAttributeArguments(Cursor c, const MethodSig& ctor, CustomAttributeInfo& a) {
        // Decoding stops quietly at the first argument type it does not know; a short or
        // malformed blob leaves the arguments undecoded rather than failing the load.
        if (c.Remaining() < 2 || c.U16() != 0x0001) return;
        // Collected aside and handed over only when every parameter has been read, so that
        // `arguments` never holds part of a list.
        std::vector<runtime::Object> args;
        for (const ParamInfo& p : ctor.parameters) {
            if (c.Remaining() == 0) return;
            switch (p.type.element) {
                case ElementType::Boolean:
                    args.push_back(runtime::Box(c.U8() != 0));
                    break;
                case ElementType::Char:
                case ElementType::U2:
                    // Types narrower than 32 bits are widened to int32. The signed ones are first
                    // cast to their own width so that the sign carries over: the I1 byte 0xFF
                    // becomes -1, not 255.
                    args.push_back(runtime::Box(static_cast<int32_t>(c.U16())));
                    break;
                case ElementType::I2:
                    args.push_back(
                        runtime::Box(static_cast<int32_t>(static_cast<int16_t>(c.U16()))));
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
                    // Widened to 64 bits because the upper half of the unsigned range does not fit
                    // in int32.
                    args.push_back(runtime::Box(static_cast<int64_t>(c.U32())));
                    break;
                case ElementType::I8:
                    args.push_back(runtime::Box(static_cast<int64_t>(c.U64())));
                    break;
                case ElementType::U8:
                    args.push_back(runtime::Box(c.U64()));
                    break;
                case ElementType::R4: {
                    uint32_t bits = c.U32();
                    float f;
                    // Copies the bit pattern; a cast from the integer would convert its numeric
                    // value instead.
                    std::memcpy(&f, &bits, 4);
                    args.push_back(runtime::Box(f));
                    break;
                }
                case ElementType::R8: {
                    uint64_t bits = c.U64();
                    double d;
                    std::memcpy(&d, &bits, 8);
                    args.push_back(runtime::Box(d));
                    break;
                }
                case ElementType::String: {
                    // 0xFF marks a null string. It cannot begin a compressed length, so it is not
                    // confused with an empty string, whose length byte is 0.
                    if (*c.Here() == 0xFF) {
                        c.U8();
                        args.push_back(nullptr);
                        break;
                    }
                    uint32_t len = c.Compressed();
                    // Checked before the string is built, since the copy reads directly from the
                    // buffer.
                    c.Need(len);
                    args.push_back(
                        runtime::Box(std::string(reinterpret_cast<const char*>(c.Here()), len)));
                    c.Skip(len);
                    break;
                }
                default:
                    // Enum, Type, object and array parameters end up here. Their size or form
                    // cannot be told from the element type alone, so the arguments after them
                    // could not be located either.
                    return;
            }
        }
        // Reached only if all constructor parameters were read, so a constructor without
        // parameters counts as decoded with an empty list. Named arguments that follow in the blob
        // stay available only in its raw bytes.
        a.arguments = std::move(args);
        a.argumentsDecoded = true;
    }

    // The reference points into a vector that Build has finished filling by the time attributes
    // are read; adding entries later could invalidate it.
    const MemberRefInfo& MemberRef(uint32_t index) {
        if (index >= module_.memberReferences.size()) Bad("member reference out of range");
        return module_.memberReferences[index];
    }

    // --- building the description -----------------------------------------------------------

    void Build() {
        // Joins the table rows into types and members. Type names and generic parameters come
        // first because signatures need them, method owners before member references, and members
        // before everything that looks them up by row, such as accessors, attributes, constants
        // and constraints.
        module_.moduleName = String(Get(kModule, 0, 1));
        module_.mvid = Guid(Get(kModule, 0, 2));
        // A module without an assembly row is accepted and leaves the assembly name and version at
        // their defaults.
        if (Rows(kAssembly) > 0) {
            for (size_t i = 0; i < 4; ++i) {
                module_.assemblyVersion[i] = static_cast<uint16_t>(Get(kAssembly, 0, 1 + i));
            }
            module_.assemblyName = String(Get(kAssembly, 0, 7));
        }
        for (uint32_t i = 0; i < Rows(kAssemblyRef); ++i) {
            module_.assemblyReferences.push_back(String(Get(kAssemblyRef, i, 6)));
        }

        const uint32_t typeCount = Rows(kTypeDef);
        // Sized once, so that the indexes and pointers into this vector taken below stay valid.
        module_.types.resize(typeCount);
        // Names first: nesting needs every name before full names can be formed.
        std::vector<int32_t> enclosing(typeCount, -1);
        for (uint32_t i = 0; i < Rows(kNestedClass); ++i) {
            uint32_t nested = Get(kNestedClass, i, 0);
            uint32_t outer = Get(kNestedClass, i, 1);
            if (nested == 0 || nested > typeCount || outer == 0 || outer > typeCount) {
                Bad("nested class row out of range");
            }
            // Stored 0-based, with -1 for types that are not nested.
            enclosing[nested - 1] = static_cast<int32_t>(outer - 1);
        }
        for (uint32_t i = 0; i < typeCount; ++i) {
            TypeInfo& t = module_.types[i];
            // Tokens hold the table number in the top byte and the 1-based row below it, so index
            // 0 becomes 0x02000001.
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
            // Walks outwards from the type and puts each enclosing name in front. Only the
            // outermost type adds its namespace, which gives N.Outer/Inner, the same form that
            // TypeRefSig produces and looks up.
            for (uint32_t guard = 0;; ++guard) {
                // A circle of enclosing types would never end. The fixed limit also refuses real
                // nesting of more than 65 types in one chain.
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
            // emplace keeps the first entry, so of two definitions with the same full name the
            // lower row is the one references resolve to.
            defByName_.emplace(full, i);
        }

        // Generic parameters of types and methods.
        std::map<uint32_t, std::vector<std::pair<uint16_t, std::string>>> typeGenerics;
        std::map<uint32_t, std::vector<std::pair<uint16_t, std::string>>> methodGenerics;
        for (uint32_t i = 0; i < Rows(kGenericParam); ++i) {
            uint16_t number = static_cast<uint16_t>(Get(kGenericParam, i, 0));
            CodedRef owner = Decode(Coded::TypeOrMethodDef, Get(kGenericParam, i, 2));
            if (owner.row == 0) Bad("generic parameter without owner");
            std::string name = String(Get(kGenericParam, i, 3));
            auto& list = owner.table == kTypeDef ? typeGenerics[owner.row - 1]
                                                 : methodGenerics[owner.row - 1];
            list.emplace_back(number, std::move(name));
            // Recorded for every row, in row order, because constraints name their parameter by
            // its row in this table.
            genericParamOwners_.push_back({owner, number});
        }
        // Sorts by parameter number, so that the position in the result matches the number used in
        // signatures. It takes its argument by value and can move the names out without emptying
        // the maps.
        auto ordered = [](std::vector<std::pair<uint16_t, std::string>> v) {
            std::sort(v.begin(), v.end());
            std::vector<std::string> names;
            for (auto& [n, s] : v) names.push_back(std::move(s));
            return names;
        };
        for (auto& [row, list] : typeGenerics) {
            module_.types[row].genericParameters = ordered(list);
        }

        // Member lists and owners.
        for (uint32_t i = 0; i < typeCount; ++i) {
            // A separate pass ahead of the main one: member references can have a method as
            // parent, and need its type before the full method descriptions exist.
            auto [mFirst, mLast] = ListRange(kTypeDef, i, 5, kMethodDef);
            for (uint32_t m = mFirst; m < mLast; ++m) {
                methodOwner_[Indirect(kMethodPtr, kMethodDef, m)] = i;
            }
        }

        // Member references (their signatures name types, which may be nested references).
        for (uint32_t i = 0; i < Rows(kMemberRef); ++i) {
            MemberRefInfo m;
            CodedRef parent = Decode(Coded::MemberRefParent, Get(kMemberRef, i, 0));
            m.name = String(Get(kMemberRef, i, 1));
            // With a null parent the entry is kept and its parent stays empty, so that positions
            // in the list still match row numbers.
            if (parent.row != 0) {
                switch (parent.table) {
                    case kTypeDef:
                        m.parent = TypeDefSig(parent.row - 1);
                        break;
                    case kTypeRef:
                        m.parent = TypeRefSig(parent.row - 1, 0);
                        break;
                    case kTypeSpec:
                        m.parent = TypeSpecSig(parent.row - 1, 0);
                        break;
                    case kModuleRef:
                        m.parent.fullName = "<Module>";
                        m.parent.definitionName = m.parent.fullName;
                        break;
                    default: {
                        // The only table left for this branch is MethodDef; the reference then
                        // takes the type that declares the method as its parent.
                        auto owner = methodOwner_.find(parent.row - 1);
                        if (owner != methodOwner_.end()) m.parent = TypeDefSig(owner->second);
                        break;
                    }
                }
            }
            Cursor sc = Blob(Get(kMemberRef, i, 2));
            // Fields and methods share this table, and the first signature byte tells them apart.
            // It is only looked at here, because ReadMethodSig expects to read the head byte
            // itself.
            if (sc.Remaining() > 0 && *sc.Here() == 0x06) {
                sc.U8();
                m.isField = true;
                m.fieldType = ReadType(sc, 0);
            } else {
                m.methodSignature = ReadMethodSig(sc, 0);
            }
            module_.memberReferences.push_back(std::move(m));
        }
        // Fills the list in row order, so that token row n is entry n - 1. Exception clause checks
        // rely on its size matching the table.
        for (uint32_t i = 0; i < Rows(kTypeRef); ++i) {
            module_.typeReferences.push_back(TypeRefSig(i, 0));
        }

        for (uint32_t i = 0; i < typeCount; ++i) {
            TypeInfo& t = module_.types[i];
            CodedRef ext = Decode(Coded::TypeDefOrRef, Get(kTypeDef, i, 3));
            // A null base is legal, as for System.Object and for interfaces, and leaves `extends`
            // unset.
            if (ext.row != 0) {
                uint32_t tag = ext.table == kTypeDef ? 0 : ext.table == kTypeRef ? 1 : 2;
                // Packs table and row back into the form used in signatures, so that one routine
                // resolves both. TypeRef row 5 becomes (5 << 2) | 1 = 21. The same conversion is
                // used below for interfaces, events and constraints.
                t.extends = TypeDefOrRefEncoded((ext.row << 2) | tag, 0);
                NameGenericParameters(*t.extends, t.genericParameters, {});
            }

            auto [fFirst, fLast] = ListRange(kTypeDef, i, 4, kField);
            for (uint32_t f = fFirst; f < fLast; ++f) {
                uint32_t row = Indirect(kFieldPtr, kField, f);
                FieldInfo fi;
                fi.token = 0x04000000 | (row + 1);
                fi.flags = static_cast<uint16_t>(Get(kField, row, 0));
                fi.name = String(Get(kField, row, 1));
                fi.type = ReadFieldSig(Get(kField, row, 2));
                NameGenericParameters(fi.type, t.genericParameters, {});
                // The current size is the position the field is about to take, so this must come
                // before the push_back. Attributes, constants and data addresses find the field
                // through this map.
                fieldIndex_[row] = {i, static_cast<uint32_t>(t.fields.size())};
                t.fields.push_back(std::move(fi));
            }

            auto [mFirst, mLast] = ListRange(kTypeDef, i, 5, kMethodDef);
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
                // The method's own parameter names must be set before its signature is renamed, or
                // !! placeholders would remain.
                if (auto g = methodGenerics.find(row); g != methodGenerics.end()) {
                    mi.genericParameters = ordered(g->second);
                }
                NameGenericParameters(mi.signature.returnType, t.genericParameters,
                                      mi.genericParameters);
                for (auto& p : mi.signature.parameters) {
                    NameGenericParameters(p.type, t.genericParameters, mi.genericParameters);
                }
                // Parameter rows: sequence 0 is the return value, 1..n the parameters.
                auto [pFirst, pLast] = ListRange(kMethodDef, row, 5, kParam);
                for (uint32_t p = pFirst; p < pLast; ++p) {
                    uint32_t prow = Indirect(kParamPtr, kParam, p);
                    uint16_t pflags = static_cast<uint16_t>(Get(kParam, prow, 0));
                    uint16_t seq = static_cast<uint16_t>(Get(kParam, prow, 1));
                    // Sequence numbers are 1-based and parameter rows may be missing, so names are
                    // matched by number, not by row order. Rows for the return value or beyond the
                    // signature are passed over.
                    if (seq >= 1 && seq <= mi.signature.parameters.size()) {
                        auto& pi = mi.signature.parameters[seq - 1];
                        pi.name = String(Get(kParam, prow, 2));
                        pi.flags = pflags;
                        paramIndex_[prow] = {i, static_cast<uint32_t>(t.methods.size()),
                                             static_cast<uint32_t>(seq - 1)};
                    }
                }
                // Holds type index and position in that type's method list, taken before the
                // method is added.
                methodIndex_[row] = {i, static_cast<uint32_t>(t.methods.size())};
                t.methods.push_back(std::move(mi));
            }
        }

        for (uint32_t i = 0; i < Rows(kInterfaceImpl); ++i) {
            uint32_t cls = Get(kInterfaceImpl, i, 0);
            if (cls == 0 || cls > typeCount) Bad("interface implementation out of range");
            CodedRef itf = Decode(Coded::TypeDefOrRef, Get(kInterfaceImpl, i, 1));
            if (itf.row == 0) Bad("interface implementation without interface");
            uint32_t tag = itf.table == kTypeDef ? 0 : itf.table == kTypeRef ? 1 : 2;
            SigType s = TypeDefOrRefEncoded((itf.row << 2) | tag, 0);
            // Placeholders in an interface such as N.IList<!0> refer to the implementing type's
            // parameters, so its names are the ones put in.
            NameGenericParameters(s, module_.types[cls - 1].genericParameters, {});
            module_.types[cls - 1].interfaces.push_back(std::move(s));
        }

        // Must follow the loop over types, since accessors are found through methodIndex_.
        BuildPropertiesAndEvents();

        for (uint32_t i = 0; i < Rows(kCustomAttribute); ++i) {
            CodedRef parent = Decode(Coded::HasCustomAttribute, Get(kCustomAttribute, i, 0));
            if (parent.row == 0) continue;
            // Points into vectors that no longer grow at this stage, so it stays valid while
            // ReadAttribute runs.
            std::vector<CustomAttributeInfo>* target = nullptr;
            switch (parent.table) {
                case kTypeDef:
                    target = &module_.types[parent.row - 1].attributes;
                    break;
                case kMethodDef: {
                    auto it = methodIndex_.find(parent.row - 1);
                    if (it != methodIndex_.end()) {
                        target =
                            &module_.types[it->second.first].methods[it->second.second].attributes;
                    }
                    break;
                }
                case kField: {
                    auto it = fieldIndex_.find(parent.row - 1);
                    if (it != fieldIndex_.end()) {
                        target =
                            &module_.types[it->second.first].fields[it->second.second].attributes;
                    }
                    break;
                }
                case kAssembly:
                    target = &module_.assemblyAttributes;
                    break;
                // Attributes on other parents, such as parameters or properties, are not
                // collected, and their constructors and blobs are not examined.
                default:
                    break;
            }
            if (target) target->push_back(ReadAttribute(i));
        }

        BuildOwners();
        BuildSignatureTables();
        BuildImplementationTables();
        BuildConstants();
        BuildLayouts();
        BuildConstraints();
    }

    // Rebuilds the metadata token from a decoded index: MethodDef (table 6) row 5 gives
    // 0x06000005. The row must still be 1-based.
    static uint32_t Token(CodedRef r) { return (static_cast<uint32_t>(r.table) << 24) | r.row; }

    // A 1-based TypeDef index column, checked.
    uint32_t TypeDefColumn(uint8_t table, uint32_t row, size_t col, const char* what) const {
        // The value is returned 1-based, as stored, so callers subtract one before indexing the
        // types. `what` only serves the error text.
        uint32_t v = Get(table, row, col);
        if (v == 0 || v > Rows(kTypeDef)) Bad(std::string(what) + " names a type out of range");
        return v;
    }

    void BuildOwners() {
        // Turns the lookup map into a plain array indexed by row - 1. Methods that no type lists
        // keep the pair -1, -1.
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

    void BuildSignatureTables() {
        // Every row is stored in order and under its placeholder names, so that token row n is
        // entry n - 1.
        for (uint32_t i = 0; i < Rows(kTypeSpec); ++i) {
            module_.typeSpecs.push_back(TypeSpecSig(i, 0));
        }
        for (uint32_t i = 0; i < Rows(kStandAloneSig); ++i) {
            Cursor c = Blob(Get(kStandAloneSig, i, 0));
            if (c.Remaining() == 0) Bad("empty stand-alone signature");
            uint8_t kind = *c.Here();
            // The three lists get one entry for each row whatever its kind, so that one row number
            // indexes them all. For a field signature the locals stay empty and the method unset,
            // and only the kind tells what it was.
            std::vector<LocalVar> locals;
            std::optional<MethodSig> method;
            // The kind byte has only been looked at; ReadLocals and ReadMethodSig both read it
            // themselves.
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
            // A method instance signature is 0x0A, a count and that many types: 0A 01 08 is a
            // single Int32 argument.
            if (c.U8() != 0x0A) Bad("not a generic method instance signature");
            uint32_t count = c.Compressed();
            if (count == 0 || count > c.Remaining()) Bad("bad generic method argument count");
            // Placeholders are kept, as a row does not say in which method's context it will be
            // used.
            for (uint32_t a = 0; a < count; ++a) spec.instantiation.push_back(ReadType(c, 0));
            module_.methodSpecs.push_back(std::move(spec));
        }
    }

    std::vector<LocalVar> ReadLocals(Cursor& c) {
        c.U8();  // 0x07
        uint32_t count = c.Compressed();
        if (count > c.Remaining()) Bad("bad local variable count");
        // The count was checked against the bytes left, so this allocation is bounded by the size
        // of the blob.
        std::vector<LocalVar> locals(count);
        for (LocalVar& local : locals) {
            // Custom modifiers and the pinned mark may alternate, so both are tried again until
            // neither is found.
            for (;;) {
                SkipCustomMods(c);
                if (c.Remaining() > 0 && *c.Here() == 0x45) {  // pinned
                    c.U8();
                    local.pinned = true;
                    continue;
                }
                break;
            }
            // As with parameters, the marker is taken off and kept as a flag, so that `type` names
            // the type referred to.
            if (c.Remaining() > 0 && *c.Here() == static_cast<uint8_t>(ElementType::ByRef)) {
                c.U8();
                local.byRef = true;
            }
            local.type = ReadType(c, 0);
        }
        return locals;
    }

    void BuildImplementationTables() {
        // Body and declaration remain tokens, because either may be a method of this module or a
        // member reference.
        for (uint32_t i = 0; i < Rows(kMethodImpl); ++i) {
            MethodImplInfo impl;
            impl.classToken =
                0x02000000 | TypeDefColumn(kMethodImpl, i, 0, "method implementation");
            CodedRef body = Decode(Coded::MethodDefOrRef, Get(kMethodImpl, i, 1));
            CodedRef decl = Decode(Coded::MethodDefOrRef, Get(kMethodImpl, i, 2));
            if (body.row == 0 || decl.row == 0) Bad("method implementation without method");
            impl.body = Token(body);
            impl.declaration = Token(decl);
            module_.methodImpls.push_back(impl);
        }
    }

    void BuildConstants() {
        for (uint32_t i = 0; i < Rows(kConstant); ++i) {
            ConstantInfo k;
            // The column is two bytes wide, but the type is only the low byte; the other is
            // padding.
            k.type = static_cast<ElementType>(Get(kConstant, i, 0) & 0xFF);
            CodedRef parent = Decode(Coded::HasConstant, Get(kConstant, i, 1));
            if (parent.row == 0) Bad("constant without owner");
            k.parent = Token(parent);
            Cursor c = Blob(Get(kConstant, i, 2));
            k.value.assign(c.Here(), c.Here() + c.Size());
            // The length must match the type exactly, so that users of `value` can read it at its
            // full width without checking again.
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
                // The Class type stands for a null reference, stored as a 4-byte value.
                case ElementType::Class:
                    expected = 4;
                    break;
                case ElementType::I8:
                case ElementType::U8:
                case ElementType::R8:
                    expected = 8;
                    break;
                case ElementType::String:
                    // Strings have no fixed length but consist of 2-byte units. Rounding down to
                    // even makes an odd length fail the comparison: 5 gives 4. An empty string
                    // passes.
                    expected = k.value.size() & ~size_t{1};
                    break;
                default:
                    Bad("constant of an unsupported type");
            }
            if (k.value.size() != expected) Bad("constant value of the wrong size");
            // Field constants are also attached to their field for direct access. Those of
            // parameters and properties are reachable only through the module's list.
            if (parent.table == kField) {
                if (auto f = fieldIndex_.find(parent.row - 1); f != fieldIndex_.end()) {
                    module_.types[f->second.first].fields[f->second.second].constant = k;
                }
            }
            // The move comes last because the field above received a copy of the same value.
            module_.constants.push_back(std::move(k));
        }
    }

    void BuildLayouts() {
        for (uint32_t i = 0; i < Rows(kFieldRVA); ++i) {
            uint32_t rva = Get(kFieldRVA, i, 0);
            uint32_t field = Get(kFieldRVA, i, 1);
            if (field == 0 || field > Rows(kField)) Bad("field data names a field out of range");
            // A field that no type lists has no description to attach the address to, so the row
            // is passed over. The data itself is read later by FieldData.
            if (auto f = fieldIndex_.find(field - 1); f != fieldIndex_.end()) {
                module_.types[f->second.first].fields[f->second.second].rva = rva;
            }
        }
        for (uint32_t i = 0; i < Rows(kClassLayout); ++i) {
            TypeInfo& t = module_.types[TypeDefColumn(kClassLayout, i, 2, "class layout") - 1];
            // Recorded separately because packing and size may both be 0 in a row that is present.
            t.hasLayout = true;
            t.packingSize = static_cast<uint16_t>(Get(kClassLayout, i, 0));
            t.classSize = Get(kClassLayout, i, 1);
        }
    }

    void BuildConstraints() {
        // Gives each generic parameter a list, which stays empty if it has no constraints, so that
        // this vector always runs parallel to genericParameters.
        for (TypeInfo& t : module_.types) {
            t.genericParameterConstraints.resize(t.genericParameters.size());
            for (MethodInfo& m : t.methods) {
                m.genericParameterConstraints.resize(m.genericParameters.size());
            }
        }
        for (uint32_t i = 0; i < Rows(kGenericParamConstraint); ++i) {
            uint32_t param = Get(kGenericParamConstraint, i, 0);
            // The table has one owner entry per generic parameter row, so its size is the row
            // limit.
            if (param == 0 || param > genericParamOwners_.size()) {
                Bad("generic parameter constraint names a parameter out of range");
            }
            CodedRef c = Decode(Coded::TypeDefOrRef, Get(kGenericParamConstraint, i, 1));
            if (c.row == 0) Bad("generic parameter constraint without type");
            uint32_t tag = c.table == kTypeDef ? 0 : c.table == kTypeRef ? 1 : 2;
            SigType type = TypeDefOrRefEncoded((c.row << 2) | tag, 0);
            const GenericParamOwner& owner = genericParamOwners_[param - 1];
            std::vector<std::vector<SigType>>* lists = nullptr;
            // Decides whose list receives the constraint and which names replace the placeholders.
            // A method's constraint can mention parameters of both the method and its type.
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
            // Numbers index the list directly. If parameters were numbered 0 and 2, the list would
            // have two entries and number 2 would be refused.
            if (owner.number >= lists->size()) {
                Bad("constrained generic parameter number out of range");
            }
            (*lists)[owner.number].push_back(std::move(type));
        }
    }

    void BuildPropertiesAndEvents() {
        // Built in the first loop and read in the last one, where accessors are attached to their
        // property; eventOwner does the same for events.
        std::map<uint32_t, std::pair<uint32_t, uint32_t>>
            propertyOwner;  // property row -> type, index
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
                // Only the low four bits identify a property signature. Instance properties also
                // set 0x20, giving 0x28.
                if ((head & 0x0f) != 0x08) Bad("not a property signature");
                // The index parameters of a property are counted and checked but not read; only
                // the type in front of them is kept.
                uint32_t count = sc.Compressed();
                if (count > sc.Remaining()) Bad("bad property parameter count");
                pi.type = ReadRetOrParam(sc, 0, nullptr);
                // The position is taken before the property is added, as for fields and methods.
                propertyOwner[row] = {parent - 1, static_cast<uint32_t>(t.properties.size())};
                t.properties.push_back(std::move(pi));
            }
        }
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> eventOwner;  // event row -> type, index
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
                uint32_t tag = type.table == kTypeDef ? 0 : type.table == kTypeRef ? 1 : 2;
                ei.type = TypeDefOrRefEncoded((type.row << 2) | tag, 0);
                NameGenericParameters(ei.type, t.genericParameters, {});
                eventOwner[row] = {parent - 1, static_cast<uint32_t>(t.events.size())};
                t.events.push_back(std::move(ei));
            }
        }
        // Each row links one method to a property or event. Rows that cannot be matched are
        // skipped without failing the load, leaving that accessor at its default.
        for (uint32_t i = 0; i < Rows(kMethodSemantics); ++i) {
            uint16_t semantics = static_cast<uint16_t>(Get(kMethodSemantics, i, 0));
            uint32_t method = Get(kMethodSemantics, i, 1);
            CodedRef assoc = Decode(Coded::HasSemantics, Get(kMethodSemantics, i, 2));
            if (assoc.row == 0) continue;
            auto& owners = assoc.table == kProperty ? propertyOwner : eventOwner;
            auto owner = owners.find(assoc.row - 1);
            // A method column of 0 wraps to the largest 32-bit value here, which is never a key in
            // the map, so such a row is skipped below.
            auto m = methodIndex_.find(method - 1);
            if (owner == owners.end() || m == methodIndex_.end()) continue;
            // Accessors are stored as positions in their own type's method list, so a method of
            // another type cannot be expressed.
            if (m->second.first != owner->second.first) continue;
            TypeInfo& t = module_.types[owner->second.first];
            auto index = static_cast<int32_t>(m->second.second);
            if (assoc.table == kProperty) {
                PropertyInfo& p = t.properties[owner->second.second];
                // The bits are tested independently, since the column is a set of flags.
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

    // Start of the image buffer owned by module_. Offsets in sections, streams and tables are all
    // relative to it.
    const uint8_t* img_ = nullptr;
    size_t size_ = 0;
    ModuleInfo module_;
    std::vector<Section> sections_;
    size_t metadataOffset_ = 0;
    size_t metadataSize_ = 0;
    // Filled by ReadMetadataRoot; the heaps used often are copied to the ranges below.
    std::map<std::string, Range> streams_;
    Range strings_, blobs_, guids_;
    // Byte widths of columns that point into the heaps; ReadTables sets them before it lays out
    // any table.
    size_t stringSize_ = 2, guidSize_ = 2, blobSize_ = 2;
    TableInfo tables_[kTableCount];
    // Full names by 0-based TypeDef row, complete before the first signature is read.
    std::vector<std::string> typeDefNames_;
    std::map<std::string, uint32_t> defByName_;
    // Both caches are keyed by 0-based row and hold types with their placeholder names.
    std::map<uint32_t, SigType> typeRefCache_;
    std::map<uint32_t, SigType> typeSpecCache_;
    // Method row to type index only. It is filled ahead of methodIndex_, which adds the position
    // within the type once the method has been built.
    std::map<uint32_t, uint32_t> methodOwner_;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> methodIndex_;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> fieldIndex_;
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

// Writes one code point in one to four bytes, the leading bits of the first byte giving the
// length. U+20AC becomes E2 82 AC. Surrogate values are not singled out and take three bytes.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Where an RVA lies in the image: the file offset and the bytes of the section's file data from
// there, as the section declares them and as the file holds them.
struct ImageSpan {
    // Stays 0 together with fileBytes when the address lies in the part of a section that has no
    // bytes in the file.
    size_t offset = 0;
    uint64_t rawBytes = 0;
    size_t fileBytes = 0;
};

// Unlike RvaToOffset it takes no length, because the size of a method body is known only after its
// header is read. It reports how many bytes there are, and the caller checks against that.
ImageSpan LocateRva(const std::vector<uint8_t>& image, uint32_t rva) {
    // The section table is read again: the image is kept whole, and this is not a hot path.
    Cursor c(image.data(), image.size());
    c.Seek(0x3C);
    // The section count lies 6 bytes into the PE header, after the 4-byte signature and the 2-byte
    // machine field.
    c.Seek(c.U32() + 6);
    uint16_t sectionCount = c.U16();
    c.Skip(12);
    uint16_t optionalSize = c.U16();
    c.U16();
    c.Skip(optionalSize);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        c.Skip(8);
        uint32_t vsize = c.U32();
        uint32_t va = c.U32();
        uint32_t rawSize = c.U32();
        uint32_t rawPtr = c.U32();
        c.Skip(16);
        uint64_t span = std::max(vsize, rawSize);
        // Uses the same membership rule as the reader: the larger of the two sizes decides, and
        // the first matching section wins.
        if (rva < va || rva - va >= span) continue;
        uint64_t within = rva - va;
        ImageSpan s;
        // With a raw size of 0x400, an address 0x800 into the section belongs to it but has no
        // file data, so the span is returned empty and the caller reports the failure.
        if (within < rawSize) {
            s.rawBytes = rawSize - within;
            uint64_t off = static_cast<uint64_t>(rawPtr) + within;
            if (off < image.size()) {
                s.offset = static_cast<size_t>(off);
                // The file may end before the section does, so the smaller amount is what can
                // really be read.
                s.fileBytes =
                    static_cast<size_t>(std::min<uint64_t>(image.size() - off, rawSize - within));
            }
        }
        return s;
    }
    Bad("address outside every section");
}

// Four-byte alignment of the extra sections after the code is relative to the image's addresses.
size_t AlignedAfter(size_t pos, uint32_t rva) {
    while ((rva + pos) % 4 != 0) ++pos;
    // At most three bytes are added. For a body at address 0x2050 with a 12-byte header and 5
    // bytes of code, position 17 is address 0x2061, so the result is 20.
    return pos;
}

// Runs on each clause before it is stored, so that users of a body find ranges that lie within the
// code and catch tokens that name existing rows.
void CheckClause(const ExceptionClause& e, uint32_t codeSize, const ModuleInfo& m) {
    auto inside = [codeSize](uint32_t offset, uint32_t length) {
        // The sum is made in 64 bits; in 32 bits an offset near the maximum would wrap to a small
        // number and pass. An empty range is refused as well.
        return static_cast<uint64_t>(offset) + length <= codeSize && length > 0;
    };
    if (!inside(e.tryOffset, e.tryLength)) Bad("exception clause's try block outside the code");
    if (!inside(e.handlerOffset, e.handlerLength)) {
        Bad("exception clause's handler outside the code");
    }
    switch (e.kind) {
        case ExceptionClause::Catch: {
            uint32_t row = e.classToken & 0x00FFFFFF;
            size_t rows = 0;
            // The top byte of a token is its table: TypeRef, TypeDef or TypeSpec. The row is then
            // measured against the list the reader filled from that table.
            switch (e.classToken >> 24) {
                case 0x01:
                    rows = m.typeReferences.size();
                    break;
                case 0x02:
                    rows = m.types.size();
                    break;
                case 0x1B:
                    rows = m.typeSpecs.size();
                    break;
                default:
                    Bad("exception clause catches a token that is not a type");
            }
            if (row == 0 || row > rows) Bad("exception clause catches a type out of range");
            break;
        }
        case ExceptionClause::Filter:
            // The handler is already known to lie inside the code, so this also proves that the
            // filter starts inside it.
            if (e.filterOffset >= e.handlerOffset) Bad("exception filter not before its handler");
            break;
        case ExceptionClause::Finally:
        case ExceptionClause::Fault:
            break;
        default:
            Bad("unknown exception clause kind");
    }
}

// The extra sections that follow the code; only exception tables are kept.
void ReadExtraSections(Cursor& b, uint32_t rva, MethodBodyInfo& body, const ModuleInfo& m) {
    // The code must already be in the body, since clause ranges are checked against its length.
    const auto codeSize = static_cast<uint32_t>(body.code.size());
    for (bool more = true; more;) {
        // Positions count from the start of the method body, which lies at `rva`, so their sum is
        // the address to be aligned. Each pass uses up at least the four header bytes, so the loop
        // ends with the data.
        size_t start = AlignedAfter(b.Position(), rva);
        if (start > b.Size()) Bad("method data section past the end of its section");
        b.Seek(start);
        if (b.Remaining() < 4) Bad("method data section header past the end of its section");
        uint8_t kind = b.U8();
        bool fat = kind & 0x40;
        // The top bit says that another section follows this one.
        more = kind & 0x80;
        uint32_t size = 0;
        // The large form has a 24-bit size; the small form has one size byte and two bytes of
        // padding. Both headers are four bytes long.
        if (fat) {
            size = b.U8();
            size |= static_cast<uint32_t>(b.U8()) << 8;
            size |= static_cast<uint32_t>(b.U8()) << 16;
        } else {
            size = b.U8();
            b.U16();
        }
        // The size includes the header, and the subtractions below would wrap for anything
        // smaller.
        if (size < 4) Bad("method data section too short");
        if (size - 4 > b.Remaining()) Bad("method data section runs past the end of its section");
        if ((kind & 0x3F) != 0x01) {  // not an exception table
            b.Skip(size - 4);
            continue;
        }
        const uint32_t clauseSize = fat ? 24 : 12;
        // Only whole clauses are accepted: a small section with two clauses has size 4 + 2 * 12 =
        // 28. A section with none has size 4 and adds nothing.
        if ((size - 4) % clauseSize != 0) Bad("exception section of a bad size");
        for (uint32_t n = (size - 4) / clauseSize; n > 0; --n) {
            ExceptionClause e;
            if (fat) {
                e.kind = b.U32();
                e.tryOffset = b.U32();
                e.tryLength = b.U32();
                e.handlerOffset = b.U32();
                e.handlerLength = b.U32();
            } else {
                e.kind = b.U16();
                e.tryOffset = b.U16();
                e.tryLength = b.U8();
                e.handlerOffset = b.U16();
                e.handlerLength = b.U8();
            }
            // The last word depends on the kind: a filter's code offset or the token of the caught
            // type. For finally and fault it is read to keep the position right and then dropped.
            uint32_t last = b.U32();
            if (e.kind == ExceptionClause::Filter) {
                e.filterOffset = last;
            } else if (e.kind == ExceptionClause::Catch) {
                e.classToken = last;
            }
            CheckClause(e, codeSize, m);
            body.clauses.push_back(e);
        }
    }
}

}  // namespace

std::u16string ModuleInfo::UserString16(uint32_t offset) const {
    // The offset is the low part of a user string token and points at the length prefix. Offset 0
    // is the heap's reserved first entry and is refused.
    if (offset == 0 || offset >= userStrings.size()) Bad("user string out of range");
    Cursor c(userStrings.data() + offset, userStrings.size() - offset);
    uint32_t len = c.Compressed();
    if (len > c.Remaining()) Bad("user string runs past its heap");
    const uint8_t* p = c.Here();
    // The length counts bytes, two per unit plus the flag: a text of two units has length 5, and 5
    // / 2 gives 2. A length of 0 gives an empty string.
    std::u16string out(len / 2, u'\0');  // the last odd byte is a flag
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    }
    return out;
}

std::string ModuleInfo::UserString(uint32_t offset) const {
    std::u16string units = UserString16(offset);
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        // A high surrogate is combined only if a low one follows: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600. Unpaired surrogates fall through and are encoded on their own, so no
        // unit is lost.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
            uint32_t lo = units[i + 1];
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::vector<uint8_t> ModuleInfo::MethodBody(uint32_t rva) const {
    // Reads and checks the whole body, so bad exception clauses or locals raise here too, although
    // only the code is returned.
    return ReadMethodBody(rva).code;
}

MethodBodyInfo ModuleInfo::ReadMethodBody(uint32_t rva) const {
    MethodBodyInfo body;
    // Address 0 means that the method has no IL in the image, as for abstract methods; the result
    // is an empty body.
    if (rva == 0) return body;
    ImageSpan at = LocateRva(image, rva);
    if (at.fileBytes == 0) Bad("method body outside its section's data");
    // Starts at the method header and ends with the section's file data, so position 0 corresponds
    // to `rva`.
    Cursor b(image.data() + at.offset, at.fileBytes);
    uint8_t head = b.U8();
    uint32_t codeSize = 0;
    bool moreSections = false;
    // The low two bits select the header form. The tiny form is a single byte with the code size
    // in its upper six bits: 0x2A means 10 bytes. It has no locals and no extra sections, and
    // maxStack keeps its default.
    if ((head & 0x3) == 0x2) {
        codeSize = head >> 2;
    } else if ((head & 0x3) == 0x3) {
        if (b.Size() < 12) Bad("fat method header runs past the end of its section");
        // The byte already read is the low half of the flags. The bytes 13 30 give 0x3013: the top
        // four bits hold a header size of 3 words, or 12 bytes, and 0x10 asks for zeroed locals.
        uint16_t flags = static_cast<uint16_t>(head | (b.U8() << 8));
        size_t headerSize = static_cast<size_t>(flags >> 12) * 4;
        if (headerSize < 12) Bad("fat method header too short");
        body.maxStack = b.U16();
        codeSize = b.U32();
        body.localVarSigToken = b.U32();
        body.initLocals = flags & 0x10;
        moreSections = flags & 0x08;
        if (headerSize > b.Size()) Bad("fat method header runs past the end of its section");
        // The code starts where the header says it ends, which may be beyond the twelve bytes read
        // so far.
        b.Seek(headerSize);
    } else {
        Bad("bad method body header");
    }
    if (codeSize > b.Remaining()) Bad("method code runs past the end of its section");
    // Copied before the extra sections are read, because clauses are checked against body.code.
    body.code.assign(b.Here(), b.Here() + codeSize);
    b.Skip(codeSize);
    if (moreSections) ReadExtraSections(b, rva, body, *this);
    if (body.localVarSigToken != 0) {
        uint32_t row = body.localVarSigToken & 0x00FFFFFF;
        // The token must name a row of the StandAloneSig table (0x11), whose locals the reader has
        // already decoded into standAloneLocals.
        if (body.localVarSigToken >> 24 != 0x11 || row == 0 || row > standAloneLocals.size()) {
            Bad("local variable signature token out of range");
        }
        // Signatures of other kinds have an empty locals list too, so without this test they would
        // pass as a method without locals.
        if (row > standAloneKinds.size() || standAloneKinds[row - 1] != 0x07) {
            Bad("local variable signature token names a signature that is not of locals");
        }
        body.locals = standAloneLocals[row - 1];
    }
    return body;
}

std::vector<uint8_t> ModuleInfo::FieldData(uint32_t rva, size_t size) const {
    // Compilers only map initialised data, so the bytes must be in the file (this also bounds
    // what a hostile size can allocate).
    ImageSpan at = LocateRva(image, rva);
    // Two limits with two messages: the data may exceed what the section declares, or the section
    // may declare more than the file holds.
    if (size > at.rawBytes) Bad("field data runs past the end of its section");
    if (size > at.fileBytes) Bad("field data runs past the end of the file");
    return std::vector<uint8_t>(image.data() + at.offset, image.data() + at.offset + size);
}

ModuleInfo ReadModule(std::vector<uint8_t> image) {
    // The temporary reader owns the image during the load and moves it into the result, so a
    // caller that passes its vector with std::move avoids copying it.
    return Reader(std::move(image)).Read();
}

std::vector<std::string> ReadMetadataStreamNames(const std::vector<uint8_t>& blob) {
    // The metadata root must be at the very start of the blob. The reader works on its own copy,
    // so the caller's bytes are not touched.
    return Reader(blob).StreamNames(0, blob.size());
}

}  // namespace interp::metadata
