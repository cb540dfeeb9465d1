// System.IO's text and byte streams and System.Text.Encoding: TextWriter (StringWriter, the
// console's writers, StreamWriter), TextReader (StringReader, the console's input, StreamReader),
// Stream (MemoryStream, the standard output), BinaryWriter / BinaryReader, and Console's Out,
// Error, In and SetOut / SetError / SetIn, through which every Console.Write goes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/runtime/stream.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// --- writers -------------------------------------------------------------------------------------

class Writer : public runtime::IObject {
public:
    // The given name is what TypeName reports. StdWriter passes the name of the abstract type, so
    // the console's writers have no type name of their own.
    explicit Writer(std::string typeName) : typeName_(std::move(typeName)) {}
    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return typeName_; }
    // Takes UTF-8 text and adds nothing to it; the line end of a WriteLine is already part of the
    // text. It is const because the handlers hold their receivers through pointers to const, and
    // for the same reason the state that changes is mutable.
    virtual void Put(std::string_view text) const = 0;
    virtual void Flush() const {}
    // By default closing only flushes. Closing one of the console's writers therefore leaves
    // stdout or stderr open; StreamWriter overrides this to dispose its stream.
    virtual void Close() const { Flush(); }
    // Belongs to the single writer, so changing it on one does not change the line ends of
    // another.
    mutable std::string newLine = "\n";

private:
    std::string typeName_;
};

class StringWriter final : public Writer {
public:
    StringWriter() : Writer("System.IO.StringWriter") {}
    std::string ToString() const override { return text; }
    // The text only grows. Closing does not clear it, so a program can still call ToString after
    // Dispose.
    void Put(std::string_view s) const override { text += s; }
    mutable std::string text;
};

// Standard output or error; an unsynchronised writer, as the console's are in C#.
class StdWriter final : public Writer {
public:
    explicit StdWriter(std::FILE* f) : Writer("System.IO.TextWriter"), file_(f) {}
    // Writes by length and not up to a zero byte, so text with embedded zeros goes out whole.
    void Put(std::string_view s) const override { std::fwrite(s.data(), 1, s.size(), file_); }
    void Flush() const override { std::fflush(file_); }

private:
    // Borrowed from the C library: the class flushes it but does not close it.
    std::FILE* file_;
};

// A stream as a host object.
class StreamBox : public runtime::IObject {
public:
    StreamBox(std::string typeName, std::shared_ptr<runtime::Stream> s)
        : typeName_(std::move(typeName)), stream(std::move(s)) {}
    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return typeName_; }
    // The way to the stream for operations that need one; without a stream it throws
    // ObjectDisposedException. Handlers that must not throw in that case, such as get_CanRead and
    // Dispose, test the stream member directly. It is const and still gives a mutable stream, as
    // boxes are passed around as pointers to const.
    runtime::Stream& S() const {
        if (!stream)
            runtime::Throw("System.ObjectDisposedException", "Cannot access a closed Stream.");
        return *stream;
    }

private:
    std::string typeName_;

public:
    // Public and shared: the handlers test it for null, and StreamOf hands it to host code, which
    // can keep it longer than the box lives.
    std::shared_ptr<runtime::Stream> stream;
};

// Writes to a stream or a file handle without a seek position of its own (standard output).
class OutputStream final : public runtime::Stream {
public:
    // The handle is not owned; it is flushed and written to, but not closed here.
    explicit OutputStream(std::FILE* f) : file_(f) {}
    bool CanRead() const override { return false; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return true; }
    int64_t Length() const override { Unsupported(); }
    int64_t Position() const override { Unsupported(); }
    void SetPosition(int64_t) override { Unsupported(); }
    int32_t Read(std::vector<uint8_t>&, int32_t, int32_t) override { Unsupported(); }
    int64_t Seek(int64_t, runtime::SeekOrigin) override { Unsupported(); }
    void SetLength(int64_t) override { Unsupported(); }
    void Write(const std::vector<uint8_t>& buffer, int32_t offset, int32_t count) override {
        // Has to come before the pointer arithmetic below, which relies on offset and count lying
        // inside the buffer.
        CheckBufferArguments(buffer.size(), offset, count);
        std::fwrite(buffer.data() + offset, 1, static_cast<size_t>(count), file_);
    }
    void Flush() override { std::fflush(file_); }

private:
    // Marked noreturn, so the overrides that return a value can consist of this call alone.
    [[noreturn]] static void Unsupported() {
        runtime::Throw("System.NotSupportedException", "Stream does not support seeking.");
    }
    std::FILE* file_;
};

// Stream::Write takes a vector, so the bytes are copied into one first. The count is an int32_t,
// so the text has to be shorter than 2 GiB.
void WriteBytes(runtime::Stream& s, std::string_view bytes) {
    std::vector<uint8_t> v(bytes.begin(), bytes.end());
    s.Write(v, 0, static_cast<int32_t>(v.size()));
}

class StreamWriter final : public Writer {
public:
    // Keeps the box and not the stream in it, so each write passes the check in S().
    explicit StreamWriter(std::shared_ptr<const StreamBox> s)
        : Writer("System.IO.StreamWriter"), stream(std::move(s)) {}
    void Put(std::string_view text) const override { WriteBytes(stream->S(), text); }
    void Flush() const override { stream->S().Flush(); }
    void Close() const override {
        // The flush must come first, while the stream is still open.
        Flush();
        stream->S().Dispose();
    }
    // The box given to the constructor. The writer shares it with the program, which can go on
    // using the stream directly.
    std::shared_ptr<const StreamBox> stream;
};

// --- readers -------------------------------------------------------------------------------------

class Reader : public runtime::IObject {
public:
    explicit Reader(std::string typeName) : typeName_(std::move(typeName)) {}
    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return typeName_; }
    // The next UTF-16 unit, or -1 at the end.
    int32_t Peek() const {
        // More text is fetched only when everything in text_ has been handed out. A Fill that
        // returns true must have left at least one unit at pos_, because the next line reads it
        // without another check.
        if (pos_ >= text_.size() && !Fill()) return -1;
        // The unit is widened from 16 bits, so results lie between 0 and 0xffff and cannot be
        // mistaken for the -1 at the end.
        return text_[pos_];
    }
    int32_t Read() const {
        // Peek must run before pos_ is moved, as a Fill inside it may drop old text and set pos_
        // back to 0.
        int32_t c = Peek();
        if (c >= 0) ++pos_;
        return c;
    }
    // A line without its terminator (\n, \r or \r\n); null at the end.
    Object ReadLine() const {
        // Tells the end from an empty line: the text "\n" gives one empty string and then null.
        if (Peek() < 0) return nullptr;
        std::u16string line;
        for (int32_t c; (c = Read()) >= 0;) {
            if (c == '\n') break;
            if (c == '\r') {
                // Goes through Peek and not through text_, so that a \n which arrives only with
                // the next Fill still belongs to this line end.
                if (Peek() == '\n') ++pos_;
                break;
            }
            line += static_cast<char16_t>(c);
        }
        // Units are collected as UTF-16 and converted once, so a surrogate pair is not split into
        // two conversions.
        return runtime::Box(Utf16ToUtf8(line));
    }
    std::string ReadToEnd() const {
        // Fill is called until it reports the end. Text that was already fetched but not yet read
        // stays in text_ from pos_ on.
        while (Fill()) {
        }
        // substr throws if its start lies past the end of the text, which the min rules out.
        std::u16string rest = text_.substr(std::min(pos_, text_.size()));
        // Marks everything as read, so a second call returns the empty string.
        pos_ = text_.size();
        return Utf16ToUtf8(rest);
    }

