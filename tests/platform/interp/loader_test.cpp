// Loading assemblies compiled from C# in the build: what the reader gives back must be what the
// source declares; images that are not valid fail with BadImageFormatException.
#include <gtest/gtest.h>

#include "platform/interp/domain/app_domain.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stream.h"
#include "tests/support/interp_fixture.h"
#include "tests/support/thrown.h"

namespace interp {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    return testsupport::AssemblyBytes(path);
}

const std::string kDir = QUARN_FIXTURE_ASSEMBLIES;
// Built from kDir, so it must stay below it: constants in one file are initialised in the order
// they are written.
const std::string kHot = kDir + "/HotUpdateScripts.dll";

std::shared_ptr<AppDomain> LoadHot() {
    return testsupport::DomainWith(kHot);
}

// Reduces a failure to the name of its exception type, which is what most refusal tests here
// compare.
std::string ExceptionType(const std::function<void()>& fn) {
    return testsupport::ThrownType(fn);
}

TEST(Loader, TypesReadBackAsWrittenInTheSource) {
    auto domain = LoadHot();
    ITypePtr program = domain->GetType("HotUpdateScripts.Program");
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->IsInterpreted());
    EXPECT_EQ(program->Name(), "Program");
    EXPECT_EQ(program->Namespace(), "HotUpdateScripts");
    EXPECT_EQ(program->BaseType()->FullName(), "System.Object");
    EXPECT_FALSE(program->BaseType()->IsInterpreted());

    // Expected facts for one method. The types are compared as text, which also allows a generic
    // parameter such as U to be named.
    struct MethodCase {
        const char* type;
        const char* name;
        int params;
        bool isStatic;
        bool isVirtual;
        const char* returns;
    };
    const MethodCase methods[] = {
        {"HotUpdateScripts.Program", "SetupGame", 0, true, false, "System.Void"},
        {"HotUpdateScripts.Program", "Add", 2, true, false, "System.Int32"},
        {"HotUpdateScripts.Program", "Describe", 3, true, false, "System.String"},
        {"HotUpdateScripts.BaseActor", "Awake", 0, false, true, "System.Void"},
        {"HotUpdateScripts.BaseActor", "OnTrigger", 1, false, false, "System.Void"},
        {"HotUpdateScripts.BaseActor", "OnMove", 2, false, false, "System.Void"},
        {"HotUpdateScripts.Player", "Update", 0, false, false, "System.Void"},
        {"HotUpdateScripts.Player", "CompareTo", 1, false, true, "System.Int32"},
        {"HotUpdateScripts.Player", "get_Level", 0, false, false, "System.Int32"},
        {"HotUpdateScripts.Shapes.Box`1", "Map", 1, false, false, "U"},
    };
    for (const auto& c : methods) {
        SCOPED_TRACE(std::string(c.type) + "." + c.name);
        ITypePtr t = domain->GetType(c.type);
        ASSERT_TRUE(t);
        IMethodPtr m = t->GetMethod(c.name, c.params, true);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->IsStatic(), c.isStatic);
        EXPECT_EQ(m->IsVirtual(), c.isVirtual);
        EXPECT_EQ(m->ReturnTypeName(), c.returns);
        // Checks that the method belongs to this very type and was not picked up from a base
        // class.
        EXPECT_EQ(m->DeclaringType(), t.get());
    }
    IMethodPtr describe = program->GetMethod("Describe", 3);
    ASSERT_EQ(describe->Parameters().size(), 3u);
    EXPECT_EQ(describe->Parameters()[0].name, "who");
    EXPECT_EQ(describe->Parameters()[0].typeName, "System.String");
    EXPECT_EQ(describe->Parameters()[1].typeName, "System.Single");
    EXPECT_EQ(describe->Parameters()[2].typeName, "System.Boolean");
    // T belongs to the class and U to the method; with no type arguments given, both keep their
    // declared names inside the parameter's type.
    IMethodPtr map = domain->GetType("HotUpdateScripts.Shapes.Box`1")->GetMethod("Map", 1);
    EXPECT_EQ(map->GenericParameterCount(), 1);
    EXPECT_EQ(map->Parameters()[0].typeName, "System.Func`2<T,U>");
}

