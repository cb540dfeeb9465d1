// The metadata reader on an assembly compiled from C# in the build: method bodies (headers,
// exception clauses, locals) and the tables the executor resolves tokens through must say what
// the source says; bodies damaged in place must fail as bad images naming the fault.
#include "platform/interp/metadata/metadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/runtime/exception.h"
#include "tests/support/interp_fixture.h"

namespace interp::metadata {
namespace {

// Parsed once, on the first call, and shared by the tests as a const reference. A test that needs
// a damaged image must copy the module first.
const ModuleInfo& Shapes() {
    static const ModuleInfo module = ReadModule(
        testsupport::AssemblyBytes(std::string(QUARN_FIXTURE_ASSEMBLIES) + "/MetadataShapes.dll"));
    return module;
}

// On a miss it records a failure that does not stop the test and falls back to the first type, so
// the caller still gets a valid reference. The result refers into `m`, which must outlive it.
const TypeInfo& Type(const ModuleInfo& m, const std::string& fullName) {
    for (const auto& t : m.types) {
        if (t.fullName == fullName) return t;
    }
    ADD_FAILURE() << "no type " << fullName;
    return m.types.at(0);
}

// Compares the name alone, so for an overloaded name the first one listed wins. An unknown type
// has already been reported by Type by the time the methods are searched.
const MethodInfo& Method(const ModuleInfo& m, const std::string& type, const std::string& name) {
    for (const auto& mi : Type(m, type).methods) {
        if (mi.name == name) return mi;
    }
    ADD_FAILURE() << "no method " << type << "::" << name;
    return m.types.at(0).methods.at(0);
}

// The method a MethodDef token names, through the owner table.
const MethodInfo& ByToken(const ModuleInfo& m, uint32_t token) {
    // A token holds its table in the top byte and a row counted from 1 in the low 24 bits:
    // 0x06000003 is MethodDef row 3, index 2 here. Row 0 wraps around when 1 is subtracted, and
    // `at` then throws.
    EXPECT_EQ(token >> 24, 0x06u);
    auto [type, index] = m.methodDefOwners.at((token & 0xFFFFFF) - 1);
    return m.types.at(static_cast<size_t>(type)).methods.at(static_cast<size_t>(index));
}

// memcpy allows an unaligned `at`; the bytes are taken in host order, so the value is right on a
// little-endian host. There is no bounds check: the caller must know that four bytes are there.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The code ends a protected block or a handler with a leave (long or short form).
bool EndsWithLeave(const std::vector<uint8_t>& code, uint32_t end) {
    // `end` is exclusive. The long form is 0xDD and a four-byte offset, the short one 0xDE and one
    // byte, so the opcode sits 5 or 2 bytes back. The size tests keep the unsigned subtraction
    // from wrapping.
    return (end >= 5 && code[end - 5] == 0xDD) || (end >= 2 && code[end - 2] == 0xDE);
}

// Returns the message so that callers can search it. When nothing is thrown, the returned text
// contains none of the expected messages, so the caller's check fails too. Exceptions other than
// ManagedError pass through.
std::string BadImageMessage(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.BadImageFormatException");
        return e.exception()->Message();
    }
    return "no exception";
}

TEST(MetadataBodies, ExceptionClausesLineUpWithTheCode) {
    const ModuleInfo& m = Shapes();

    // try { try {} catch (DivideByZeroException) {} } finally {}: the inner clause first.
    MethodBodyInfo guarded = m.ReadMethodBody(Method(m, "MetadataShapes.Handlers", "Guarded").rva);
    // An ASSERT, because both clauses are indexed right below.
    ASSERT_EQ(guarded.clauses.size(), 2u);
    const ExceptionClause& c = guarded.clauses[0];
    const ExceptionClause& f = guarded.clauses[1];
    EXPECT_EQ(c.kind, ExceptionClause::Catch);
    // Table 0x01 is TypeRef: the caught class lives in another assembly, so its name comes from
    // typeReferences and not from types.
    ASSERT_EQ(c.classToken >> 24, 0x01u);
    EXPECT_EQ(m.typeReferences.at((c.classToken & 0xFFFFFF) - 1).fullName,
              "System.DivideByZeroException");
    EXPECT_EQ(c.handlerOffset, c.tryOffset + c.tryLength);
    EXPECT_TRUE(EndsWithLeave(guarded.code, c.tryOffset + c.tryLength));
    EXPECT_TRUE(EndsWithLeave(guarded.code, c.handlerOffset + c.handlerLength));
    EXPECT_EQ(f.kind, ExceptionClause::Finally);
    // The finally must protect the inner try and its catch together. If the inner try starts at 1
    // with length 10 and the catch has length 5, the outer try must start at 1 or before and end
    // at 16 or after.
    EXPECT_LE(f.tryOffset, c.tryOffset);
    EXPECT_GE(f.tryOffset + f.tryLength, c.handlerOffset + c.handlerLength);
    EXPECT_EQ(f.handlerOffset, f.tryOffset + f.tryLength);
    EXPECT_EQ(guarded.code.at(f.handlerOffset + f.handlerLength - 1), 0xDC);  // endfinally

    // catch (InvalidOperationException e) when (...): the filter block sits between the
    // protected block and the handler, and ends with endfilter.
    MethodBodyInfo filtered =
        m.ReadMethodBody(Method(m, "MetadataShapes.Handlers", "Filtered").rva);
    ASSERT_EQ(filtered.clauses.size(), 1u);
    const ExceptionClause& w = filtered.clauses[0];
    EXPECT_EQ(w.kind, ExceptionClause::Filter);
    // A filter clause catches by running code, not by class, so no type token may be reported for
    // it.
    EXPECT_EQ(w.classToken, 0u);
    // This block ends by throwing, so there is no leave to look for as in Guarded.
    EXPECT_EQ(filtered.code.at(w.tryOffset + w.tryLength - 1), 0x7A);  // throw
    EXPECT_EQ(w.filterOffset, w.tryOffset + w.tryLength);
    // endfilter takes two bytes, 0xFE 0x11. This check keeps both reads below inside the filter
    // block.
    ASSERT_GE(w.handlerOffset, w.filterOffset + 2);
    EXPECT_EQ(filtered.code[w.handlerOffset - 2], 0xFE);
    EXPECT_EQ(filtered.code[w.handlerOffset - 1], 0x11);  // endfilter
    EXPECT_LE(w.handlerOffset + w.handlerLength, filtered.code.size());
}

TEST(MetadataBodies, LocalsKeepTheirTypesAndGenericParameterNumbers) {
    const ModuleInfo& m = Shapes();
    MethodBodyInfo mix = m.ReadMethodBody(Method(m, "MetadataShapes.Locals`1", "Mix").rva);
    EXPECT_TRUE(mix.initLocals);
    EXPECT_GE(mix.maxStack, 2u);
    // Table 0x11 is StandAloneSig. The body's locals must match in number those decoded for that
    // row of the module's table.
    ASSERT_EQ(mix.localVarSigToken >> 24, 0x11u);
    EXPECT_EQ(mix.locals.size(),
              m.standAloneLocals.at((mix.localVarSigToken & 0xFFFFFF) - 1).size());

    // T copy; Point p; long wide; string text; List<T> list; double[] values; and the
    // compiler's own string for the returned value.
    struct LocalCase {
        // firstArgument also serves arrays: an SzArray keeps its element type as its single entry
        // in genericArguments, which is why double[] expects R8 here.
        ElementType element;
        const char* fullName;
        ElementType firstArgument;  // End when there is none
    };
    // In slot order, since the loop compares by index. "!0" is how the reader spells parameter 0
    // of the enclosing type.
    const LocalCase expected[] = {
        {ElementType::Var, "!0", ElementType::End},
        {ElementType::ValueType, "MetadataShapes.Point", ElementType::End},
        {ElementType::I8, "System.Int64", ElementType::End},
        {ElementType::String, "System.String", ElementType::End},
        {ElementType::GenericInst, "System.Collections.Generic.List`1<!0>", ElementType::Var},
        {ElementType::SzArray, "System.Double[]", ElementType::R8},
        {ElementType::String, "System.String", ElementType::End},
    };
    ASSERT_EQ(mix.locals.size(), std::size(expected));
    for (size_t i = 0; i < mix.locals.size(); ++i) {
        SCOPED_TRACE(i);
        const SigType& t = mix.locals[i].type;
        EXPECT_EQ(t.element, expected[i].element);
        EXPECT_EQ(t.fullName, expected[i].fullName);
        EXPECT_FALSE(mix.locals[i].byRef || mix.locals[i].pinned);
        // The remaining checks index genericArguments[0], so locals without an expected argument
        // stop here.
        if (expected[i].firstArgument == ElementType::End) continue;
        ASSERT_EQ(t.genericArguments.size(), 1u);
        EXPECT_EQ(t.genericArguments[0].element, expected[i].firstArgument);
        // Zero holds for T, the first parameter of Locals`1, and equally for the double element,
        // which is no parameter at all.
        EXPECT_EQ(t.genericArguments[0].genericParameterNumber, 0u);
    }
    const SigType& point = mix.locals[1].type;
    EXPECT_TRUE(point.isValueType);
    // typeDefIndex counts from 0 and indexes types directly, unlike a token's row, which needs 1
    // subtracted.
    EXPECT_EQ(m.types.at(static_cast<size_t>(point.typeDefIndex)).fullName, point.fullName);

    MethodBodyInfo max = m.ReadMethodBody(Method(m, "MetadataShapes.Ordering", "Max").rva);
    ASSERT_FALSE(max.locals.empty());
    // MVar is a parameter of the method, Var one of the type. Each kind is numbered from 0, so the
    // element must be checked along with the number.
    EXPECT_EQ(max.locals[0].type.element, ElementType::MVar);
    EXPECT_EQ(max.locals[0].type.genericParameterNumber, 0u);

    // A tiny header: no locals, no clauses, the default stack; the code-only reader agrees.
    const MethodInfo& ctor = Method(m, "MetadataShapes.Square", ".ctor");
    MethodBodyInfo tiny = m.ReadMethodBody(ctor.rva);
    EXPECT_EQ(tiny.maxStack, 8u);
    EXPECT_EQ(tiny.localVarSigToken, 0u);
    EXPECT_TRUE(tiny.locals.empty() && tiny.clauses.empty());
    EXPECT_EQ(tiny.code.back(), 0x2A);  // ret
    EXPECT_EQ(m.MethodBody(ctor.rva), tiny.code);
    // RVA 0 marks a method without IL, such as an interface method. The reader answers with an
    // empty body and does not throw.
    EXPECT_TRUE(m.ReadMethodBody(0).code.empty());
}

TEST(MetadataTables, GenericInstancesImplementationsAndConstraints) {
    const ModuleInfo& m = Shapes();

    // Pick(5) and Pick("s").
    std::vector<std::string> picks;
    for (const MethodSpecInfo& s : m.methodSpecs) {
        // A spec may also name a MemberRef, so the table is tested before ByToken, which accepts
        // MethodDef tokens only.
        if (s.method >> 24 != 0x06 || ByToken(m, s.method).name != "Pick") continue;
        ASSERT_EQ(s.instantiation.size(), 1u);
        picks.push_back(s.instantiation[0].fullName);
    }
    EXPECT_EQ(picks, (std::vector<std::string>{"System.Int32", "System.String"}));

    // int IShape.Area() in Square.
    ASSERT_EQ(m.methodImpls.size(), 1u);
    const MethodImplInfo& impl = m.methodImpls[0];
    EXPECT_EQ(m.types.at((impl.classToken & 0xFFFFFF) - 1).fullName, "MetadataShapes.Square");
    // Going through ByToken and back to the token also tests the owner table: a wrong entry there
    // would give another method's token.
    EXPECT_EQ(ByToken(m, impl.body).token,
              Method(m, "MetadataShapes.Square", "MetadataShapes.IShape.Area").token);
    EXPECT_EQ(ByToken(m, impl.declaration).token, Method(m, "MetadataShapes.IShape", "Area").token);

    // where T : IComparable on a method, where T : IComparable<T> on a type.
    const MethodInfo& max = Method(m, "MetadataShapes.Ordering", "Max");
    // The outer list has one entry per generic parameter, the inner one that parameter's
    // constraints. An unconstrained parameter keeps an empty entry, as the check on Pick below
    // shows.
    ASSERT_EQ(max.genericParameterConstraints.size(), 1u);
    ASSERT_EQ(max.genericParameterConstraints[0].size(), 1u);
    EXPECT_EQ(max.genericParameterConstraints[0][0].fullName, "System.IComparable");
    EXPECT_TRUE(
        Method(m, "MetadataShapes.Ordering", "Pick").genericParameterConstraints.at(0).empty());
    const TypeInfo& sorted = Type(m, "MetadataShapes.Sorted`1");
    ASSERT_EQ(sorted.genericParameterConstraints.size(), 1u);
    ASSERT_EQ(sorted.genericParameterConstraints[0].size(), 1u);
    const SigType& comparable = sorted.genericParameterConstraints[0][0];
    // definitionName is the open generic's name without arguments; the argument is checked apart,
    // as parameter 0 of Sorted itself.
    EXPECT_EQ(comparable.definitionName, "System.IComparable`1");
    ASSERT_EQ(comparable.genericArguments.size(), 1u);
    EXPECT_EQ(comparable.genericArguments[0].element, ElementType::Var);
    EXPECT_EQ(comparable.genericArguments[0].genericParameterNumber, 0u);

    // Every method and field row maps back to where the type lists it.
    for (size_t ti = 0; ti < m.types.size(); ++ti) {
        for (size_t i = 0; i < m.types[ti].methods.size(); ++i) {
            // If the type at index 2 lists first a method with token 0x06000005, entry 4 of the
            // table must be the pair (2, 0).
            EXPECT_EQ(m.methodDefOwners.at((m.types[ti].methods[i].token & 0xFFFFFF) - 1),
                      std::make_pair(static_cast<int32_t>(ti), static_cast<int32_t>(i)));
        }
        for (size_t i = 0; i < m.types[ti].fields.size(); ++i) {
            EXPECT_EQ(m.fieldOwners.at((m.types[ti].fields[i].token & 0xFFFFFF) - 1),
                      std::make_pair(static_cast<int32_t>(ti), static_cast<int32_t>(i)));
        }
    }
}

TEST(MetadataTables, ConstantsFieldDataAndEvents) {
    const ModuleInfo& m = Shapes();
    const TypeInfo& settings = Type(m, "MetadataShapes.Settings");
    // The spelled-out return type makes the lambda hand back a reference into settings.fields
    // instead of a copy.
    auto field = [&](const std::string& name) -> const FieldInfo& {
        for (const auto& f : settings.fields) {
            if (f.name == name) return f;
        }
        ADD_FAILURE() << name;
        return settings.fields.at(0);
    };

    const FieldInfo& answer = field("Answer");
    ASSERT_TRUE(answer.constant);
    EXPECT_EQ(answer.constant->type, ElementType::I4);
    EXPECT_EQ(answer.constant->parent, answer.token);
    // Constants are kept as raw bytes: 42 as a four-byte little-endian integer, and the string
    // below as UTF-16 with two bytes per character and no terminator.
    EXPECT_EQ(answer.constant->value, (std::vector<uint8_t>{42, 0, 0, 0}));
    const FieldInfo& greeting = field("Greeting");
    ASSERT_TRUE(greeting.constant);
    EXPECT_EQ(greeting.constant->type, ElementType::String);
    EXPECT_EQ(greeting.constant->value, (std::vector<uint8_t>{'h', 0, 'i', 0}));
    EXPECT_FALSE(field("Table").constant);
    // int factor = 3: the parameter's constant.
    int paramConstants = 0;
    // Fields and parameters share the constant table. Table 0x08 is Param, so this skips the
    // constants of fields such as Answer.
    for (const ConstantInfo& k : m.constants) {
        if (k.parent >> 24 != 0x08) continue;
        ++paramConstants;
        EXPECT_EQ(k.type, ElementType::I4);
        EXPECT_EQ(k.value, (std::vector<uint8_t>{3, 0, 0, 0}));
    }
    EXPECT_EQ(paramConstants, 1);

    // static int[] Table = {1..8}: the static constructor's ldtoken names the field whose mapped
    // data initialises the array, typed by a 32-byte layout type.
    MethodBodyInfo cctor = m.ReadMethodBody(Method(m, "MetadataShapes.Settings", ".cctor").rva);
    size_t at = 0;
    while (at < cctor.code.size() && cctor.code[at] != 0xD0) ++at;  // ldtoken
    // Covers both a search that found nothing and a cut operand: with ldtoken at 10 the token
    // fills 11 to 14, so the code must have at least 15 bytes.
    ASSERT_LT(at + 4, cctor.code.size());
    uint32_t token = Le32(cctor.code, at + 1);
    ASSERT_EQ(token >> 24, 0x04u);
    auto [owner, index] = m.fieldOwners.at((token & 0xFFFFFF) - 1);
    const TypeInfo& details = m.types.at(static_cast<size_t>(owner));
    EXPECT_EQ(details.fullName, "<PrivateImplementationDetails>");
    const FieldInfo& data = details.fields.at(static_cast<size_t>(index));
    ASSERT_NE(data.rva, 0u);
    // Must hold before the cast to size_t below, which would turn a negative index into a huge
    // one.
    ASSERT_GE(data.type.typeDefIndex, 0);
    const TypeInfo& blob = m.types.at(static_cast<size_t>(data.type.typeDefIndex));
    EXPECT_TRUE(blob.hasLayout);
    EXPECT_EQ(blob.classSize, 32u);
    EXPECT_EQ(blob.packingSize, 1u);
    // The field supplies only an address; the length comes from its layout type, 8 ints of 4 bytes
    // making 32. Element i starts at byte i * 4, so the last read covers bytes 28 to 31 and gives
    // 8.
    std::vector<uint8_t> bytes = m.FieldData(data.rva, blob.classSize);
    ASSERT_EQ(bytes.size(), 32u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Le32(bytes, i * 4), i + 1);
    EXPECT_FALSE(settings.hasLayout);

    ASSERT_EQ(settings.events.size(), 1u);
    const EventInfo& changed = settings.events[0];
    EXPECT_EQ(changed.name, "Changed");
    EXPECT_EQ(changed.type.fullName, "System.EventHandler");
    // adder, remover and raiser are indexes into the type's own methods, with -1 for an accessor
    // the event lacks, as for raiser below.
    ASSERT_GE(changed.adder, 0);
    ASSERT_GE(changed.remover, 0);
    EXPECT_EQ(settings.methods.at(static_cast<size_t>(changed.adder)).name, "add_Changed");
    EXPECT_EQ(settings.methods.at(static_cast<size_t>(changed.remover)).name, "remove_Changed");
    EXPECT_EQ(changed.raiser, -1);
}

// The file offset of an RVA, from the image's section table.
size_t FileOffset(const std::vector<uint8_t>& image, uint32_t rva, uint32_t* sectionEnd = nullptr) {
    size_t pe = Le32(image, 0x3C);
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header, whose 16-bit size is at pe + 20. With pe at 0x80 and a size of 0xE0 it starts at
    // 0x178.
    size_t sections = pe + 24 + (image[pe + 20] | (image[pe + 21] << 8));
    for (size_t s = 0; s < image[pe + 6]; ++s) {
        size_t h = sections + s * 40;
        uint32_t va = Le32(image, h + 12);
        uint32_t rawSize = Le32(image, h + 16);
        // Testing rva >= va first keeps the subtraction from wrapping. For a section at 0x2000
        // whose data starts at file offset 0x200, RVA 0x2050 gives 0x250.
        if (rva >= va && rva - va < rawSize) {
            // This end is an RVA, one past the last byte stored in the file, and not a file
            // offset.
            if (sectionEnd) *sectionEnd = va + rawSize;
            return Le32(image, h + 20) + (rva - va);
        }
    }
    ADD_FAILURE() << "rva outside the sections";
    return 0;
}

TEST(MetadataBodies, DamagedBodiesAreBadImagesNamingTheFault) {
    const ModuleInfo& good = Shapes();
    const uint32_t rva = Method(good, "MetadataShapes.Handlers", "Guarded").rva;
    uint32_t sectionEnd = 0;
    const size_t body = FileOffset(good.image, rva, &sectionEnd);
    ASSERT_EQ(good.image[body] & 0x3, 0x3);  // a fat header with an exception section
    // The exception section follows the 12-byte header and the code, rounded up to a multiple of
    // 4. With the body at 0x250 and 0x1D bytes of code, that is 0x279 rounded to 0x27C.
    const size_t sect = (body + 12 + Le32(good.image, body + 4) + 3) & ~size_t{3};
    ASSERT_EQ(good.image[sect] & 0x3F, 0x01);
    // The damage below writes at small-clause offsets, so a fat table would put those bytes in the
    // wrong fields.
    ASSERT_EQ(good.image[sect] & 0x40, 0);  // small clauses

    auto put32 = [](std::vector<uint8_t>& image, size_t at, uint32_t v) {
        std::memcpy(image.data() + at, &v, 4);
    };
    // Each case edits its own copy of the image, reads the body at `rva` and expects `message`
    // within the error text.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint32_t rva;
        const char* message;
    };
    const Case cases[] = {
        {"fat header cut by the end of its section",
         [&](std::vector<uint8_t>& image) {
             size_t at = FileOffset(image, sectionEnd - 6);
             // The low two bits of 0x1B mark a fat header, which needs 12 bytes where only 6 are
             // left in the section.
             image[at] = 0x1B;
             image[at + 1] = 0x30;
         },
         sectionEnd - 6, "fat method header runs past the end of its section"},
        {"image cut inside a fat header",
         [&](std::vector<uint8_t>& image) { image.resize(body + 6); }, rva,
         "fat method header runs past the end of its section"},
        {"code size past the section",
         [&](std::vector<uint8_t>& image) { put32(image, body + 4, 0x7FFFFFFF); }, rva,
         "method code runs past the end of its section"},
        {"exception section longer than what is left",
         [&](std::vector<uint8_t>& image) {
             image[sect] = 0x41;  // fat exception table
             // The length of a fat section takes three bytes, so this claims 0xFFFFFF bytes.
             image[sect + 1] = image[sect + 2] = image[sect + 3] = 0xFF;
         },
         rva, "method data section runs past the end of its section"},
        {"protected block past the code",
         [&](std::vector<uint8_t>& image) { image[sect + 4 + 4] = 0xFF; }, rva,
         "exception clause's try block outside the code"},
        {"caught type out of range",
         [&](std::vector<uint8_t>& image) { put32(image, sect + 4 + 8, 0x01007FFF); }, rva,
         "exception clause catches a type out of range"},
        {"locals token of another table",
         [&](std::vector<uint8_t>& image) { put32(image, body + 8, 0x02000001); }, rva,
         "local variable signature token out of range"},
        {"locals token past the signatures",
         [&](std::vector<uint8_t>& image) { put32(image, body + 8, 0x11007FFF); }, rva,
         "local variable signature token out of range"},
        {"address outside every section", [](std::vector<uint8_t>&) {}, 0x7FFFFFF0,
         "address outside every section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the image bytes of the copy change. The tables were parsed from the intact file, so
        // the error must come from reading the body.
        ModuleInfo m = good;
        c.damage(m.image);
        EXPECT_NE(BadImageMessage([&] { (void)m.ReadMethodBody(c.rva); }).find(c.message),
                  std::string::npos)
            << BadImageMessage([&] { (void)m.ReadMethodBody(c.rva); });
    }
    // The address is a valid one, that of a method body; the length alone is out of range. The
    // shift is done in size_t because it would overflow an int.
    EXPECT_NE(BadImageMessage([&] {
                  (void)good.FieldData(rva, size_t{1} << 40);
              }).find("field data runs past the end of its section"),
              std::string::npos);
}

}  // namespace
}  // namespace interp::metadata