protected:
    // Appends more text; false at the end.
    virtual bool Fill() const { return false; }
    // Kept as UTF-16 because Peek and Read count in units. The constructors and Fill convert to
    // it, ReadLine and ReadToEnd convert back.
    mutable std::u16string text_;
    mutable size_t pos_ = 0;

private:
    std::string typeName_;
};

class StringReader final : public Reader {
public:
    explicit StringReader(const std::string& s) : Reader("System.IO.StringReader") {
        // The whole string is converted up front; there is nothing left for Fill to add.
        text_ = Utf8ToUtf16(s);
    }
};

// Standard input, a line at a time.
class StdinReader final : public Reader {
public:
    StdinReader() : Reader("System.IO.TextReader") {}

protected:
    bool Fill() const override {
        std::string line;
        // Stops after a newline, so a program at a terminal gets its line as soon as it is entered
        // and does not wait for the end of input.
        for (int c; (c = std::getc(stdin)) != EOF;) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        // A last line without a newline still counts, since it has bytes. Only a call that finds
        // nothing at all reports the end.
        if (line.empty()) return false;
        // Drops what was already read, so the buffer does not grow with the whole input. pos_ must
        // be reset together with it, as it counts from the start of text_.
        text_.erase(0, std::min(pos_, text_.size()));
        pos_ = 0;
        text_ += Utf8ToUtf16(line);
        return true;
    }
};

// The rest of a stream, read at the first use (a UTF-8 byte order mark is passed by).
class StreamReader final : public Reader {
public:
    explicit StreamReader(std::shared_ptr<const StreamBox> s)
        : Reader("System.IO.StreamReader"), stream(std::move(s)) {}
    std::shared_ptr<const StreamBox> stream;

protected:
    bool Fill() const override {
        if (read_) return false;
        // Set before the loop: the stream is drained at most once, even if reading it throws.
        read_ = true;
        std::string bytes;
        std::vector<uint8_t> buf(4096);
        // A read may give fewer bytes than asked for, so the loop runs until one gives none, and
        // only n bytes of the buffer are taken each time.
        for (int32_t n; (n = stream->S().Read(buf, 0, static_cast<int32_t>(buf.size()))) > 0;)
            bytes.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
        // rfind with position 0 tests only the start of the bytes. A mark further in is left
        // alone.
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
        text_ += Utf8ToUtf16(bytes);
        // Empty input, and input that held nothing but the mark, both report the end, as no unit
        // was added for Peek to read.
        return !bytes.empty();
    }

private:
    mutable bool read_ = false;
};

// --- the console's streams -----------------------------------------------------------------------

struct ConsoleState {
    // Guards the three pointers below. It does not cover the writing and reading done through
    // them.
    std::mutex mutex;
    std::shared_ptr<const Writer> out = std::make_shared<StdWriter>(stdout);
    std::shared_ptr<const Writer> err = std::make_shared<StdWriter>(stderr);
    // Null until CurrentIn is first called or SetIn stores a reader.
    std::shared_ptr<const Reader> in;
};

ConsoleState& Con() {
    // Built at the first call. The language makes that initialisation safe between threads, and no
    // order between global objects is needed.
    static ConsoleState state;
    return state;
}

std::shared_ptr<const Writer> CurrentOut() {
    // The lock lasts only for the copy of the pointer. The caller writes without it, and its copy
    // keeps the writer alive if SetOut replaces it meanwhile.
    std::lock_guard lock(Con().mutex);
    return Con().out;
}

std::shared_ptr<const Reader> CurrentIn() {
    std::lock_guard lock(Con().mutex);
    // Made under the lock, so that two threads cannot create two readers, each with a buffer of
    // its own, over the same standard input.
    if (!Con().in) Con().in = std::make_shared<StdinReader>();
    return Con().in;
}

template <typename T>
std::shared_ptr<const T> SelfAs(Call& c) {
    // Gives a typed, shared hold on the receiver. It throws when the object is of another class,
    // so handlers use the result directly.
    auto o = std::dynamic_pointer_cast<const T>(c.Self());
    if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return o;
}

template <typename T>
std::shared_ptr<const T> ArgAs(Call& c, int i, const char* param) {
    Object o = c.Arg(i);
    // Null and an object of another class are reported by different exceptions, both naming the
    // parameter.
    if (!o) ThrowArgNull(param);
    auto t = std::dynamic_pointer_cast<const T>(o);
    if (!t) runtime::Throw("System.ArgumentException", std::string(param) + " is of another type");
    return t;
}

// SetOut / SetError / SetIn: the argument, checked, becomes one of the console's streams.
template <typename T>
Ret SetConsole(Call& c, const char* param, std::shared_ptr<const T> ConsoleState::*stream) {
    // Checked before the lock is taken, so a refused argument leaves the console's stream as it
    // was.
    auto v = ArgAs<T>(c, 0, param);
    std::lock_guard lock(Con().mutex);
    // The pointer to member picks out, err or in, which lets one function serve all three setters.
    Con().*stream = v;
    return {};
}

// --- byte arrays ---------------------------------------------------------------------------------

std::shared_ptr<const ManagedArray> ByteArray(Call& c, int i, const char* param) {
    auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(i));
    if (!a) ThrowArgNull(param);
    // SByte is accepted as well, as its elements have the same size and the callers only copy raw
    // bytes.
    if (a->ElementKind() != ValueKind::Byte && a->ElementKind() != ValueKind::SByte)
        runtime::Throw("System.ArgumentException", std::string(param) + " is no byte array");
    return a;
}

std::string BytesOf(const ManagedArray& a, size_t offset, size_t count) {
    // Copies without looking at the array's length. The range must have been checked by CheckRange
    // or be the whole array.
    return std::string(reinterpret_cast<const char*>(a.Bytes()) + offset, count);
}

void CheckRange(const ManagedArray& a, int32_t index, int32_t count) {
    // Negative numbers must be refused first: converted to size_t below, -1 would turn into a huge
    // value.
    if (index < 0) ThrowArgOutOfRange("index", "Non-negative number required.");
    if (count < 0) ThrowArgOutOfRange("count", "Non-negative number required.");
    // Added as size_t because the sum may not fit an int32_t, for example 2147483647 + 1. An index
    // equal to the length is allowed when count is 0.
    if (static_cast<size_t>(index) + static_cast<size_t>(count) > a.Length())
        runtime::Throw("System.ArgumentException",
                       "Offset and length were out of bounds for the array or count is greater "
                       "than the number of elements from index to the end of the source "
                       "collection.");
}

// Read(byte[], offset, count): the arguments are checked before the stream is looked at.
template <typename Source>
Ret ReadInto(Call& c, const Source& stream) {
    // stream is a function that finds the stream for the call: the lambda in RegisterStreams or
    // BinaryStream. It is not run until the checks are through, so a bad argument is reported even
    // on a closed stream.
    auto a = ByteArray(c, 0, "buffer");
    int32_t offset = c.I32(1), count = c.I32(2);
    CheckRange(*a, offset, count);
    // Stream::Read fills a vector, not the program's array, so the bytes go through this buffer.
    std::vector<uint8_t> buf(static_cast<size_t>(count));
    int32_t n = stream(c).Read(buf, 0, count);
    // Only the n bytes really read are copied; the rest of the program's array keeps its old
    // content.
    if (n > 0) std::memcpy(a->Bytes() + offset, buf.data(), static_cast<size_t>(n));
    return n;
}