TEST(Loader, FieldsBaseTypesAndNestedTypes) {
    auto domain = LoadHot();
    ITypePtr base = domain->GetType("HotUpdateScripts.BaseActor");
    ITypePtr player = domain->GetType("HotUpdateScripts.Player");
    ASSERT_TRUE(base && player);
    // Compares the type objects, not their names: the base must be the same object that a lookup
    // in the domain returns.
    EXPECT_EQ(player->BaseType(), base);
    EXPECT_EQ(base->BaseType()->FullName(), "HostApi.Behaviour");
    EXPECT_FALSE(base->BaseType()->IsInterpreted());
    // Player's direct base is interpreted, so the search has to go one step further up to reach a
    // host type.
    EXPECT_EQ(static_cast<const ILType&>(*player).FirstHostBase()->FullName(), "HostApi.Behaviour");
    ASSERT_EQ(player->Interfaces().size(), 1u);
    // The type argument in this host interface's name is the common name of interpreted instances,
    // not the name of one interpreted type.
    EXPECT_EQ(player->Interfaces()[0]->FullName(), "System.IComparable`1<interp.ILTypeInstance>");

    // Instance fields: the base class's first.
    EXPECT_EQ(player->InstanceFieldCount(), 5);
    struct FieldCase {
        const char* name;
        const char* type;
        bool isStatic;
        int index;
    };
    // Instance fields share one sequence from 0 to 4 across base and derived class. Static fields
    // are numbered separately, so Current has index 0 again without clashing with health.
    const FieldCase fields[] = {
        {"health", "System.Int32", false, 0},
        {"label", "System.String", false, 1},
        {"speed", "System.Single", false, 2},
        {"score", "System.Int64", false, 3},
        {"inventory", "System.Collections.Generic.List`1<System.String>", false, 4},
        {"Current", "HotUpdateScripts.Player", true, 0},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.name);
        const Field* f = player->GetField(c.name);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->typeName, c.type);
        EXPECT_EQ(f->isStatic, c.isStatic);
        EXPECT_EQ(f->index, c.index);
    }
    EXPECT_FALSE(player->GetField("label")->isPublic);

    // Nested types are looked up by the full path from the outermost type, joined with slashes.
    ITypePtr stats = domain->GetType("HotUpdateScripts.Player/Stats");
    ITypePtr detail = domain->GetType("HotUpdateScripts.Player/Stats/Detail");
    ASSERT_TRUE(stats && detail);
    EXPECT_EQ(stats->Name(), "Stats");
    EXPECT_EQ(stats->DeclaringType(), player);
    EXPECT_EQ(detail->DeclaringType(), stats);
    // Detail is nested in Stats, so Player counts only Stats: the list holds direct children.
    EXPECT_EQ(static_cast<const ILType&>(*player).NestedTypes().size(), 1u);

    ITypePtr point = domain->GetType("HotUpdateScripts.Shapes.Point");
    EXPECT_TRUE(point->IsValueType());
    ITypePtr mode = domain->GetType("HotUpdateScripts.Shapes.Mode");
    EXPECT_TRUE(mode->IsEnum());
    // An enum reports the kind of its underlying integer, so its values can be handled as plain
    // numbers.
    EXPECT_EQ(mode->Kind(), ValueKind::Int32);
    ITypePtr greeter = domain->GetType("HotUpdateScripts.Greeter");
    EXPECT_TRUE(greeter->IsAbstract());
    EXPECT_TRUE(domain->GetType("HotUpdateScripts.IGreeter")->IsInterface());
    EXPECT_TRUE(greeter->CanAssignTo(*domain->GetType("HotUpdateScripts.IGreeter")));
    EXPECT_EQ(domain->GetType("HotUpdateScripts.Shapes.Box`1")->GenericParameters(),
              std::vector<std::string>{"T"});
}

