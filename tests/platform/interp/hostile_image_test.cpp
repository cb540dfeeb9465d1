// Images built by hand to attack the reader: cycles that would loop or leak and type names that
// would grow without bound. Each must fail as a bad image, quickly.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"

namespace interp {
namespace {

// Appends the low 16 bits of v, low byte first, because PE and CLI data are little-endian. Higher
// bits are dropped without notice: 0x12345 goes out as 45 23.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Fills with zeros up to the next multiple of to, which must not be zero. A size that is already a
// multiple stays as it is.
void Pad(std::vector<uint8_t>& b, size_t to) {
    while (b.size() % to) b.push_back(0);
}

// Entry i of the list becomes TypeDef row i + 2, since row 1 is taken by <Module>. In a coded
// index the low two bits pick the table (0 TypeDef, 2 TypeSpec) and the rest is the row.
struct TypeRow {
    uint32_t name;     // #Strings offset
    uint32_t extends;  // coded TypeDefOrRef (0 = none)
};

// A minimal PE/CLI image with a Module row, TypeDef rows, TypeSpec blobs and NestedClass rows.
std::vector<uint8_t> MiniImage(const std::vector<TypeRow>& types,
                               const std::vector<std::vector<uint8_t>>& typeSpecs,
                               const std::vector<std::pair<uint32_t, uint32_t>>& nested) {
    // Heaps.
    std::vector<uint8_t> strings = {0};
    // Returns the offset at which the string starts. The terminating zero is copied too, since
    // heap strings are ended by it.
    auto addString = [&](const char* s) {
        uint32_t off = static_cast<uint32_t>(strings.size());
        strings.insert(strings.end(), s, s + std::strlen(s) + 1);
        return off;
    };
    // The order is fixed: after the leading zero byte, "<Module>" and its terminator fill offsets
    // 1 to 9, so "A" lands at 10. The constants A, B and C below and the literal 1 for the
    // module's name depend on it.
    addString("<Module>");  // 1
    addString("A");         // 10
    addString("B");         // 12
    addString("C");         // 14
    Pad(strings, 4);
    std::vector<uint8_t> blobs = {0};
    std::vector<uint32_t> specOffsets;
    for (const auto& spec : typeSpecs) {
        specOffsets.push_back(static_cast<uint32_t>(blobs.size()));
        // A one-byte length holds only below 128. The longest spec used here has 20 bytes.
        blobs.push_back(static_cast<uint8_t>(spec.size()));  // short blobs only
        blobs.insert(blobs.end(), spec.begin(), spec.end());
    }
    Pad(blobs, 4);
    // One GUID of 16 bytes. The Module row refers to it as index 1, as GUID indexes count from
    // one.
    std::vector<uint8_t> guids(16, 0x11);

    // Tables (all indexes 2 bytes).
    std::vector<uint8_t> t;
    Put32(t, 0);
    t.push_back(2);
    t.push_back(0);
    // Zero means that every heap index in the tables takes two bytes, which is why the rows below
    // use Put16 for names and blobs.
    t.push_back(0);  // heap sizes
    t.push_back(1);
    // One bit for each table present: Module, TypeDef, TypeSpec (0x1B) and NestedClass (0x29). Row
    // counts follow in bit order for the set bits alone, so an empty table must leave out both its
    // bit and its count.
    uint64_t valid = (1ull << 0x00) | (1ull << 0x02) | (typeSpecs.empty() ? 0 : 1ull << 0x1B) |
                     (nested.empty() ? 0 : 1ull << 0x29);
    Put32(t, static_cast<uint32_t>(valid));
    Put32(t, static_cast<uint32_t>(valid >> 32));
    Put32(t, 0);
    Put32(t, 0);
    Put32(t, 1);                                        // Module
    Put32(t, static_cast<uint32_t>(types.size() + 1));  // TypeDef (row 1 is <Module>)
    if (!typeSpecs.empty()) Put32(t, static_cast<uint32_t>(typeSpecs.size()));
    if (!nested.empty()) Put32(t, static_cast<uint32_t>(nested.size()));
    // Module: generation, name, mvid, encid, encbaseid
    Put16(t, 0);
    Put16(t, 1);
    Put16(t, 1);
    Put16(t, 0);
    Put16(t, 0);
    // TypeDef: flags, name, namespace, extends, field list, method list
    auto typeDef = [&](uint32_t name, uint32_t extends) {
        Put32(t, 0x1);
        Put16(t, name);
        Put16(t, 0);
        Put16(t, extends);
        // The field and method lists start at row 1 of tables that do not exist, so every type is
        // without members.
        Put16(t, 1);
        Put16(t, 1);
    };
    typeDef(1, 0);
    for (const auto& row : types) typeDef(row.name, row.extends);
    // Rows follow in ascending table number with nothing between them; a reader finds each table
    // by adding up the sizes of the ones before it.
    for (uint32_t off : specOffsets) Put16(t, off);
    for (const auto& [inner, outer] : nested) {
        Put16(t, inner);
        Put16(t, outer);
    }
    Pad(t, 4);

    // Metadata root.
    std::vector<uint8_t> md;
    Put32(md, 0x424A5342);
    Put16(md, 1);
    Put16(md, 1);
    Put32(md, 0);
    // The stored length covers the padding: ten characters, then zeros up to twelve, which keeps
    // the next field aligned.
    Put32(md, 12);
    const char version[12] = "v4.0.30319";
    md.insert(md.end(), version, version + 12);
    Put16(md, 0);
    Put16(md, 4);
    struct Stream {
        const char* name;
        const std::vector<uint8_t>* data;
    };
    const Stream streams[] = {
        {"#~", &t}, {"#Strings", &strings}, {"#Blob", &blobs}, {"#GUID", &guids}};
    // Stream offsets count from the start of the metadata, so the full header length must be known
    // before the first entry is written. An entry is 8 bytes plus the name with its terminator,
    // rounded up to four: "#~" takes 4 and "#Strings" takes 12.
    size_t headerSize = md.size();
    for (const auto& s : streams) headerSize += 8 + ((std::strlen(s.name) + 4) & ~size_t{3});
    size_t offset = headerSize;
    for (const auto& s : streams) {
        Put32(md, static_cast<uint32_t>(offset));
        Put32(md, static_cast<uint32_t>(s.data->size()));
        md.insert(md.end(), s.name, s.name + std::strlen(s.name) + 1);
        Pad(md, 4);
        offset += s.data->size();
    }
    for (const auto& s : streams) md.insert(md.end(), s.data->begin(), s.data->end());

    // Section contents: CLI header, then metadata.
    const uint32_t sectionRva = 0x2000, sectionRaw = 0x200;
    std::vector<uint8_t> text;
    // The CLI header is 72 bytes long and the metadata follows at once, hence sectionRva + 72 as
    // its address.
    Put32(text, 72);
    Put16(text, 2);
    Put16(text, 5);
    Put32(text, sectionRva + 72);
    Put32(text, static_cast<uint32_t>(md.size()));
    while (text.size() < 72) text.push_back(0);
    text.insert(text.end(), md.begin(), md.end());
    Pad(text, 0x200);

    std::vector<uint8_t> img(0x80, 0);
    img[0] = 'M';
    img[1] = 'Z';
    // Offset 0x3C of the DOS header holds the position of the PE signature, which is appended
    // right at 0x80.
    img[0x3C] = 0x80;
    Put32(img, 0x00004550);
    Put16(img, 0x14c);
    Put16(img, 1);
    Put32(img, 0);
    Put32(img, 0);
    Put32(img, 0);
    // Size of the optional header: 96 bytes of fields and 16 directories of 8 bytes give 224, or
    // 0xE0.
    Put16(img, 0xE0);
    Put16(img, 0x2102);
    size_t optional = img.size();
    Put16(img, 0x10b);
    while (img.size() < optional + 92) img.push_back(0);
    Put32(img, 16);
    for (int i = 0; i < 16; ++i) {
        // Directory 14 is the one that locates the CLI header; the others stay empty.
        Put32(img, i == 14 ? sectionRva : 0);
        Put32(img, i == 14 ? 72 : 0);
    }
    const char name[8] = ".text";
    img.insert(img.end(), name, name + 8);
    Put32(img, static_cast<uint32_t>(text.size()));
    // Address 0x2000 maps to file offset 0x200, so the headers must end before 0x200; the zeros
    // below fill the gap.
    Put32(img, sectionRva);
    Put32(img, static_cast<uint32_t>(text.size()));
    Put32(img, sectionRaw);
    for (int i = 0; i < 16; ++i) img.push_back(0);
    while (img.size() < sectionRaw) img.push_back(0);
    img.insert(img.end(), text.begin(), text.end());
    return img;
}

// Gives "type: message" for a managed failure and "loaded" for none, so that one search in the
// text can check both parts. An exception of another kind passes through and fails the test.
std::string LoadError(const std::vector<uint8_t>& image) {
    auto domain = AppDomain::Create();
    runtime::MemoryStream s(image, false);
    try {
        domain->LoadAssembly(s);
    } catch (const runtime::ManagedError& e) {
        // A refused image must leave no types behind, not even those read before the fault was
        // found.
        EXPECT_TRUE(domain->LoadedTypes().empty());
        return e.exception()->TypeName() + ": " + e.exception()->Message();
    }
    return "loaded";
}

constexpr uint32_t A = 10, B = 12, C = 14;  // #Strings offsets of the type names

// If the builder itself made broken images, the hostile cases could fail for the wrong reason;
// this case shows that a sound one loads.
TEST(HostileImage, TheBuilderMakesALoadableImage) {
    // Two types, the second derived from the first (TypeDef row 2: coded (2 << 2) | 0).
    auto img = MiniImage({{A, 0}, {B, 2 << 2}}, {}, {{3, 2}});
    auto domain = AppDomain::Create();
    runtime::MemoryStream s(img, false);
    domain->LoadAssembly(s);
    // The pair {3, 2} puts row 3 (B) inside row 2 (A), so B is found only under its nested name.
    ITypePtr inner = domain->GetType("A/B");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->BaseType(), domain->GetType("A"));
}

TEST(HostileImage, CyclesAndBombsFailAsBadImages) {
    // A TypeSpec that names itself: GENERICINST CLASS <TypeSpec row 1> 1 arg OBJECT.
    std::vector<uint8_t> selfSpec = {0x15, 0x12, static_cast<uint8_t>((1 << 2) | 2), 0x01, 0x1c};
    // Twenty TypeSpecs, each the generic instance of type 2 with eight copies of the next one:
    // names would grow as 8^20.
    std::vector<std::vector<uint8_t>> bomb;
    // Spec i refers to row i + 1 and the last one uses OBJECT, so the chain ends: there is no
    // cycle to detect, only size. The largest coded row, (20 << 2) | 2 = 82, still fits in one
    // byte.
    for (uint8_t i = 1; i <= 20; ++i) {
        std::vector<uint8_t> spec = {0x15, 0x12, static_cast<uint8_t>((2 << 2) | 0), 8};
        for (int k = 0; k < 8; ++k) {
            if (i < 20) {
                spec.push_back(0x12);
                spec.push_back(static_cast<uint8_t>(((i + 1) << 2) | 2));
            } else {
                spec.push_back(0x1c);
            }
        }
        bomb.push_back(spec);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        const char* message;
    };
    // Types start at row 2, so 2 << 2 in the first type points at itself. The ring runs from row 2
    // to 3 to 4 and back to 2, and 9 << 2 names row 9 of a table that has two.
    const std::vector<Case> cases = {
        {"a type derived from itself", MiniImage({{A, 2 << 2}}, {}, {}), "cycle"},
        {"three types derived in a ring",
         MiniImage({{A, 3 << 2}, {B, 4 << 2}, {C, 2 << 2}}, {}, {}), "cycle"},
        {"classes nested in each other", MiniImage({{A, 0}, {B, 0}}, {}, {{2, 3}, {3, 2}}),
         "cycle"},
        {"a TypeSpec that names itself", MiniImage({{A, (1 << 2) | 2}}, {selfSpec}, {}),
         "deep"},
        {"type names that would grow without bound", MiniImage({{A, (1 << 2) | 2}}, bomb, {}),
         "too long"},
        {"a base type outside the tables", MiniImage({{A, 9 << 2}}, {}, {}), "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = LoadError(c.image);
        EXPECT_NE(error.find("System.BadImageFormatException"), std::string::npos) << error;
        // The word from the message tells which check stopped the load; the exception type alone
        // is the same for all cases.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace interp