Object NewBytes(std::string_view bytes) {
    auto a = std::make_shared<ManagedArray>("System.Byte", bytes.size());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(a->Bytes(), bytes.data(), bytes.size());
    return a;
}

// --- TextWriter / TextReader members -------------------------------------------------------------

// An argument's text: primitives by their declared kind, objects as they print.
std::string ArgText(Call& c, int i) {
    // The declared parameter type decides, since the slot alone does not tell the kinds apart: the
    // number 65 prints as "A" for a Char parameter and as "65" for an Int32 one.
    ValueKind k = ValueKindOf(c.Method().Parameters()[static_cast<size_t>(i)].typeName);
    if (k == ValueKind::Object) return ObjectText(c.Arg(i));
    if (k == ValueKind::Boolean) return c.Bool(i) ? "True" : "False";
    if (k == ValueKind::Char) return CharText(c.Char(i));
    // What is left are the numbers, and these are written in the current culture.
    return KindText(k, c.Val(i).slot, runtime::CultureInfo::CurrentCulture());
}

std::u16string CharsOf(const Object& arr) {
    // Null, or an object that is no array, gives empty text. Callers for whom null is an error
    // test for it before.
    std::u16string out;
    if (auto* a = dynamic_cast<const ManagedArray*>(arr.get())) {
        for (size_t i = 0; i < a->Length(); ++i) out += static_cast<char16_t>(a->GetSlot(i).value);
    }
    return out;
}

// The text Write / WriteLine give for their arguments, as an overload set over a put function
// (a writer's, or the console's current Out).
using Put = std::function<void(Call&, const std::string& text, bool line)>;

// Declares the same overloads either as static or as instance methods. put receives the finished
// text and a flag for the line end, so the place the text goes to is decided outside.
void DeclareWrites(TypeDecl& d, bool isStatic, const Put& put) {
    // Keeps the choice between static and instance in one place for the declarations that follow.
    auto add = [&](const std::string& name, std::vector<std::string> params, Fn fn) {
        if (isStatic) {
            d.Static(name, std::move(params), "System.Void", std::move(fn));
        } else {
            d.Method(name, std::move(params), "System.Void", std::move(fn));
        }
    };
    for (bool line : {false, true}) {
        std::string name = line ? "WriteLine" : "Write";
        for (const char* t :
             {"System.String", "System.Object", "System.Int32", "System.UInt32", "System.Int64",
              "System.UInt64", "System.Single", "System.Double", "System.Boolean", "System.Char"}) {
            // One handler does for all these types, because ArgText looks up the declared type at
            // each call. put is copied into the handler, as the reference ends with this function.
            add(name, {t}, [put, line](Call& c) -> Ret {
                put(c, ArgText(c, 0), line);
                return {};
            });
        }
        add(name, {"System.Char[]"}, [put, line](Call& c) -> Ret {
            // A null array writes no characters here, and WriteLine still ends the line.
            put(c, Utf16ToUtf8(CharsOf(c.Arg(0))), line);
            return {};
        });
        add(name, {"System.Char[]", "System.Int32", "System.Int32"}, [put, line](Call& c) -> Ret {
            Object arr = c.Arg(0);
            // This overload refuses null, unlike the one that takes the array alone.
            if (!arr) ThrowArgNull("buffer");
            std::u16string chars = CharsOf(arr);
            int32_t index = c.I32(1), count = c.I32(2);
            // The signs are tested first, so the sum is only formed from numbers that are not
            // negative. For 4 characters, index 2 and count 5 blame count; index is blamed only
            // when it is negative.
            if (index < 0 || count < 0 || static_cast<size_t>(index) + count > chars.size())
                ThrowArgOutOfRange(index < 0 ? "index" : "count");
            put(c,
                Utf16ToUtf8(chars.substr(static_cast<size_t>(index), static_cast<size_t>(count))),
                line);
            return {};
        });
        add(name, {"System.String", "System.Object"}, [put, line](Call& c) -> Ret {
            // The single arguments are gathered into a list, so the fixed overloads and the one
            // with an Object array share CompositeFormat.
            put(c, CompositeFormat(c.StrOrNull(0), {c.Arg(1)}), line);
            return {};
        });
        add(name, {"System.String", "System.Object", "System.Object"}, [put, line](Call& c) -> Ret {
            put(c, CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2)}), line);
            return {};
        });
        add(name, {"System.String", "System.Object", "System.Object", "System.Object"},
            [put, line](Call& c) -> Ret {
                put(c, CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2), c.Arg(3)}), line);
                return {};
            });
        add(name, {"System.String", "System.Object[]"}, [put, line](Call& c) -> Ret {
            put(c, CompositeFormat(c.StrOrNull(0), ObjectsOf(c.Arg(1))), line);
            return {};
        });
    }
    // Stands outside the loop, as Write has no overload without arguments.
    add("WriteLine", {}, [put](Call& c) -> Ret {
        put(c, "", true);
        return {};
    });
}

void RegisterWriters() {
    auto tw = NewType("System.IO.TextWriter", "System.Object", {.isAbstract = true});
    TypeDecl d(tw);
    auto close = [](Call& c) -> Ret {
        SelfAs<Writer>(c)->Close();
        return {};
    };
    // Text and line end reach the writer in a single Put. newLine is read at each call, so a
    // change through set_NewLine takes effect at once.
    DeclareWrites(d, false, [](Call& c, const std::string& text, bool line) {
        auto w = SelfAs<Writer>(c);
        w->Put(line ? text + w->newLine : text);
    });
    d.Method("Flush", {}, "System.Void",
             [](Call& c) -> Ret {
                 SelfAs<Writer>(c)->Flush();
                 return {};
             })
        .Method("Close", {}, "System.Void", close)
        .Method("Dispose", {}, "System.Void", close)
        .Method("get_NewLine", {}, "System.String",
                [](Call& c) -> Ret { return SelfAs<Writer>(c)->newLine; })
        .Method("set_NewLine", {"System.String"}, "System.Void",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    // Setting null brings back the default line end.
                    SelfAs<Writer>(c)->newLine = s ? *s : "\n";
                    return {};
                })
        .StaticField("Null", "System.IO.TextWriter", [] {
            static const Object null = std::make_shared<StringWriter>();
            return null;
        });
    // Added before Publish, so the type is complete when it is published.
    tw->AddInterface(HostTypes::Find("System.IDisposable"));
    Publish(tw);

    auto sw = NewType("System.IO.StringWriter", "System.IO.TextWriter");
    TypeDecl(sw)
        .Ctor({}, [](Call&) -> Ret { return std::make_shared<StringWriter>(); })
        .Ctor({"System.IFormatProvider"},
              [](Call&) -> Ret { return std::make_shared<StringWriter>(); })
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret { return SelfAs<StringWriter>(c)->text; });
    Publish(sw);

    auto stw = NewType("System.IO.StreamWriter", "System.IO.TextWriter");
    TypeDecl(stw).Ctor({"System.IO.Stream"}, [](Call& c) -> Ret {
        // The writer gets the StreamBox itself, so program and writer work on the same stream and
        // the same position.
        return std::make_shared<StreamWriter>(ArgAs<StreamBox>(c, 0, "stream"));
    });
    Publish(stw);
}