TEST(Loader, HostTypesRegisteredAfterTheLoadReplaceTheirPlaceholders) {
    auto domain = LoadHot();
    ITypePtr player = domain->GetType("HotUpdateScripts.Player");
    // The first step up from Player is the interpreted BaseActor and the second is the host base,
    // which nobody has registered yet.
    auto placeholder = std::dynamic_pointer_cast<HostType>(player->BaseType()->BaseType());
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->IsPlaceholder());
    EXPECT_EQ(placeholder->GetMethod("OnHostCall", 0), nullptr);  // its members are unknown
    auto real = HostType::Create("HostApi.Behaviour");
    real->AddMethod({.name = "OnHostCall", .isVirtual = true});
    EXPECT_TRUE(domain->RegisterHostType(real));
    // Types that are already loaded must see the replacement too: the same path that gave the
    // placeholder now gives the real type, without loading again.
    EXPECT_EQ(player->BaseType()->BaseType(), real);
    EXPECT_EQ(domain->GetType("HostApi.Behaviour"), real);
    EXPECT_FALSE(
        domain->RegisterHostType(HostType::Create("HostApi.Behaviour")));  // the first is kept
    // Through the process-wide registry the same happens on the next lookup.
    HostTypes::Register(
        HostType::Create("System.IComparable`1<interp.ILTypeInstance>", {.isInterface = true}));
    // This lookup has to come before the interface is read below, since it is what brings in the
    // type from the registry.
    ITypePtr itf = domain->GetType("System.IComparable`1<interp.ILTypeInstance>");
    EXPECT_FALSE(std::static_pointer_cast<HostType>(itf)->IsPlaceholder());
    EXPECT_EQ(player->Interfaces()[0], itf);
}

TEST(Loader, AttributesPropertiesStringsAndBodies) {
    auto domain = LoadHot();
    auto& player = static_cast<const ILType&>(*domain->GetType("HotUpdateScripts.Player"));
    ASSERT_EQ(player.Attributes().size(), 1u);
    EXPECT_EQ(player.Attributes()[0].typeName, "HostApi.TagAttribute");
    // The attribute's constructor arguments are decoded into boxed values, kept in the order in
    // which they were passed.
    ASSERT_EQ(player.Attributes()[0].arguments.size(), 2u);
    EXPECT_EQ(runtime::TextOf(player.Attributes()[0].arguments[0]), "player");
    EXPECT_EQ(runtime::Unbox<int32_t>(player.Attributes()[0].arguments[1]), 3);
    const Property* level = player.GetProperty("Level");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getter->Name(), "get_Level");
    // A property with only a getter leaves the setter empty, so callers must test it before use.
    EXPECT_FALSE(level->setter);

    // The body of Message.Text loads a user string (ldstr, 0x72, with a 0x70 token) and returns.
    auto text = std::static_pointer_cast<ILMethod>(
        domain->GetType("HotUpdateScripts.Shapes.Message")->GetMethod("Text", 0));
    std::vector<uint8_t> code = text->ILCode();
    auto ldstr = std::find(code.begin(), code.end(), 0x72);
    // The instruction is one opcode byte and four token bytes; all five must lie inside the body
    // before they are read below.
    ASSERT_LE(ldstr + 5, code.end());
    EXPECT_EQ(code.back(), 0x2a);  // ret
    // The token is stored low byte first. The top byte is widened to unsigned before the shift,
    // because 0x80 or more shifted by 24 would not fit in a signed int.
    uint32_t token =
        ldstr[1] | (ldstr[2] << 8) | (ldstr[3] << 16) | (static_cast<uint32_t>(ldstr[4]) << 24);
    EXPECT_EQ(token >> 24, 0x70u);
    // The top byte names the table, here user strings, and the low 24 bits are the offset in that
    // heap. The text mixes ASCII with other characters, so the conversion from UTF-16 is tested as
    // well.
    EXPECT_EQ(domain->Modules()[0]->UserString(token & 0xFFFFFF), "hello 世界");
    EXPECT_EQ(domain->Modules()[0]->assemblyName, "HotUpdateScripts");
}

