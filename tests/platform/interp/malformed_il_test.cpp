// Bodies no compiler writes, put in place of a compiled method: each is refused with
// System.InvalidProgramException naming the method when it is first called, never run.
#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>

#include "platform/interp/domain/interp.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"
#include "tests/platform/interp/exec_image.h"

namespace interp {
namespace {

using exectest::Body;
using exectest::PatchableImage;
using metadata::FieldInfo;

constexpr const char* kType = "ExecShapes.Bodies";

const PatchableImage& Shapes() {
    static const PatchableImage image(exectest::ReadFileBytes(QUARN_EXEC_SHAPES));
    return image;
}

std::shared_ptr<AppDomain> Load(const std::vector<uint8_t>& image) {
    auto domain = AppDomain::Create();
    runtime::MemoryStream s(image, false);
    domain->LoadAssembly(s);
    return domain;
}

// Calls Bodies.Patch(1, 2L, 3.0, "s", null, default(Pair), null).
runtime::Object CallPatch(AppDomain& domain) {
    ITypePtr pair = domain.GetType("ExecShapes.Pair");
    return domain.Invoke(
        kType, "Patch", nullptr,
        {runtime::Box(int32_t{1}), runtime::Box(int64_t{2}), runtime::Box(3.0),
         runtime::Box(std::string("s")), nullptr, domain.CreateDefaultInstance(*pair), nullptr});
}

// Little-endian token bytes, and code put together from pieces.
std::vector<uint8_t> Tok(uint32_t t) {
    return {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t >> 16),
            static_cast<uint8_t>(t >> 24)};
}
std::vector<uint8_t> Il(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ldc.i4 0x1000: a number that would be an address.
std::vector<uint8_t> LdcBig() {
    return {0x20, 0x00, 0x10, 0x00, 0x00};
}

uint32_t MethodToken(const char* name) {
    return Shapes().Method(kType, name).token;
}
uint32_t TypeToken(const char* fullName) {
    const auto& types = Shapes().Module().types;
    for (size_t r = 0; r < types.size(); ++r) {
        if (types[r].fullName == fullName) return 0x02000000u | static_cast<uint32_t>(r + 1);
    }
    throw std::runtime_error(fullName);
}
uint32_t MemberRefToken(const char* parent, const char* name) {
    const auto& refs = Shapes().Module().memberReferences;
    for (size_t r = 0; r < refs.size(); ++r) {
        if (refs[r].parent.fullName == parent && refs[r].name == name)
            return 0x0A000000u | static_cast<uint32_t>(r + 1);
    }
    throw std::runtime_error(name);
}

// A body for `method` of Bodies with Patch's locals: i, l, d, t, x (object), q (Pair), r, n.
Body Code(std::vector<uint8_t> code, uint16_t maxStack = 8) {
    Body b;
    b.code = std::move(code);
    b.maxStack = maxStack;
    b.localsToken = Shapes().LocalsToken(Shapes().Method(kType, "Patch"));
    return b;
}

std::vector<uint8_t> Patched(const Body& b, const char* method = "Patch") {
    return Shapes().WithBody(Shapes().Method(kType, method), b);
}

TEST(MalformedIL, TheRewrittenBodyRuns) {
    // The unchanged image and a rewritten well-formed body both run: the refusals below come from
    // the bodies, not from the rewriting.
    auto original = Load(Shapes().Bytes());
    EXPECT_TRUE(runtime::Unbox<int32_t>(CallPatch(*original)));
    // (a + 40) * 2, through a local and a call of Bodies.Twice.
    auto domain = Load(Patched(
        Code(Il({{0x02, 0x1F, 0x28, 0x58, 0x0A, 0x06, 0x28}, Tok(MethodToken("Twice")), {0x2A}}))));
    EXPECT_EQ(runtime::Unbox<int32_t>(CallPatch(*domain)), 82);
}

TEST(MalformedIL, ABranchMayTargetAPrefixedInstruction) {
    // ldarga.s a; br.s L; L: volatile. ldind.i4; ldc.i4.s 40; add; stloc.0; ldloc.0; call Twice
    auto domain = Load(Patched(
        Code(Il({{0x0F, 0x00, 0x2B, 0x00, 0xFE, 0x13, 0x4A, 0x1F, 0x28, 0x58, 0x0A, 0x06, 0x28},
                 Tok(MethodToken("Twice")),
                 {0x2A}}))));
    EXPECT_EQ(runtime::Unbox<int32_t>(CallPatch(*domain)), 82);
}

TEST(MalformedIL, AReferenceReturnedOutlivesTheFrame) {
    auto call = [](AppDomain& d, const char* method) {
        auto arr = std::make_shared<ManagedArray>("System.Int32", 2);
        arr->Set(1, runtime::Box(int32_t{7}));
        std::vector<runtime::Object> args{arr};
        if (std::string(method) == "Slot") args.push_back(runtime::Box(int32_t{1}));
        return d.Invoke(kType, method, nullptr, args);
    };
    auto intact = Load(Shapes().Bytes());
    EXPECT_EQ(runtime::Unbox<int32_t>(call(*intact, "BumpSlot")), 12);
    // The host cannot take a reference.
    try {
        call(*intact, "Slot");
        ADD_FAILURE() << "ran";
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.NotSupportedException");
    }
    // ldloca.s j; ret: the local's slot is the next call's.
    Body b;
    b.code = {0x12, 0x00, 0x2A};
    b.maxStack = 2;
    b.localsToken = Shapes().LocalsToken(Shapes().Method(kType, "Slot"));
    auto patched = Load(Shapes().WithBody(Shapes().Method(kType, "Slot"), b));
    try {
        call(*patched, "BumpSlot");
        ADD_FAILURE() << "ran";
    } catch (const runtime::ManagedError& e) {
        EXPECT_EQ(e.exception()->TypeName(), "System.InvalidProgramException");
        EXPECT_NE(e.exception()->Message().find("Slot"), std::string::npos)
            << e.exception()->Message();
    }
}

TEST(MalformedIL, IsRefusedNamingTheMethod) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        const char* says;  // part of the message
        uint16_t maxStack = 8;
        const char* method = "Patch";
    };
    const std::vector<Case> cases = {
        // Control flow.
        {"branch past the end", {0x2B, 0x0A, 0x16, 0x2A}, "branch outside the body"},
        {"branch before the start",
         {0x16, 0x38, 0x00, 0xFF, 0xFF, 0xFF, 0x2A},
         "branch outside the body"},
        {"switch target outside",
         {0x16, 0x45, 0x01, 0, 0, 0, 0x40, 0, 0, 0, 0x16, 0x2A},
         "branch outside the body"},
        {"leave outside", {0xDE, 0x7F, 0x16, 0x2A}, "branch outside the body"},
        {"branch offset past any body",
         {0x38, 0xF0, 0xFF, 0xFF, 0x7F, 0x16, 0x2A},
         "branch outside the body"},
        {"switch offset past any body",
         {0x16, 0x45, 0x01, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 0x16, 0x2A},
         "branch outside the body"},
        {"branch into an instruction",
         {0x20, 1, 0, 0, 0, 0x2B, 0xFA, 0x2A},
         "middle of an instruction"},
        {"branch between a prefix and its instruction",
         {0x2B, 0x02, 0xFE, 0x13, 0x16, 0x2A},
         "middle of an instruction"},
        {"falls off the end", {0x16, 0x26}, "falls off the end"},
        {"empty body", {}, "empty"},
        // The evaluation stack.
        {"stack underflow", {0x26, 0x16, 0x2A}, "stack underflow"},
        {"call without its arguments", Il({{0x28}, Tok(MethodToken("Twice")), {0x2A}}),
         "underflow"},
        {"depth over max stack", {0x16, 0x16, 0x58, 0x2A}, "over max stack", 1},
        // ldnull; ldarg.0; brtrue.s L; ldnull; L: pop; ldnull; throw
        {"depths differ at a join",
         {0x14, 0x02, 0x2D, 0x01, 0x14, 0x26, 0x14, 0x7A},
         "inconsistent stack depth"},
        // ldarg.0; brtrue.s L; ldnull; br.s M; L: ldc.i4.0; M: pop; ldnull; throw
        {"types differ at a join",
         {0x02, 0x2D, 0x03, 0x14, 0x2B, 0x01, 0x16, 0x26, 0x14, 0x7A},
         "inconsistent stack types"},
        // ldarg.0; brtrue.s L; ldloca.s i; br.s M; L: ldloca.s x; M: ldc.i4 0x1000; stind.i4; ...
        {"references to other kinds at a join",
         Il({{0x02, 0x2D, 0x04, 0x12, 0x00, 0x2B, 0x02, 0x12, 0x04}, LdcBig(), {0x54, 0x16, 0x2A}}),
         "inconsistent stack types"},
        // Numbers where the run loop reads an object or a reference.
        {"number as a by-reference argument",
         Il({LdcBig(), {0x17, 0x28}, Tok(MethodToken("Store")), {0x2A}}),
         "argument 0 of the wrong type"},
        {"number as an object argument",
         Il({LdcBig(), {0x28}, Tok(MethodToken("ValueOf")), {0x2A}}),
         "argument 0 of the wrong type"},
        {"number in an object local", Il({LdcBig(), {0x13, 0x04, 0x16, 0x2A}}),
         "a local's value of the wrong type"},
        {"number in an object argument", Il({LdcBig(), {0x10, 0x04, 0x16, 0x2A}}),
         "an argument's value of the wrong type"},
        {"number returned as an object", Il({LdcBig(), {0x2A}}), "a result of the wrong type", 8,
         "Make"},
        {"number boxed as a class",
         Il({LdcBig(), {0x8C}, Tok(TypeToken("ExecShapes.Node")), {0x26, 0x16, 0x2A}}),
         "a boxed value of the wrong type"},
        {"number stored over an object", Il({{0x12, 0x04}, LdcBig(), {0x54, 0x16, 0x2A}}),
         "reference of another kind"},
        {"object read from a number",
         {0x12, 0x00, 0x50, 0x26, 0x16, 0x2A},
         "reference of another kind"},
        {"number stored as a struct",
         Il({{0x12, 0x05}, LdcBig(), {0x81}, Tok(TypeToken("ExecShapes.Pair")), {0x16, 0x2A}}),
         "a stored value of the wrong type"},
        {"stobj through a number",
         Il({LdcBig(), {0x14, 0x81}, Tok(TypeToken("ExecShapes.Node")), {0x16, 0x2A}}),
         "reference of another kind"},
        // Opcodes and their operands.
        {"unknown opcode", {0x16, 0x24, 0x2A}, "unknown opcode"},
        {"unknown two-byte opcode", {0x16, 0xFE, 0x30, 0x2A}, "unknown opcode"},
        {"truncated operand", {0x16, 0x2A, 0x20, 0x01}, "past the end"},
        {"prefix at the end", {0x16, 0x2A, 0xFE, 0x14}, "prefix"},
        {"volatile prefix at the end", {0x16, 0x2A, 0xFE, 0x13}, "prefix"},
        {"type token out of range", {0x14, 0x74, 0xFF, 0xFF, 0x00, 0x01, 0x2A}, "type token"},
        {"method token as a type", {0x14, 0x75, 0x01, 0x00, 0x00, 0x06, 0x2A}, "type token"},
        {"type row zero", {0x16, 0x8D, 0x00, 0x00, 0x00, 0x02, 0x26, 0x16, 0x2A}, "type token"},
        {"method token out of range", {0x16, 0x28, 0xFF, 0xFF, 0x00, 0x06, 0x2A}, "method token"},
        {"type token as a method", {0x16, 0x28, 0x02, 0x00, 0x00, 0x02, 0x2A}, "method token"},
        {"member reference out of range",
         {0x73, 0xFF, 0xFF, 0x00, 0x0A, 0x26, 0x16, 0x2A},
         "method token"},
        {"method spec out of range", {0x28, 0xFF, 0xFF, 0x00, 0x2B, 0x16, 0x2A}, "method token"},
        {"ldftn of a string token",
         {0xFE, 0x06, 0x01, 0x00, 0x00, 0x70, 0x26, 0x16, 0x2A},
         "method token"},
        {"field token out of range", {0x7E, 0xFF, 0xFF, 0x00, 0x04, 0x2A}, "field token"},
        {"method token as a field", {0x7E, 0x01, 0x00, 0x00, 0x06, 0x2A}, "field token"},
        {"field row zero", {0x14, 0x7B, 0x00, 0x00, 0x00, 0x04, 0x2A}, "field token"},
        {"string past the heap", {0x72, 0xFF, 0xFF, 0x00, 0x70, 0x26, 0x16, 0x2A}, "string token"},
        {"string of another table",
         {0x72, 0x01, 0x00, 0x00, 0x01, 0x26, 0x16, 0x2A},
         "string token"},
        // The array methods of a multi-dimensional array type.
        {"grid read from a number",
         Il({LdcBig(),
             {0x16, 0x16, 0x28},
             Tok(MemberRefToken("System.Int32[,]", "Get")),
             {0x26, 0x16, 0x2A}}),
         "array method on a non-object"},
        {"grid index that is no integer",
         Il({{0x14, 0x23, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x16, 0x28},
             Tok(MemberRefToken("System.Int32[,]", "Get")),
             {0x26, 0x16, 0x2A}}),
         "array index that is no integer"},
        {"number stored in a grid of references",
         Il({{0x14, 0x16, 0x16},
             LdcBig(),
             {0x28},
             Tok(MemberRefToken("System.String[,]", "Set")),
             {0x16, 0x2A}}),
         "an array element of the wrong type"},
        {"object stored through a grid element's address",
         Il({{0x14, 0x16, 0x16, 0x28},
             Tok(MemberRefToken("System.Int32[,]", "Address")),
             {0x14, 0x51, 0x16, 0x2A}}),
         "reference of another kind"},
        {"grid element read as a new grid",
         Il({{0x16, 0x16, 0x73},
             Tok(MemberRefToken("System.Int32[,]", "Get")),
             {0x26, 0x16, 0x2A}}),
         "unknown array method"},
        // What the executor leaves out.
        {"jmp", {0x27, 0x01, 0x00, 0x00, 0x06}, "jmp"},
        {"calli", {0x16, 0x29, 0x01, 0x00, 0x00, 0x11, 0x2A}, "calli"},
        {"localloc", {0x16, 0xFE, 0x0F, 0x26, 0x16, 0x2A}, "localloc"},
        {"arglist", {0xFE, 0x00, 0x26, 0x16, 0x2A}, "arglist"},
        {"mkrefany",
         {0x12, 0x00, 0xC6, 0x01, 0x00, 0x00, 0x01, 0x26, 0x16, 0x2A},
         "typed references"},
        {"refanyval", {0x14, 0xC2, 0x01, 0x00, 0x00, 0x01, 0x26, 0x16, 0x2A}, "typed references"},
        {"refanytype", {0x14, 0xFE, 0x1D, 0x26, 0x16, 0x2A}, "typed references"},
        {"cpblk", {0x14, 0x14, 0x16, 0xFE, 0x17, 0x16, 0x2A}, "cpblk"},
        {"initblk", {0x14, 0x16, 0x16, 0xFE, 0x18, 0x16, 0x2A}, "initblk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto domain = Load(Patched(Code(c.code, c.maxStack), c.method));
        const std::string method = std::string(kType) + "." + c.method + "(";
        for (int attempt = 0; attempt < 2; ++attempt) {  // a refused body stays refused
            try {
                if (std::string(c.method) == "Patch") {
                    CallPatch(*domain);
                } else {
                    domain->Invoke(kType, c.method, nullptr, {runtime::Box(int32_t{1})});
                }
                ADD_FAILURE() << "ran";
            } catch (const runtime::ManagedError& e) {
                EXPECT_EQ(e.exception()->TypeName(), "System.InvalidProgramException");
                const std::string& text = e.exception()->Message();
                EXPECT_NE(text.find(method), std::string::npos) << text;
                if (c.says) {
                    EXPECT_NE(text.find(c.says), std::string::npos) << text;
                }
            }
        }
    }
}

TEST(MalformedIL, ADelegateOfAnotherShapeIsNotEnteredDirectly) {
    // A Func<int, int> made of Store(ref int, int): the call passes one number where the method
    // takes a reference and a number. It fails as a managed error instead of running Store.
    const char* func = "System.Func`2<System.Int32,System.Int32>";
    auto domain = Load(Patched(Code(Il({{0x14, 0xFE, 0x06},
                                        Tok(MethodToken("Store")),
                                        {0x73},
                                        Tok(MemberRefToken(func, ".ctor")),
                                        LdcBig(),
                                        {0x6F},
                                        Tok(MemberRefToken(func, "Invoke")),
                                        {0x2A}}))));
    try {
        CallPatch(*domain);
        ADD_FAILURE() << "ran";
    } catch (const runtime::ManagedError& e) {
        EXPECT_NE(e.exception()->TypeName(), "System.InvalidProgramException");
    }
}

TEST(MalformedIL, AnElementReadAsAnotherKindIsNoReference) {
    // The verifier cannot know an array operand's element type: a body that reads an int[]'s
    // element as a struct, or through an element's address as a struct, and then reaches its
    // field gets a managed error, never the number taken for an address.
    uint32_t pair = TypeToken("ExecShapes.Pair");
    uint32_t field = 0;
    for (const FieldInfo& f : Shapes().Module().types[(pair & 0xffffff) - 1].fields) {
        if (f.name == "A") field = f.token;
    }
    ASSERT_NE(field, 0u);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bodies = {
        // ldarg.s arr; ldc.i4.0; ldelem Pair; ldfld A; ret
        {"ldelem", Il({{0x0E, 0x06, 0x16, 0xA3}, Tok(pair), {0x7B}, Tok(field), {0x2A}})},
        // ldarg.s arr; ldc.i4.0; ldelema Pair; ldfld A; ret
        {"ldelema", Il({{0x0E, 0x06, 0x16, 0x8F}, Tok(pair), {0x7B}, Tok(field), {0x2A}})},
        // ldarg.s arr; ldc.i4.0; ldelema Pair; ldobj Pair; ldfld A; ret
        {"ldobj",
         Il({{0x0E, 0x06, 0x16, 0x8F}, Tok(pair), {0x71}, Tok(pair), {0x7B}, Tok(field), {0x2A}})},
    };
    for (const auto& [name, code] : bodies) {
        SCOPED_TRACE(name);
        auto domain = Load(Patched(Code(code)));
        auto numbers = std::make_shared<ManagedArray>("System.Int32", 1);
        numbers->Set(0, runtime::Box(int32_t{0x1000}));
        ITypePtr pairType = domain->GetType("ExecShapes.Pair");
        try {
            auto r = domain->Invoke(kType, "Patch", nullptr,
                                    {runtime::Box(int32_t{1}), runtime::Box(int64_t{2}),
                                     runtime::Box(3.0), runtime::Box(std::string("s")), nullptr,
                                     domain->CreateDefaultInstance(*pairType), numbers});
            // A zeroed struct in its place would do as well.
            EXPECT_EQ(runtime::Unbox<int32_t>(r).value_or(0), 0);
        } catch (const runtime::ManagedError& e) {
            EXPECT_NE(e.exception()->TypeName(), "System.InvalidProgramException");
        }
    }
}

}  // namespace
}  // namespace interp