void RegisterReaders() {
    auto tr = NewType("System.IO.TextReader", "System.Object", {.isAbstract = true});
    // The members are declared on the abstract type only. The readers differ just in how Fill gets
    // their text, so the derived types below add no more than constructors.
    TypeDecl(tr)
        .Method("Peek", {}, "System.Int32",
                [](Call& c) -> Ret { return SelfAs<Reader>(c)->Peek(); })
        .Method("Read", {}, "System.Int32",
                [](Call& c) -> Ret { return SelfAs<Reader>(c)->Read(); })
        .Method("ReadLine", {}, "System.String",
                [](Call& c) -> Ret { return SelfAs<Reader>(c)->ReadLine(); })
        .Method("ReadToEnd", {}, "System.String",
                [](Call& c) -> Ret { return SelfAs<Reader>(c)->ReadToEnd(); })
        .Method("Close", {}, "System.Void", [](Call&) -> Ret { return {}; })
        .Method("Dispose", {}, "System.Void", [](Call&) -> Ret { return {}; });
    tr->AddInterface(HostTypes::Find("System.IDisposable"));
    Publish(tr);
    auto sr = NewType("System.IO.StringReader", "System.IO.TextReader");
    TypeDecl(sr).Ctor({"System.String"}, [](Call& c) -> Ret {
        const std::string* s = c.StrOrNull(0);
        if (!s) ThrowArgNull("s");
        return std::make_shared<StringReader>(*s);
    });
    Publish(sr);
    auto str = NewType("System.IO.StreamReader", "System.IO.TextReader");
    TypeDecl(str).Ctor({"System.IO.Stream"}, [](Call& c) -> Ret {
        // Nothing is read yet; the stream is drained when the first character is asked for.
        return std::make_shared<StreamReader>(ArgAs<StreamBox>(c, 0, "stream"));
    });
    Publish(str);
}

void RegisterConsoleStreams() {
    // Adds to an existing type and does not create it, so without System.Console nothing is
    // registered.
    auto console = HostTypes::Find("System.Console");
    if (!console) return;
    TypeDecl d(console);
    d.Static("get_Out", {}, "System.IO.TextWriter", [](Call&) -> Ret { return CurrentOut(); })
        .Static("get_Error", {}, "System.IO.TextWriter",
                [](Call&) -> Ret {
                    // The pointer may be replaced by SetError on another thread, so it is copied
                    // under the lock, as CurrentOut does.
                    std::lock_guard lock(Con().mutex);
                    return Con().err;
                })
        .Static("get_In", {}, "System.IO.TextReader", [](Call&) -> Ret { return CurrentIn(); })
        .Static("SetOut", {"System.IO.TextWriter"}, "System.Void",
                [](Call& c) -> Ret { return SetConsole<Writer>(c, "newOut", &ConsoleState::out); })
        .Static(
            "SetError", {"System.IO.TextWriter"}, "System.Void",
            [](Call& c) -> Ret { return SetConsole<Writer>(c, "newError", &ConsoleState::err); })
        .Static("SetIn", {"System.IO.TextReader"}, "System.Void",
                [](Call& c) -> Ret { return SetConsole<Reader>(c, "newIn", &ConsoleState::in); })
        .Static("ReadLine", {}, "System.String",
                [](Call&) -> Ret { return CurrentIn()->ReadLine(); })
        .Static("Read", {}, "System.Int32", [](Call&) -> Ret { return CurrentIn()->Read(); })
        .Static("OpenStandardOutput", {}, "System.IO.Stream",
                [](Call&) -> Ret {
                    std::fflush(stdout);
                    return std::make_shared<StreamBox>("System.IO.Stream",
                                                       std::make_shared<OutputStream>(stdout));
                })
        .Static("OpenStandardError", {}, "System.IO.Stream", [](Call&) -> Ret {
            return std::make_shared<StreamBox>("System.IO.Stream",
                                               std::make_shared<OutputStream>(stderr));
        });
}

// --- streams -------------------------------------------------------------------------------------

runtime::SeekOrigin Origin(int32_t v) {
    // Only 0, 1 and 2 are let through, so the cast cannot produce a value outside that range from
    // the program's number.
    if (v < 0 || v > 2) runtime::Throw("System.ArgumentException", "Invalid seek origin.");
    return static_cast<runtime::SeekOrigin>(v);
}