// The decrypting stream hands the loader a few bytes at a time; the loader must not assume one
// Read returns everything.
class TrickleStream final : public runtime::Stream {
public:
    explicit TrickleStream(std::vector<uint8_t> b) : bytes_(std::move(b)) {}
    bool CanRead() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return false; }
    int64_t Length() const override { return static_cast<int64_t>(bytes_.size()); }
    int64_t Position() const override { return pos_; }
    void SetPosition(int64_t v) override { pos_ = v; }
    // Returns the smallest of what was asked for, 7, and what is left. With 10 bytes left and 100
    // asked for, successive calls give 7, 3 and then 0 for the end.
    int32_t Read(std::vector<uint8_t>& buffer, int32_t offset, int32_t count) override {
        int32_t n = std::min<int32_t>(
            {count, 7, static_cast<int32_t>(bytes_.size()) - static_cast<int32_t>(pos_)});
        if (n <= 0) return 0;
        std::copy_n(bytes_.begin() + pos_, n, buffer.begin() + offset);
        pos_ += n;
        // Counts only the reads that returned data; the test uses it to show that the loader came
        // back for more.
        ++reads;
        return n;
    }
    int64_t Seek(int64_t o, runtime::SeekOrigin) override { return pos_ = o; }
    void SetLength(int64_t) override {}
    void Write(const std::vector<uint8_t>&, int32_t, int32_t) override {}
    void Flush() override {}
    int reads = 0;

private:
    std::vector<uint8_t> bytes_;
    int64_t pos_ = 0;
};

TEST(Loader, LoadsThroughAStreamThatReadsInSmallPieces) {
    auto domain = AppDomain::Create(JitFlags::JITImmediately);
    EXPECT_EQ(domain->DefaultJITFlags(), JitFlags::JITImmediately);
    std::vector<uint8_t> bytes = ReadFile(kHot);
    TrickleStream s(bytes);
    domain->LoadAssembly(s);
    // At most 7 bytes come from each read, so a file of 700 bytes needs at least 100 of them. A
    // smaller count would mean that the loader stopped early.
    EXPECT_GT(s.reads, static_cast<int>(bytes.size() / 7) - 1);
    EXPECT_TRUE(domain->GetType("HotUpdateScripts.Program"));
}

TEST(Loader, SymbolFileMustBelongToTheAssembly) {
    std::vector<uint8_t> dll = ReadFile(kHot);
    std::vector<uint8_t> mdb = ReadFile(kHot + ".mdb");
    {
        auto domain = AppDomain::Create();
        // The symbols come in a second stream of their own, next to the one with the assembly.
        runtime::MemoryStream s(dll, false), pdb(mdb, false);
        MdbSymbolReader reader;
        domain->LoadAssembly(s, &pdb, &reader);
        EXPECT_TRUE(domain->GetType("HotUpdateScripts.Program"));
    }
    // Another assembly's symbol file, and bytes that are no symbol file at all.
    std::vector<uint8_t> other = ReadFile(kDir + "/HostApi.dll.mdb");
    // No reader is passed in these two cases, so the loader has to judge the symbol bytes by
    // itself.
    for (const auto& symbols : {other, std::vector<uint8_t>(64, 0x5a)}) {
        auto domain = AppDomain::Create();
        runtime::MemoryStream s(dll, false), pdb(symbols, false);
        EXPECT_EQ(ExceptionType([&] { domain->LoadAssembly(s, &pdb); }),
                  "System.BadImageFormatException");
        // The assembly is valid, yet none of it may stay loaded when its symbols are refused.
        EXPECT_FALSE(domain->GetType("HotUpdateScripts.Program"));
    }
}

// A stand-alone metadata blob with the given stream names, as portable symbol files are.
std::vector<uint8_t> MetadataBlob(const std::vector<std::string>& streams) {
    // The explicit lengths matter: these literals contain zero bytes, and a string built without a
    // length would end at the first one.
    std::string b("BSJB\x01\x00\x01\x00\x00\x00\x00\x00\x0c\x00\x00\x00", 16);
    b += std::string("PDB v1.0\0\0\0\0", 12);
    b += std::string("\0\0", 2);
    // The stream count is two bytes, low byte first. Only the low one is filled in, which is
    // enough for fewer than 256 names.
    b += static_cast<char>(streams.size());
    b += '\0';
    for (const auto& name : streams) {
        b += std::string(8, '\0');  // offset 0, size 0
        // The name takes a terminator and is then padded to a multiple of four: "#Pdb" becomes 8
        // bytes and "#~" becomes 4.
        std::string padded = name + '\0';
        while (padded.size() % 4) padded += '\0';
        b += padded;
    }
    return std::vector<uint8_t>(b.begin(), b.end());
}

