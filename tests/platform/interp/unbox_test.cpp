// Unbox (the address of a box's value, not the value) and unbox.any check the box as a cast
// does: only a box of the target's own kind, or an enum of that kind, is read; any other object
// is System.InvalidCastException and null is System.NullReferenceException. mcs writes unbox.any
// for casts from object, so the readers are run as written and with their bodies rewritten to
// read through unbox; what each reader gives is what the runtime gives for the same image.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"
#include "tests/platform/interp/exec_image.h"
#include "tests/support/thrown.h"

namespace interp {
namespace {

using exectest::Body;
using exectest::PatchableImage;

constexpr const char* kReads = "UnboxShapes.Reads";

struct Reader {
    const char* name;
    uint8_t load;  // the ldind that reads the value; 0: the original's field load
    // The boxes read (Boxes.Make's names) and the reader's result text; every other box is
    // refused.
    std::map<std::string, std::string> reads;
};

const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"Int", 0x4A, {{"int", "7"}, {"Color", "1"}, {"Shade", "1"}}},
        {"Long", 0x4C, {{"long", "7"}, {"Wide", "1099511627776"}}},
        {"Bool", 0x47, {{"bool", "True"}}},
        {"Char", 0x49, {{"char", "c"}}},
        {"Double", 0x4F, {{"double", "1.5"}}},
        // The host gets an enum result as its number.
        {"Color", 0x4A, {{"int", "7"}, {"Color", "1"}, {"Shade", "1"}}},
        {"PointX", 0, {{"Point", "3"}}},
    };
    return readers;
}

// Each reader's body as `ldarg.0; unbox T; <load>; ret`, T from the unbox.any mcs wrote.
std::vector<uint8_t> ReadingThroughUnbox() {
    std::vector<uint8_t> image = exectest::ReadFileBytes(QUARN_UNBOX_SHAPES);
    for (const Reader& r : Readers()) {
        PatchableImage shapes(image);
        const metadata::MethodInfo& m = shapes.Method(kReads, r.name);
        const std::vector<uint8_t> code = shapes.Module().ReadMethodBody(m.rva).code;
        const std::vector<uint8_t> cast{0x02, 0xA5};  // ldarg.0; unbox.any
        auto at = std::search(code.begin(), code.end(), cast.begin(), cast.end());
        if (code.end() - at < 6) throw std::runtime_error(std::string("no cast in ") + r.name);
        Body b;
        b.code = {0x02, 0x79};
        b.code.insert(b.code.end(), at + 2, at + 6);
        if (r.load) {
            b.code.push_back(r.load);
        } else {
            auto field = std::find(at + 6, code.end(), 0x7B);  // ldfld, after stloc; ldloca.s
            if (code.end() - field < 5) throw std::runtime_error("no field load");
            b.code.insert(b.code.end(), field, field + 5);
        }
        b.code.push_back(0x2A);
        image = shapes.WithBody(m, b);
    }
    return image;
}

// The reader's result text, or the type of the failure it throws.
std::string Outcome(AppDomain& domain, const char* reader, const runtime::Object& box) {
    std::string text;
    std::string thrown = testsupport::ThrownType(
        [&] { text = runtime::TextOf(domain.Invoke(kReads, reader, nullptr, {box})); });
    return thrown.empty() ? text : thrown;
}

// Every reader given every box of Boxes.Make, from the image loaded.
void ExpectReadsOfEveryBox(std::vector<uint8_t> image) {
    auto domain = AppDomain::Create();
    runtime::MemoryStream s(std::move(image), false);
    domain->LoadAssembly(s);
    const std::vector<std::string> boxes = {"int",  "long",  "uint",  "short",  "ushort", "byte",
                                            "bool", "char",  "float", "double", "Color",  "Wide",
                                            "Tiny", "Shade", "Point", "string", "null"};
    for (const Reader& r : Readers()) {
        for (const std::string& b : boxes) {
            runtime::Object box =
                domain->Invoke("UnboxShapes.Boxes", "Make", nullptr, {runtime::Box(b)});
            ASSERT_EQ(box == nullptr, b == "null") << b;
            auto read = r.reads.find(b);
            std::string expected = read != r.reads.end() ? read->second
                                   : box                 ? "System.InvalidCastException"
                                                         : "System.NullReferenceException";
            EXPECT_EQ(Outcome(*domain, r.name, box), expected) << r.name << " of " << b;
        }
    }
}

TEST(Unbox, ReadsOnlyABoxOfTheTargetsKind) { ExpectReadsOfEveryBox(ReadingThroughUnbox()); }

TEST(Unbox, UnboxAnyReadsOnlyABoxOfTheTargetsKind) {
    ExpectReadsOfEveryBox(exectest::ReadFileBytes(QUARN_UNBOX_SHAPES));
}

// References unbox handed out stay valid while they are held: ten at once each read their own box.
TEST(Unbox, ReferencesHeldAtOnceEachReadTheirBox) {
    PatchableImage shapes(exectest::ReadFileBytes(QUARN_UNBOX_SHAPES));
    const metadata::MethodInfo& ten = shapes.Method("UnboxShapes.Refs", "Ten");
    const std::vector<uint8_t> code = shapes.Module().ReadMethodBody(ten.rva).code;
    auto cast = std::find(code.begin(), code.end(), uint8_t{0xA5});  // unbox.any int
    ASSERT_GE(code.end() - cast, 5);
    const uint32_t sum = shapes.Method("UnboxShapes.Refs", "Sum").token;
    Body b;
    b.maxStack = 10;
    for (uint8_t i = 0; i < 10; ++i) {
        b.code.insert(b.code.end(), {0x0E, i, 0x79});  // ldarg.s i; unbox
        b.code.insert(b.code.end(), cast + 1, cast + 5);
    }
    b.code.push_back(0x28);  // call Sum
    for (int shift = 0; shift < 32; shift += 8)
        b.code.push_back(static_cast<uint8_t>(sum >> shift));
    b.code.push_back(0x2A);
    auto domain = AppDomain::Create();
    runtime::MemoryStream s(shapes.WithBody(ten, b), false);
    domain->LoadAssembly(s);
    std::vector<runtime::Object> boxes;
    for (int32_t v = 1; v <= 10; ++v) boxes.push_back(runtime::Box(v));
    EXPECT_EQ(runtime::TextOf(domain->Invoke("UnboxShapes.Refs", "Ten", nullptr, boxes)), "385");
}

}  // namespace
}  // namespace interp