void RegisterStreams() {
    // Published first, because the Seek methods here and on BinaryWriter name it in their
    // parameters.
    Publish(NewType("System.IO.SeekOrigin", "System.Enum", {.isEnum = true}));
    auto st = NewType("System.IO.Stream", "System.Object", {.isAbstract = true});
    // Checks the receiver and the presence of its stream in one step. The handlers that capture it
    // need no checks of their own for either.
    auto s = [](Call& c) -> runtime::Stream& { return SelfAs<StreamBox>(c)->S(); };
    auto dispose = [](Call& c) -> Ret {
        // Tests the member and does not call S(), so disposing a box without a stream does nothing
        // instead of throwing.
        if (auto b = SelfAs<StreamBox>(c); b->stream) b->stream->Dispose();
        return {};
    };
    TypeDecl(st)
        .Method("get_CanRead", {}, "System.Boolean",
                [](Call& c) -> Ret {
                    auto b = SelfAs<StreamBox>(c);
                    // Without a stream the answer is false and no exception; the same holds for
                    // the two queries below.
                    return b->stream && b->stream->CanRead();
                })
        .Method("get_CanWrite", {}, "System.Boolean",
                [](Call& c) -> Ret {
                    auto b = SelfAs<StreamBox>(c);
                    return b->stream && b->stream->CanWrite();
                })
        .Method("get_CanSeek", {}, "System.Boolean",
                [](Call& c) -> Ret {
                    auto b = SelfAs<StreamBox>(c);
                    return b->stream && b->stream->CanSeek();
                })
        .Method("get_Length", {}, "System.Int64", [s](Call& c) -> Ret { return s(c).Length(); })
        .Method("get_Position", {}, "System.Int64", [s](Call& c) -> Ret { return s(c).Position(); })
        .Method("set_Position", {"System.Int64"}, "System.Void",
                [s](Call& c) -> Ret {
                    s(c).SetPosition(c.I64(0));
                    return {};
                })
        .Method("SetLength", {"System.Int64"}, "System.Void",
                [s](Call& c) -> Ret {
                    s(c).SetLength(c.I64(0));
                    return {};
                })
        .Method("Seek", {"System.Int64", "System.IO.SeekOrigin"}, "System.Int64",
                [s](Call& c) -> Ret { return s(c).Seek(c.I64(0), Origin(c.I32(1))); })
        .Method("Read", {"System.Byte[]", "System.Int32", "System.Int32"}, "System.Int32",
                [s](Call& c) -> Ret { return ReadInto(c, s); })
        .Method("Write", {"System.Byte[]", "System.Int32", "System.Int32"}, "System.Void",
                [s](Call& c) -> Ret {
                    auto a = ByteArray(c, 0, "buffer");
                    // BytesOf does not check its range, so this must come first.
                    CheckRange(*a, c.I32(1), c.I32(2));
                    WriteBytes(s(c), BytesOf(*a, static_cast<size_t>(c.I32(1)),
                                             static_cast<size_t>(c.I32(2))));
                    return {};
                })
        .Method("ReadByte", {}, "System.Int32",
                [s](Call& c) -> Ret {
                    std::vector<uint8_t> buf(1);
                    // The byte is unsigned before it is widened: 0xff gives 255 and stays
                    // different from the -1 at the end.
                    return s(c).Read(buf, 0, 1) == 1 ? static_cast<int32_t>(buf[0]) : -1;
                })
        .Method("WriteByte", {"System.Byte"}, "System.Void",
                [s](Call& c) -> Ret {
                    // Keeps the low 8 bits of the argument, which arrives in a 32-bit slot.
                    WriteBytes(s(c), std::string(1, static_cast<char>(c.I32(0))));
                    return {};
                })
        .Method("CopyTo", {"System.IO.Stream"}, "System.Void",
                [s](Call& c) -> Ret {
                    auto to = ArgAs<StreamBox>(c, 0, "destination");
                    std::vector<uint8_t> buf(81920);
                    // Starts at the source's present position and runs until a read gives nothing.
                    // Each write passes on only the n bytes just read, not the whole buffer.
                    for (int32_t n; (n = s(c).Read(buf, 0, static_cast<int32_t>(buf.size()))) > 0;)
                        to->S().Write(buf, 0, n);
                    return {};
                })
        .Method("Flush", {}, "System.Void",
                [s](Call& c) -> Ret {
                    s(c).Flush();
                    return {};
                })
        .Method("Close", {}, "System.Void", dispose)
        .Method("Dispose", {}, "System.Void", dispose);
    st->AddInterface(HostTypes::Find("System.IDisposable"));
    Publish(st);

    const std::string ms = "System.IO.MemoryStream";
    auto mt = NewType(ms, "System.IO.Stream");
    // Wraps the stream in the same StreamBox as other streams, only under this type's name, so the
    // handlers declared on System.IO.Stream work on it unchanged.
    auto make = [ms](std::shared_ptr<runtime::Stream> m) -> Ret {
        return std::make_shared<StreamBox>(ms, std::move(m));
    };
    // Copies a part of the array into a vector for the stream. The constructors that take the
    // whole array pass -1 for both numbers, which become 0 and the array's length here.
    auto over = [](Call& c, int32_t index, int32_t count) {
        auto a = ByteArray(c, 0, "buffer");
        if (index < 0) index = 0;
        if (count < 0) count = static_cast<int32_t>(a->Length());
        CheckRange(*a, index, count);
        std::string b = BytesOf(*a, static_cast<size_t>(index), static_cast<size_t>(count));
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    TypeDecl(mt)
        .Ctor({}, [make](Call&) -> Ret { return make(std::make_shared<runtime::MemoryStream>()); })
        .Ctor({"System.Int32"},
              [make](Call& c) -> Ret {
                  if (c.I32(0) < 0) ThrowArgOutOfRange("capacity", "Non-negative number required.");
                  return make(std::make_shared<runtime::MemoryStream>());
              })
        .Ctor({"System.Byte[]"},
              [make, over](Call& c) -> Ret {
                  return make(std::make_shared<runtime::MemoryStream>(over(c, -1, -1), true));
              })
        .Ctor({"System.Byte[]", "System.Boolean"},
              [make, over](Call& c) -> Ret {
                  return make(std::make_shared<runtime::MemoryStream>(over(c, -1, -1), c.Bool(1)));
              })
        .Ctor({"System.Byte[]", "System.Int32", "System.Int32"},
              [make, over](Call& c) -> Ret {
                  return make(
                      std::make_shared<runtime::MemoryStream>(over(c, c.I32(1), c.I32(2)), true));
              })
        .Method("ToArray", {}, "System.Byte[]", [](Call& c) -> Ret {
            auto b = SelfAs<StreamBox>(c);
            // ToArray exists only on the concrete class. The cast gives null for a missing stream
            // too, and both cases end in the exception below.
            auto* m = dynamic_cast<runtime::MemoryStream*>(b->stream.get());
            if (!m)
                runtime::Throw("System.ObjectDisposedException", "Cannot access a closed Stream.");
            std::vector<uint8_t> bytes = m->ToArray();
            return NewBytes(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        });
    Publish(mt);
}

// --- BinaryWriter / BinaryReader -----------------------------------------------------------------

class BinaryIo final : public runtime::IObject {
public:
    // One class serves the writer and the reader. The name given here and the type the methods are
    // declared on make the difference.
    BinaryIo(std::string typeName, std::shared_ptr<const StreamBox> s)
        : typeName_(std::move(typeName)), stream(std::move(s)) {}
    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return typeName_; }
    runtime::Stream& S() const { return stream->S(); }
    // The bytes a seekable stream still holds (a length read from the data must not make us
    // allocate more than the stream can give).
    size_t Remaining(size_t wanted) const {
        // A stream that cannot seek has no length to ask for, so the wish is returned as it is,
        // and a shortage shows only when reading.
        if (!S().CanSeek()) return wanted;
        int64_t left = S().Length() - S().Position();
        // With 5 bytes left and 1000 wanted the result is 5. A position past the end makes left
        // negative and counts as 0; without that test the conversion to size_t would make it huge.
        return left < 0 ? 0 : std::min(wanted, static_cast<size_t>(left));
    }
    std::string Take(size_t n) const {
        // Has to stand before the buffer is made, so that a large n on a short stream fails
        // without the allocation.
        if (Remaining(n) < n)
            runtime::Throw("System.IO.EndOfStreamException",
                           "Unable to read beyond the end of the stream.");
        std::vector<uint8_t> buf(n);
        int32_t got = S().ReadFully(buf, 0, static_cast<int32_t>(n));
        // Still needed after the first test, which cannot notice a shortage on a stream that does
        // not seek.
        if (static_cast<size_t>(got) != n)
            runtime::Throw("System.IO.EndOfStreamException",
                           "Unable to read beyond the end of the stream.");
        return std::string(buf.begin(), buf.end());
    }

private:
    std::string typeName_;

public:
    // Holds the caller's box, which get_BaseStream gives back as the same object.
    std::shared_ptr<const StreamBox> stream;
};

// A plain function so that ReadInto can take it as its source; the other handlers that need only
// the stream use it too.
runtime::Stream& BinaryStream(Call& c) {
    return SelfAs<BinaryIo>(c)->S();
}

Ret BaseStream(Call& c) {
    return Object(SelfAs<BinaryIo>(c)->stream);
}

Ret DisposeBinary(Call& c) {
    // Disposes the underlying stream itself, so the program's own box for that stream is affected
    // as well.
    BinaryStream(c).Dispose();
    return {};
}

template <typename T>
std::string LittleEndian(T v) {
    std::string out(sizeof(T), '\0');
    // The shifts are done on the unsigned type, so no sign bits move in. The Int16 value -2 is
    // 0xfffe and gives the bytes fe ff.
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>((u >> (8 * i)) & 0xff);
    return out;
}

template <typename T>
T FromLittleEndian(const std::string& b) {
    // The text must hold at least sizeof(T) bytes. The callers ensure it by taking exactly that
    // many, as Take throws on a shortage.
    std::make_unsigned_t<T> u = 0;
    // Each byte is made unsigned first, as a plain char of 0x80 or more could otherwise be widened
    // with ones and spoil the higher bytes.
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(b[i])) << (8 * i);
    return static_cast<T>(u);
}