TEST(Loader, PortableSymbolFilesAreRecognised) {
    std::vector<uint8_t> dll = ReadFile(kHot);
    {
        auto domain = AppDomain::Create();
        runtime::MemoryStream s(dll, false), pdb(MetadataBlob({"#Pdb", "#~"}), false);
        domain->LoadAssembly(s, &pdb);  // chosen by the file's signature
        EXPECT_TRUE(domain->GetType("HotUpdateScripts.Program"));
    }
    auto domain = AppDomain::Create();
    // This blob has a valid signature but no "#Pdb" stream. Passing the reader explicitly does not
    // get it past the check.
    runtime::MemoryStream s(dll, false), pdb(MetadataBlob({"#~", "#Strings"}), false);
    PdbSymbolReader reader;
    EXPECT_EQ(ExceptionType([&] { domain->LoadAssembly(s, &pdb, &reader); }),
              "System.BadImageFormatException");
}

TEST(Loader, LoadingTheSameTypesTwiceIsRefusedAndLeavesTheDomainAsItWas) {
    auto domain = LoadHot();
    size_t before = domain->LoadedTypes().size();
    // The same bytes in a new stream, so the refusal comes from the duplicate types and not from a
    // stream already read to its end.
    runtime::MemoryStream again(ReadFile(kHot), false);
    EXPECT_EQ(ExceptionType([&] { domain->LoadAssembly(again); }), "System.ArgumentException");
    EXPECT_EQ(domain->LoadedTypes().size(), before);
    // The module must not be added either, or the domain would list an assembly whose types it had
    // refused.
    EXPECT_EQ(domain->Modules().size(), 1u);
}

TEST(Loader, InvalidImagesFailCleanly) {
    // The cases below hold this by reference, so it has to outlive them. Those that change bytes
    // work on a copy, which keeps one case from affecting the next.
    const std::vector<uint8_t> good = ReadFile(kHot);
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    };
    std::vector<Case> cases = {
        {"empty", [] { return std::vector<uint8_t>(); }},
        {"not a PE file", [] { return std::vector<uint8_t>(4096, 0x41); }},
        {"truncated after the headers",
         [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 600); }},
        {"truncated in the middle",
         [&] {
             return std::vector<uint8_t>(good.begin(),
                                         good.begin() + static_cast<long>(good.size() / 2));
         }},
        {"PE offset past the end",
         [&] {
             // Bytes 0x3C and 0x3D are the low half of the offset to the PE header, which becomes
             // 0xFFFF here.
             auto b = good;
             b[0x3C] = 0xFF;
             b[0x3D] = 0xFF;
             return b;
         }},
        {"metadata signature garbled",
         [&] {
             auto b = good;
             // The bound is written as i + 4 <= size because size - 4 would wrap round for a very
             // short buffer. Every match is changed, so the position of the metadata need not be
             // known.
             for (size_t i = 0; i + 4 <= b.size(); ++i) {
                 if (b[i] == 'B' && b[i + 1] == 'S' && b[i + 2] == 'J' && b[i + 3] == 'B')
                     b[i] = 'X';
             }
             return b;
         }},
        // What a wrong AES key gives: the right length, every byte scrambled.
        {"scrambled like a wrong key",
         [&] {
             auto b = good;
             // A fixed start value makes the scrambled image the same in each run. The
             // multiplication wraps at 32 bits, which is well defined for unsigned numbers.
             uint32_t x = 0x12345678;
             for (auto& byte : b) {
                 x = x * 1103515245 + 12345;
                 byte = static_cast<uint8_t>(byte ^ (x >> 16));
             }
             return b;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto domain = AppDomain::Create();
        runtime::MemoryStream s(c.make(), false);
        // Stays empty when nothing is thrown, so the check after the catch also fails if a bad
        // image loads without complaint.
        std::string message;
        try {
            domain->LoadAssembly(s);
        } catch (const runtime::ManagedError& e) {
            EXPECT_EQ(e.exception()->TypeName(), "System.BadImageFormatException");
            message = e.exception()->Message();
        }
        EXPECT_NE(message, "");
        EXPECT_TRUE(domain->LoadedTypes().empty());
    }
    // Every truncation point is a clean failure or a load, never a crash.
    for (size_t n = 0; n < good.size(); n += 97) {
        // A new domain for each length: some shortened images may load, and a second load into the
        // same domain would be refused for duplicate types, which is not the exception expected
        // here.
        auto domain = AppDomain::Create();
        runtime::MemoryStream s(
            std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), false);
        try {
            domain->LoadAssembly(s);
        } catch (const runtime::ManagedError& e) {
            EXPECT_EQ(e.exception()->TypeName(), "System.BadImageFormatException") << n;
        }
    }
}