std::string SevenBit(uint32_t v) {
    std::string out;
    // Seven bits go into each byte, lowest first, and the high bit says that more follow. For 300
    // the first byte is 0xac and the rest is 300 >> 7 = 2, so the result is ac 02. A value below
    // 0x80 takes one byte.
    while (v >= 0x80) {
        out += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
    return out;
}

void RegisterBinary() {
    auto bw = NewType("System.IO.BinaryWriter", "System.Object");
    // The common end of the Write overloads: each turns its value into bytes and passes them on in
    // one piece.
    auto put = [](Call& c, const std::string& bytes) {
        WriteBytes(SelfAs<BinaryIo>(c)->S(), bytes);
        return Ret{};
    };
    TypeDecl w(bw);
    w.Ctor({"System.IO.Stream"},
           [](Call& c) -> Ret {
               auto s = ArgAs<StreamBox>(c, 0, "output");
               // Tested once at construction, so a stream that cannot be written fails here and
               // not at the first Write.
               if (!s->S().CanWrite())
                   runtime::Throw("System.ArgumentException", "Stream was not writable.");
               return std::make_shared<BinaryIo>("System.IO.BinaryWriter", s);
           })
        .Method("get_BaseStream", {}, "System.IO.Stream", BaseStream)
        .Method("Write", {"System.Boolean"}, "System.Void",
                [put](Call& c) -> Ret { return put(c, std::string(1, c.Bool(0) ? '\1' : '\0')); })
        .Method(
            "Write", {"System.Byte"}, "System.Void",
            [put](Call& c) -> Ret { return put(c, LittleEndian(static_cast<uint8_t>(c.I32(0)))); })
        .Method(
            "Write", {"System.SByte"}, "System.Void",
            [put](Call& c) -> Ret { return put(c, LittleEndian(static_cast<int8_t>(c.I32(0)))); })
        .Method(
            "Write", {"System.Int16"}, "System.Void",
            [put](Call& c) -> Ret { return put(c, LittleEndian(static_cast<int16_t>(c.I32(0)))); })
        .Method(
            "Write", {"System.UInt16"}, "System.Void",
            [put](Call& c) -> Ret { return put(c, LittleEndian(static_cast<uint16_t>(c.I32(0)))); })
        .Method("Write", {"System.Int32"}, "System.Void",
                [put](Call& c) -> Ret { return put(c, LittleEndian(c.I32(0))); })
        .Method(
            "Write", {"System.UInt32"}, "System.Void",
            [put](Call& c) -> Ret { return put(c, LittleEndian(static_cast<uint32_t>(c.I32(0)))); })
        .Method("Write", {"System.Int64"}, "System.Void",
                [put](Call& c) -> Ret { return put(c, LittleEndian(c.I64(0))); })
        .Method(
            "Write", {"System.UInt64"}, "System.Void",
            [put](Call& c) -> Ret { return put(c, LittleEndian(static_cast<uint64_t>(c.I64(0)))); })
        .Method("Write", {"System.Single"}, "System.Void",
                [put](Call& c) -> Ret {
                    float f = c.F32(0);
                    uint32_t u;
                    // Copies the bit pattern and does not convert the number: 1.0f becomes
                    // 0x3f800000 and is written as 00 00 80 3f.
                    std::memcpy(&u, &f, 4);
                    return put(c, LittleEndian(u));
                })
        .Method("Write", {"System.Double"}, "System.Void",
                [put](Call& c) -> Ret {
                    double f = c.F64(0);
                    uint64_t u;
                    // The same for 64 bits; a plain cast would round to a whole number.
                    std::memcpy(&u, &f, 8);
                    return put(c, LittleEndian(u));
                })
        .Method("Write", {"System.Char"}, "System.Void",
                [put](Call& c) -> Ret { return put(c, CharText(c.Char(0))); })
        .Method("Write", {"System.String"}, "System.Void",
                [put](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    if (!s) ThrowArgNull("value");
                    // The prefix counts bytes of UTF-8, not characters, and this is what
                    // ReadString expects: a two-byte character gives 02 and then its two bytes.
                    return put(c, SevenBit(static_cast<uint32_t>(s->size())) + *s);
                })
        .Method("Write", {"System.Byte[]"}, "System.Void",
                [put](Call& c) -> Ret {
                    auto a = ByteArray(c, 0, "buffer");
                    // No length is written, unlike for a string, so the reading side has to know
                    // the count.
                    return put(c, BytesOf(*a, 0, a->Length()));
                })
        .Method("Write", {"System.Byte[]", "System.Int32", "System.Int32"}, "System.Void",
                [put](Call& c) -> Ret {
                    auto a = ByteArray(c, 0, "buffer");
                    CheckRange(*a, c.I32(1), c.I32(2));
                    return put(c, BytesOf(*a, static_cast<size_t>(c.I32(1)),
                                          static_cast<size_t>(c.I32(2))));
                })
        .Method("Write", {"System.Char[]"}, "System.Void",
                [put](Call& c) -> Ret {
                    Object a = c.Arg(0);
                    if (!a) ThrowArgNull("chars");
                    // Characters go out as UTF-8 without a length as well.
                    return put(c, Utf16ToUtf8(CharsOf(a)));
                })
        .Method("Seek", {"System.Int32", "System.IO.SeekOrigin"}, "System.Int64",
                [](Call& c) -> Ret {
                    return SelfAs<BinaryIo>(c)->S().Seek(c.I32(0), Origin(c.I32(1)));
                })
        .Method("Flush", {}, "System.Void",
                [](Call& c) -> Ret {
                    SelfAs<BinaryIo>(c)->S().Flush();
                    return {};
                })
        .Method("Close", {}, "System.Void", DisposeBinary)
        .Method("Dispose", {}, "System.Void", DisposeBinary);
    bw->AddInterface(HostTypes::Find("System.IDisposable"));
    Publish(bw);

    auto br = NewType("System.IO.BinaryReader", "System.Object");
    // Reads exactly n bytes or throws EndOfStreamException, so the handlers below can index the
    // result without testing its size.
    auto take = [](Call& c, size_t n) { return SelfAs<BinaryIo>(c)->Take(n); };
    TypeDecl r(br);
    r.Ctor({"System.IO.Stream"},
           [](Call& c) -> Ret {
               auto s = ArgAs<StreamBox>(c, 0, "input");
               // The counterpart of the test in the writer: an unreadable stream is refused at
               // construction.
               if (!s->S().CanRead())
                   runtime::Throw("System.ArgumentException", "Stream was not readable.");
               return std::make_shared<BinaryIo>("System.IO.BinaryReader", s);
           })
        .Method("get_BaseStream", {}, "System.IO.Stream", BaseStream)
        .Method("ReadBoolean", {}, "System.Boolean",
                [take](Call& c) -> Ret { return take(c, 1)[0] != 0; })
        .Method("ReadByte", {}, "System.Byte",
                [take](Call& c) -> Ret {
                    // Numbers narrower than 32 bits are returned as int32_t. FromLittleEndian has
                    // the right signedness first, so 0xff gives 255 here and -1 in ReadSByte.
                    return static_cast<int32_t>(FromLittleEndian<uint8_t>(take(c, 1)));
                })
        .Method("ReadSByte", {}, "System.SByte",
                [take](Call& c) -> Ret {
                    return static_cast<int32_t>(FromLittleEndian<int8_t>(take(c, 1)));
                })
        .Method("ReadInt16", {}, "System.Int16",
                [take](Call& c) -> Ret {
                    return static_cast<int32_t>(FromLittleEndian<int16_t>(take(c, 2)));
                })
        .Method("ReadUInt16", {}, "System.UInt16",
                [take](Call& c) -> Ret {
                    return static_cast<int32_t>(FromLittleEndian<uint16_t>(take(c, 2)));
                })
        .Method("ReadInt32", {}, "System.Int32",
                [take](Call& c) -> Ret { return FromLittleEndian<int32_t>(take(c, 4)); })
        .Method("ReadUInt32", {}, "System.UInt32",
                [take](Call& c) -> Ret {
                    // Only the type changes; the bits stay, so 4294967295 travels as -1 in the
                    // 32-bit result.
                    return static_cast<int32_t>(FromLittleEndian<uint32_t>(take(c, 4)));
                })
        .Method("ReadInt64", {}, "System.Int64",
                [take](Call& c) -> Ret { return FromLittleEndian<int64_t>(take(c, 8)); })
        .Method("ReadUInt64", {}, "System.UInt64",
                [take](Call& c) -> Ret {
                    return static_cast<int64_t>(FromLittleEndian<uint64_t>(take(c, 8)));
                })
        .Method("ReadSingle", {}, "System.Single",
                [take](Call& c) -> Ret {
                    uint32_t u = FromLittleEndian<uint32_t>(take(c, 4));
                    float f;
                    // Reverses the bit copy in the writer's Single overload.
                    std::memcpy(&f, &u, 4);
                    return f;
                })
        .Method("ReadDouble", {}, "System.Double",
                [take](Call& c) -> Ret {
                    uint64_t u = FromLittleEndian<uint64_t>(take(c, 8));
                    double f;
                    std::memcpy(&f, &u, 8);
                    return f;
                })
        .Method("ReadChar", {}, "System.Char",
                [take](Call& c) -> Ret {
                    // One UTF-8 sequence: its lead byte tells its length.
                    std::string b = take(c, 1);
                    auto lead = static_cast<uint8_t>(b[0]);
                    // A lead byte of 0xe2 asks for 2 more bytes and one of 0xc3 for 1. Anything
                    // below 0xc0 is taken alone. If the stream ends within the sequence, take
                    // throws.
                    size_t more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
                    if (more) b += take(c, more);
                    std::u16string u = Utf8ToUtf16(b);
                    // If the conversion yields nothing, the replacement character stands in, so
                    // u[0] is not read from an empty string.
                    return static_cast<char16_t>(u.empty() ? 0xfffd : u[0]);
                })
        .Method("ReadString", {}, "System.String",
                [take](Call& c) -> Ret {
                    // Undoes SevenBit. The bytes ac 02 give 0x2c = 44 and 2 << 7 = 256, together
                    // 300.
                    uint32_t len = 0;
                    for (int shift = 0;; shift += 7) {
                        // The shifts are 0, 7, 14, 21 and 28, so at most five bytes are read. A
                        // sixth is refused before it is taken, and the shift stays below the 32
                        // bits of len.
                        if (shift > 28)
                            runtime::Throw("System.FormatException",
                                           "Too many bytes in what should have been a 7 bit "
                                           "encoded Int32.");
                        auto b = static_cast<uint8_t>(take(c, 1)[0]);
                        len |= static_cast<uint32_t>(b & 0x7f) << shift;
                        if (!(b & 0x80)) break;
                    }
                    // Take passes its count on as an int32_t, so a larger length has to be stopped
                    // here.
                    if (len > 0x7fffffff)
                        runtime::Throw("System.IO.IOException", "Invalid string length.");
                    // The length comes from the data itself; Take compares it with what a seekable
                    // stream still holds before it allocates.
                    return take(c, len);
                })
        .Method("ReadBytes", {"System.Int32"}, "System.Byte[]",
                [](Call& c) -> Ret {
                    int32_t n = c.I32(0);
                    if (n < 0) ThrowArgOutOfRange("count", "Non-negative number required.");
                    auto io = SelfAs<BinaryIo>(c);
                    // A short stream is no error for ReadBytes, so the buffer is cut down to what
                    // is left and not checked as in Take.
                    std::vector<uint8_t> buf(io->Remaining(static_cast<size_t>(n)));
                    int32_t got = io->S().ReadFully(buf, 0, static_cast<int32_t>(buf.size()));
                    // Uses the count really read, which can be smaller than the buffer on a stream
                    // that cannot seek.
                    return NewBytes(std::string_view(reinterpret_cast<const char*>(buf.data()),
                                                     static_cast<size_t>(got)));
                })
        .Method("Read", {"System.Byte[]", "System.Int32", "System.Int32"}, "System.Int32",
                [](Call& c) -> Ret { return ReadInto(c, BinaryStream); })
        .Method("PeekChar", {}, "System.Int32",
                [](Call& c) -> Ret {
                    auto& s = SelfAs<BinaryIo>(c)->S();
                    std::vector<uint8_t> buf(1);
                    // The position is noted before the read and set back after it, so the next
                    // read finds the same byte again.
                    int64_t at = s.Position();
                    if (s.Read(buf, 0, 1) != 1) return -1;
                    s.SetPosition(at);
                    return static_cast<int32_t>(buf[0]);
                })
        .Method("Close", {}, "System.Void", DisposeBinary)
        .Method("Dispose", {}, "System.Void", DisposeBinary);
    br->AddInterface(HostTypes::Find("System.IDisposable"));
    Publish(br);
}

// --- System.Text.Encoding ------------------------------------------------------------------------

enum class Enc { Utf8, Ascii, Utf16, Utf16Be };

class Encoding final : public runtime::IObject {
public:
    Encoding(Enc k, std::string typeName) : kind(k), typeName_(std::move(typeName)) {}
    std::string TypeName() const override { return typeName_; }
    std::string ToString() const override { return typeName_; }
    // The default branch serves both UTF-16 kinds, which differ only in which half of a unit goes
    // first: 0x20ac gives ac 20 for Utf16 and 20 ac for Utf16Be.
    std::string Encode(const std::u16string& text) const {
        std::string out;
        switch (kind) {
            case Enc::Utf8:
                return Utf16ToUtf8(text);
            case Enc::Ascii:
                // A unit of 0x80 or more has no ASCII form and becomes a question mark. A
                // surrogate pair is two units and gives two of them.
                for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
                return out;
            default:
                for (char16_t c : text) {
                    char lo = static_cast<char>(c & 0xff), hi = static_cast<char>(c >> 8);
                    out += kind == Enc::Utf16 ? lo : hi;
                    out += kind == Enc::Utf16 ? hi : lo;
                }
                return out;
        }
    }
    std::u16string Decode(std::string_view bytes) const {
        std::u16string out;
        switch (kind) {
            case Enc::Utf8:
                return Utf8ToUtf16(bytes);
            case Enc::Ascii:
                // Bytes outside ASCII become question marks, so the text has as many units as
                // there were bytes.
                for (char b : bytes)
                    out += static_cast<uint8_t>(b) < 0x80 ? static_cast<char16_t>(b) : u'?';
                return out;
            default:
                // Compares i + 1 so that a last single byte is not read as half of a pair. Writing
                // it as a subtraction from the size would wrap for empty input.
                for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                    auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
                    out += static_cast<char16_t>(kind == Enc::Utf16 ? a | (b << 8) : b | (a << 8));
                }
                // The odd byte left over by the loop shows up as one replacement character and is
                // not lost silently: 5 bytes give 2 units and this one.
                if (bytes.size() % 2) out += u'\xfffd';
                return out;
        }
    }
    std::string WebName() const {
        switch (kind) {
            case Enc::Utf8:
                return "utf-8";
            case Enc::Ascii:
                return "us-ascii";
            case Enc::Utf16:
                return "utf-16";
            default:
                return "utf-16BE";
        }
    }
    Enc kind;

private:
    std::string typeName_;
};

Object EncodingOf(Enc k) {
    // One object for each kind, made at the first call and shared from then on. Asking twice for
    // UTF8 gives the same object. Sharing is possible because an Encoding does not change after
    // construction.
    static const Object utf8 = std::make_shared<Encoding>(Enc::Utf8, "System.Text.UTF8Encoding");
    static const Object ascii = std::make_shared<Encoding>(Enc::Ascii, "System.Text.ASCIIEncoding");
    static const Object utf16 =
        std::make_shared<Encoding>(Enc::Utf16, "System.Text.UnicodeEncoding");
    static const Object be =
        std::make_shared<Encoding>(Enc::Utf16Be, "System.Text.UnicodeEncoding");
    switch (k) {
        case Enc::Utf8:
            return utf8;
        case Enc::Ascii:
            return ascii;
        case Enc::Utf16:
            return utf16;
        default:
            return be;
    }
}

std::u16string TextArg(Call& c, int i, const char* param) {
    Object o = c.Arg(i);
    if (!o) ThrowArgNull(param);
    // Accepts a string or a Char array, so the overloads of GetBytes and GetByteCount can share
    // it. Null is refused before, as CharsOf would read it as empty text.
    if (const std::string* s = runtime::StringValue(o)) return Utf8ToUtf16(*s);
    return CharsOf(o);
}