TEST(Loader, UnreadableStreamIsAnArgumentError) {
    auto domain = AppDomain::Create();
    runtime::MemoryStream s(ReadFile(kHot), false);
    // A disposed stream can no longer be read. The caller gets an argument error and not a bad
    // image, because the image was never examined.
    s.Dispose();
    EXPECT_EQ(ExceptionType([&] { domain->LoadAssembly(s); }), "System.ArgumentException");
}

TEST(MemoryStream, ReadSeekWriteAndBounds) {
    runtime::MemoryStream s(std::vector<uint8_t>{1, 2, 3, 4, 5}, false);
    std::vector<uint8_t> buf(8);
    // Copies to position 1 of the buffer and onwards, so byte 0 is left alone and the stream moves
    // on to 3.
    EXPECT_EQ(s.Read(buf, 1, 3), 3);
    EXPECT_EQ(buf[1], 1);
    EXPECT_EQ(s.Position(), 3);
    // One back from the end of five bytes is position 4. The next read asks for 8 and gets the
    // single byte that remains, which is not an error.
    EXPECT_EQ(s.Seek(-1, runtime::SeekOrigin::End), 4);
    EXPECT_EQ(s.Read(buf, 0, 8), 1);
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(s.Read(buf, 0, 8), 0);
    // A position beyond the end is accepted when it is set; the read that follows just reports the
    // end with 0.
    s.SetPosition(100);
    EXPECT_EQ(s.Read(buf, 0, 1), 0);
    EXPECT_FALSE(s.CanWrite());
    EXPECT_EQ(ExceptionType([&] { s.Write(buf, 0, 1); }), "System.NotSupportedException");
    // Offset 6 plus 3 bytes needs 9 places in a buffer of 8. A negative offset is a separate error
    // with its own type, as the next check shows.
    EXPECT_EQ(ExceptionType([&] { (void)s.Read(buf, 6, 3); }), "System.ArgumentException");
    EXPECT_EQ(ExceptionType([&] { (void)s.Read(buf, -1, 1); }),
              "System.ArgumentOutOfRangeException");
    // Unlike a position past the end, one before the start is refused.
    EXPECT_EQ(ExceptionType([&] { s.Seek(-1, runtime::SeekOrigin::Begin); }),
              "System.IO.IOException");

    runtime::MemoryStream grow;
    // Takes two bytes from index 1 of the source, 8 and 7. A stream made without data starts empty
    // and grows as it is written.
    grow.Write(std::vector<uint8_t>{9, 8, 7}, 1, 2);
    EXPECT_EQ(grow.ToArray(), (std::vector<uint8_t>{8, 7}));
    grow.Dispose();
    EXPECT_FALSE(grow.CanRead());
    // After disposal CanRead still answers, with false, but asking for the length throws.
    EXPECT_EQ(ExceptionType([&] { (void)grow.Length(); }), "System.ObjectDisposedException");
}

}  // namespace
}  // namespace interp