void RegisterEncoding() {
    auto et = NewType("System.Text.Encoding", "System.Object", {.isAbstract = true});
    auto self = [](Call& c) { return SelfAs<Encoding>(c); };
    TypeDecl d(et);
    d.Static("get_UTF8", {}, "System.Text.Encoding",
             [](Call&) -> Ret { return EncodingOf(Enc::Utf8); })
        .Static("get_ASCII", {}, "System.Text.Encoding",
                [](Call&) -> Ret { return EncodingOf(Enc::Ascii); })
        .Static("get_Unicode", {}, "System.Text.Encoding",
                [](Call&) -> Ret { return EncodingOf(Enc::Utf16); })
        .Static("get_BigEndianUnicode", {}, "System.Text.Encoding",
                [](Call&) -> Ret { return EncodingOf(Enc::Utf16Be); })
        .Static("get_Default", {}, "System.Text.Encoding",
                [](Call&) -> Ret { return EncodingOf(Enc::Utf8); })
        .Method("GetBytes", {"System.String"}, "System.Byte[]",
                [self](Call& c) -> Ret { return NewBytes(self(c)->Encode(TextArg(c, 0, "s"))); })
        .Method(
            "GetBytes", {"System.Char[]"}, "System.Byte[]",
            [self](Call& c) -> Ret { return NewBytes(self(c)->Encode(TextArg(c, 0, "chars"))); })
        .Method("GetByteCount", {"System.String"}, "System.Int32",
                [self](Call& c) -> Ret {
                    // Encodes the text and measures the result, so the count cannot differ from
                    // what GetBytes returns.
                    return static_cast<int32_t>(self(c)->Encode(TextArg(c, 0, "s")).size());
                })
        .Method("GetByteCount", {"System.Char[]"}, "System.Int32",
                [self](Call& c) -> Ret {
                    return static_cast<int32_t>(self(c)->Encode(TextArg(c, 0, "chars")).size());
                })
        .Method("GetString", {"System.Byte[]"}, "System.String",
                [self](Call& c) -> Ret {
                    auto a = ByteArray(c, 0, "bytes");
                    return Utf16ToUtf8(self(c)->Decode(BytesOf(*a, 0, a->Length())));
                })
        .Method("GetString", {"System.Byte[]", "System.Int32", "System.Int32"}, "System.String",
                [self](Call& c) -> Ret {
                    auto a = ByteArray(c, 0, "bytes");
                    // Checked before BytesOf copies, as that function trusts its numbers.
                    CheckRange(*a, c.I32(1), c.I32(2));
                    return Utf16ToUtf8(self(c)->Decode(
                        BytesOf(*a, static_cast<size_t>(c.I32(1)), static_cast<size_t>(c.I32(2)))));
                })
        .Method(
            "GetCharCount", {"System.Byte[]"}, "System.Int32",
            [self](Call& c) -> Ret {
                auto a = ByteArray(c, 0, "bytes");
                // Counts UTF-16 units and not characters, matching the length of the array from
                // GetChars.
                return static_cast<int32_t>(self(c)->Decode(BytesOf(*a, 0, a->Length())).size());
            })
        .Method("GetChars", {"System.Byte[]"}, "System.Char[]",
                [self](Call& c) -> Ret {
                    auto a = ByteArray(c, 0, "bytes");
                    std::u16string u = self(c)->Decode(BytesOf(*a, 0, a->Length()));
                    auto out = std::make_shared<ManagedArray>("System.Char", u.size());
                    // Each unit has an element of its own, so a character outside the basic plane
                    // takes two.
                    for (size_t i = 0; i < u.size(); ++i) out->SetSlot(i, Slot::Int(u[i]));
                    return out;
                })
        .Method("GetPreamble", {}, "System.Byte[]",
                [self](Call& c) -> Ret {
                    // The marks differ by byte order: ff fe when the low byte goes first, fe ff
                    // when the high byte does. ASCII has none and gives an empty array.
                    switch (self(c)->kind) {
                        case Enc::Utf8:
                            return NewBytes("\xEF\xBB\xBF");
                        case Enc::Utf16:
                            return NewBytes("\xFF\xFE");
                        case Enc::Utf16Be:
                            return NewBytes("\xFE\xFF");
                        default:
                            return NewBytes("");
                    }
                })
        .Method("get_WebName", {}, "System.String",
                [self](Call& c) -> Ret { return self(c)->WebName(); });
    // The base type is published before the loop below creates the types that derive from it.
    Publish(et);
    for (const char* name :
         {"System.Text.UTF8Encoding", "System.Text.ASCIIEncoding", "System.Text.UnicodeEncoding"}) {
        auto t = NewType(name, "System.Text.Encoding");
        // UnicodeEncoding stands for the low byte first order; the other order is reached only
        // through get_BigEndianUnicode.
        Enc k = std::string(name) == "System.Text.UTF8Encoding"    ? Enc::Utf8
                : std::string(name) == "System.Text.ASCIIEncoding" ? Enc::Ascii
                                                                   : Enc::Utf16;
        // The constructors hand out the shared objects of EncodingOf and make no new ones. k is
        // captured by value, as it changes from round to round.
        TypeDecl(t).Ctor({}, [k](Call&) -> Ret { return EncodingOf(k); });
        if (k == Enc::Utf8) {
            TypeDecl(t).Ctor({"System.Boolean"},
                             [](Call&) -> Ret { return EncodingOf(Enc::Utf8); });
        }
        Publish(t);
    }
}

}  // namespace

void ConsoleWrite(const std::string& text) {
    // Asks for the current writer at each call, so text follows a SetOut at once. No line end is
    // added.
    CurrentOut()->Put(text);
}

void RegisterIo() {
    // The order follows the names used in signatures: streams come before the writers, readers and
    // binary types built on them, and the console comes last, as its members name the stream,
    // writer and reader types.
    RegisterStreams();
    RegisterWriters();
    RegisterReaders();
    RegisterBinary();
    RegisterEncoding();
    RegisterConsoleStreams();
}

}  // namespace interp::corlib

namespace interp {

std::shared_ptr<runtime::Stream> StreamOf(const runtime::Object& o) {
    // Lets host code reach the stream behind a program's object. Null, or an object that is no
    // StreamBox, gives a null result.
    auto* box = dynamic_cast<const corlib::StreamBox*>(o.get());
    if (!box) return nullptr;
    // Called only for its check: a box without a stream throws here, so a null result means just
    // that the object was no stream.
    box->S();
    return box->stream;
}

}  // namespace interp
