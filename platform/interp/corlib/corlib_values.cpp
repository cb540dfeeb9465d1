// System.Random, System.Guid, System.Environment and System.DateTime (with the invariant
// culture's date patterns), plus TimeSpan's parsing and constants.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/runtime/guid.h"
#include "platform/runtime/random.h"

namespace interp::corlib {

namespace {

using runtime::Object;

template <typename T>
std::shared_ptr<const T> SelfAs(Call& c) {
    auto o = std::dynamic_pointer_cast<const T>(c.Self());
    if (!o) runtime::Throw("System.InvalidCastException", "unexpected receiver");
    return o;
}

// --- Random --------------------------------------------------------------------------------------

class RandomBox final : public runtime::IObject {
public:
    RandomBox() = default;
    explicit RandomBox(int32_t seed) : random(seed) {}
    std::string ToString() const override { return "System.Random"; }
    std::string TypeName() const override { return "System.Random"; }
    mutable runtime::Random random;
};

void RegisterRandom() {
    auto t = NewType("System.Random", "System.Object");
    auto r = [](Call& c) -> runtime::Random& { return SelfAs<RandomBox>(c)->random; };
    TypeDecl(t)
        .Ctor({}, [](Call&) -> Ret { return std::make_shared<RandomBox>(); })
        .Ctor({"System.Int32"},
              [](Call& c) -> Ret { return std::make_shared<RandomBox>(c.I32(0)); })
        .Method("Next", {}, "System.Int32", [r](Call& c) -> Ret { return r(c).Next(); })
        .Method("Next", {"System.Int32"}, "System.Int32",
                [r](Call& c) -> Ret {
                    if (c.I32(0) < 0)
                        ThrowArgOutOfRange("maxValue", "'maxValue' must be greater than zero.");
                    return r(c).Next(c.I32(0));
                })
        .Method("Next", {"System.Int32", "System.Int32"}, "System.Int32",
                [r](Call& c) -> Ret {
                    if (c.I32(0) > c.I32(1))
                        ThrowArgOutOfRange("minValue",
                                           "'minValue' cannot be greater than maxValue.");
                    return r(c).Next(c.I32(0), c.I32(1));
                })
        .Method("NextDouble", {}, "System.Double",
                [r](Call& c) -> Ret { return r(c).NextDouble(); })
        .Method("NextBytes", {"System.Byte[]"}, "System.Void", [r](Call& c) -> Ret {
            auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(0));
            if (!a) ThrowArgNull("buffer");
            if (!a->IsPrimitive() || a->ElementSize() != 1)
                runtime::Throw("System.ArgumentException", "buffer is no byte array");
            for (size_t i = 0; i < a->Length(); ++i)
                a->Bytes()[i] = static_cast<uint8_t>(r(c).Next(256));
            return {};
        });
    Publish(t);
}

// --- Guid ----------------------------------------------------------------------------------------

runtime::Guid GuidOf(const Object& o) {
    if (auto* g = dynamic_cast<const runtime::GuidBox*>(o.get())) return g->Value();
    return runtime::Guid();  // a default Guid is the empty one
}

Object GuidObject(const runtime::Guid& g) {
    return std::make_shared<runtime::GuidBox>(g);
}

// The 32 hexadecimal digits of "D", "N", "B" or "P" text, or nothing.
std::optional<runtime::Guid> ParseGuid(std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() == 38 &&
        ((s.front() == '{' && s.back() == '}') || (s.front() == '(' && s.back() == ')')))
        s = s.substr(1, 36);
    std::string hex;
    if (s.size() == 36) {
        for (size_t i = 0; i < s.size(); ++i) {
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash != (s[i] == '-')) return std::nullopt;
            if (!dash) hex += s[i];
        }
    } else if (s.size() == 32) {
        hex = s;
    } else {
        return std::nullopt;
    }
    std::array<uint8_t, 16> text{};
    for (size_t i = 0; i < 16; ++i) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char ch = hex[i * 2 + k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        text[i] = static_cast<uint8_t>(v);
    }
    // The first three groups are little-endian numbers in the byte layout.
    std::array<uint8_t, 16> bytes = text;
    for (size_t i = 0; i < 4; ++i) bytes[i] = text[3 - i];
    bytes[4] = text[5];
    bytes[5] = text[4];
    bytes[6] = text[7];
    bytes[7] = text[6];
    return runtime::Guid(bytes);
}

std::string GuidText(const runtime::Guid& g, const std::string& format) {
    std::string d = g.ToString();
    if (format.empty() || format == "D" || format == "d") return d;
    if (format == "N" || format == "n") {
        std::string n;
        for (char ch : d)
            if (ch != '-') n += ch;
        return n;
    }
    if (format == "B" || format == "b") return "{" + d + "}";
    if (format == "P" || format == "p") return "(" + d + ")";
    runtime::Throw(
        "System.FormatException",
        "Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\", \"b\", "
        "\"X\" or \"x\".");
}

void RegisterGuid() {
    const std::string g = "System.Guid";
    auto t = NewType(g, "System.ValueType", {.isValueType = true});
    auto self = [](Call& c) { return GuidOf(c.SelfOrNull()); };
    auto parse = [](const std::string* s) {
        if (!s) ThrowArgNull("input");
        auto v = ParseGuid(*s);
        if (!v) runtime::Throw("System.FormatException", "Unrecognized Guid format.");
        return *v;
    };
    TypeDecl(t)
        .Ctor({"System.String"},
              [parse](Call& c) -> Ret { return GuidObject(parse(c.StrOrNull(0))); })
        .Ctor({"System.Byte[]"},
              [](Call& c) -> Ret {
                  auto a = std::dynamic_pointer_cast<const ManagedArray>(c.Arg(0));
                  if (!a) ThrowArgNull("b");
                  if (a->Length() != 16 || a->ElementSize() != 1)
                      runtime::Throw("System.ArgumentException",
                                     "Byte array for GUID must be exactly 16 bytes long.");
                  std::array<uint8_t, 16> bytes{};
                  for (size_t i = 0; i < 16; ++i) bytes[i] = a->Bytes()[i];
                  return GuidObject(runtime::Guid(bytes));
              })
        .Static("NewGuid", {}, g, [](Call&) -> Ret { return GuidObject(runtime::Guid::NewGuid()); })
        .Static("Parse", {"System.String"}, g,
                [parse](Call& c) -> Ret { return GuidObject(parse(c.StrOrNull(0))); })
        .Static("TryParse", {"System.String", g + "&"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    auto v = s ? ParseGuid(*s) : std::nullopt;
                    c.Out(1, GuidObject(v ? *v : runtime::Guid()));
                    return v.has_value();
                })
        .StaticField("Empty", g, [] { return GuidObject(runtime::Guid()); })
        .Method("ToString", {}, "System.String",
                [self](Call& c) -> Ret { return self(c).ToString(); })
        .Method("ToString", {"System.String"}, "System.String",
                [self](Call& c) -> Ret { return GuidText(self(c), c.Str(0)); })
        .Method("ToByteArray", {}, "System.Byte[]",
                [self](Call& c) -> Ret {
                    auto a = std::make_shared<ManagedArray>("System.Byte", 16);
                    for (size_t i = 0; i < 16; ++i) a->Bytes()[i] = self(c).bytes()[i];
                    return a;
                })
        .Method("GetHashCode", {}, "System.Int32",
                [self](Call& c) -> Ret { return ObjectHashCode(GuidObject(self(c))); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [self](Call& c) -> Ret {
                    Object o = c.Arg(0);
                    return dynamic_cast<const runtime::GuidBox*>(o.get()) && GuidOf(o) == self(c);
                })
        .Method("Equals", {g}, "System.Boolean",
                [self](Call& c) -> Ret { return GuidOf(c.Arg(0)) == self(c); })
        .Method("CompareTo", {g}, "System.Int32",
                [self](Call& c) -> Ret {
                    std::string a = self(c).ToString(), b = GuidOf(c.Arg(0)).ToString();
                    return a < b ? -1 : a > b ? 1 : 0;
                })
        .Static("op_Equality", {g, g}, "System.Boolean",
                [](Call& c) -> Ret { return GuidOf(c.Arg(0)) == GuidOf(c.Arg(1)); })
        .Static("op_Inequality", {g, g}, "System.Boolean",
                [](Call& c) -> Ret { return !(GuidOf(c.Arg(0)) == GuidOf(c.Arg(1))); });
    t->SetZero([zero = GuidObject(runtime::Guid())] { return zero; });
    Publish(t);
}

// --- Environment ---------------------------------------------------------------------------------

void RegisterEnvironment() {
    auto t = NewType("System.Environment", "System.Object", {.isAbstract = true});
    TypeDecl(t)
        .Static("get_NewLine", {}, "System.String", [](Call&) -> Ret { return "\n"; })
        .Static("get_TickCount", {}, "System.Int32",
                [](Call&) -> Ret {
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
                    return static_cast<int32_t>(static_cast<uint32_t>(ms));
                })
        .Static("get_ProcessorCount", {}, "System.Int32",
                [](Call&) -> Ret {
                    unsigned n = std::thread::hardware_concurrency();
                    return static_cast<int32_t>(n ? n : 1);
                })
        .Static("get_StackTrace", {}, "System.String",
                [](Call& c) -> Ret {
                    // The interpreted frames as the runtime lists them, one "   at ..." a line.
                    std::string text = c.Domain().GetStackTrace(c.Intp());
                    std::string out;
                    size_t start = 0;
                    while (start < text.size()) {
                        size_t end = text.find('\n', start);
                        if (end == std::string::npos) end = text.size();
                        std::string line = text.substr(start, end - start);
                        size_t lead = line.find_first_not_of(' ');
                        if (lead != std::string::npos) {
                            if (!out.empty()) out += "\n";
                            out += "   " + line.substr(lead);
                        }
                        start = end + 1;
                    }
                    return out;
                })
        .Static("get_Is64BitProcess", {}, "System.Boolean",
                [](Call&) -> Ret { return sizeof(void*) == 8; })
        .Static("get_CurrentManagedThreadId", {}, "System.Int32", [](Call&) -> Ret { return 1; })
        .Static("get_HasShutdownStarted", {}, "System.Boolean", [](Call&) -> Ret { return false; });
    Publish(t);
}

// --- DateTime ------------------------------------------------------------------------------------

constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerSecond = kTicksPerMs * 1000;
constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
constexpr int64_t kTicksPerDay = kTicksPerHour * 24;
constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
constexpr int64_t kUnixEpochTicks = 621355968000000000;

// Days from 0001-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // day 0 is 0001-01-01
}

struct Civil {
    int y, m, d;
};

Civil CivilFromDays(int64_t z) {
    z += 306;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp + (mp < 10 ? 3 : -9);
    return Civil{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

enum class DateKind { Unspecified = 0, Utc = 1, Local = 2 };

std::string DateFormat(int64_t ticks, DateKind kind, std::string_view format);

class DateBox final : public runtime::IObject, public Hashable, public Formattable {
public:
    DateBox(int64_t t, DateKind k) : ticks(t), kind(k) {}
    std::string ToString() const override { return DateFormat(ticks, kind, "G"); }
    std::string TypeName() const override { return "System.DateTime"; }
    bool Equals(const runtime::IObject& other) const override {
        auto* o = dynamic_cast<const DateBox*>(&other);
        return o && o->ticks == ticks;
    }
    int32_t HashCode() const override {
        return static_cast<int32_t>(ticks) ^ static_cast<int32_t>(ticks >> 32);
    }
    std::string Format(std::string_view format) const override {
        return DateFormat(ticks, kind, format);
    }
    int64_t ticks;
    DateKind kind;
};

[[noreturn]] void BadDate() {
    ThrowArgOutOfRange(
        "ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
}

Object Date(int64_t ticks, DateKind kind = DateKind::Unspecified) {
    if (ticks < 0 || ticks > kMaxTicks) BadDate();
    return std::make_shared<DateBox>(ticks, kind);
}

int64_t TicksOfDate(const Object& o) {
    auto* d = dynamic_cast<const DateBox*>(o.get());
    return d ? d->ticks : 0;
}

DateKind KindOfDate(const Object& o) {
    auto* d = dynamic_cast<const DateBox*>(o.get());
    return d ? d->kind : DateKind::Unspecified;
}

int64_t FromParts(int y, int m, int d, int h, int mi, int s, int ms) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m))
        ThrowArgOutOfRange(
            "year", "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        ThrowArgOutOfRange(
            "hour", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    if (ms < 0 || ms > 999) ThrowArgOutOfRange("millisecond");
    return DaysFromCivil(y, m, d) * kTicksPerDay + h * kTicksPerHour + mi * kTicksPerMinute +
           s * kTicksPerSecond + ms * kTicksPerMs;
}

// The local zone's offset from UTC at a moment, in ticks.
int64_t LocalOffset(std::time_t t) {
    std::tm local{}, utc{};
    static std::mutex m;
    std::lock_guard lock(m);
    const std::tm* l = std::localtime(&t);
    const std::tm* u = nullptr;
    if (!l) return 0;
    local = *l;
    u = std::gmtime(&t);
    if (!u) return 0;
    utc = *u;
    local.tm_isdst = 0;
    utc.tm_isdst = 0;
    return static_cast<int64_t>(std::difftime(std::mktime(&local), std::mktime(&utc))) *
           kTicksPerSecond;
}

int64_t UtcNowTicks() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks +
           std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10;
}

int64_t OffsetAt(int64_t utcTicks) {
    return LocalOffset(static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond));
}

const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

std::string Pad(int64_t v, size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

std::string OffsetText(int64_t offsetTicks, size_t count) {
    std::string sign = offsetTicks < 0 ? "-" : "+";
    int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / kTicksPerMinute;
    if (count == 1) return sign + std::to_string(minutes / 60);
    if (count == 2) return sign + Pad(minutes / 60, 2);
    return sign + Pad(minutes / 60, 2) + ":" + Pad(minutes % 60, 2);
}

// A standard format letter as the invariant culture's pattern.
std::string Expand(std::string_view f, DateKind& kind) {
    if (f.size() != 1) return std::string(f);
    switch (f[0]) {
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'm':
        case 'M':
            return "MMMM dd";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'u':
            kind = DateKind::Unspecified;
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'r':
        case 'R':
            return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        default:
            runtime::Throw("System.FormatException", "Input string was not in a correct format.");
    }
}

std::string DateFormat(int64_t ticks, DateKind kind, std::string_view format) {
    std::string f = Expand(format.empty() ? "G" : format, kind);
    int64_t days = ticks / kTicksPerDay, rest = ticks % kTicksPerDay;
    Civil c = CivilFromDays(days);
    int hour = static_cast<int>(rest / kTicksPerHour),
        minute = static_cast<int>(rest / kTicksPerMinute % 60);
    int second = static_cast<int>(rest / kTicksPerSecond % 60);
    int64_t fraction = rest % kTicksPerSecond;
    int dow = static_cast<int>((days + 1) % 7);  // 0001-01-01 was a Monday
    std::string out;
    for (size_t i = 0; i < f.size();) {
        char ch = f[i];
        size_t n = 1;
        while (i + n < f.size() && f[i + n] == ch) ++n;
        switch (ch) {
            case 'd':
                out += n == 1   ? std::to_string(c.d)
                       : n == 2 ? Pad(c.d, 2)
                       : n == 3 ? std::string(kDayNames[dow], 3)
                                : kDayNames[dow];
                break;
            case 'M':
                out += n == 1   ? std::to_string(c.m)
                       : n == 2 ? Pad(c.m, 2)
                       : n == 3 ? std::string(kMonthNames[c.m - 1], 3)
                                : kMonthNames[c.m - 1];
                break;
            case 'y':
                out += n == 1   ? std::to_string(c.y % 100)
                       : n == 2 ? Pad(c.y % 100, 2)
                                : Pad(c.y, n);
                break;
            case 'h': {
                int h12 = hour % 12 == 0 ? 12 : hour % 12;
                out += n == 1 ? std::to_string(h12) : Pad(h12, 2);
                break;
            }
            case 'H':
                out += n == 1 ? std::to_string(hour) : Pad(hour, 2);
                break;
            case 'm':
                out += n == 1 ? std::to_string(minute) : Pad(minute, 2);
                break;
            case 's':
                out += n == 1 ? std::to_string(second) : Pad(second, 2);
                break;
            case 'f':
            case 'F': {
                if (n > 7)
                    runtime::Throw("System.FormatException",
                                   "Input string was not in a correct format.");
                std::string digits = Pad(fraction, 7).substr(0, n);
                if (ch == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't':
                out += n == 1 ? std::string(1, hour < 12 ? 'A' : 'P') : hour < 12 ? "AM" : "PM";
                break;
            case 'K':
                if (kind == DateKind::Utc) out += "Z";
                if (kind == DateKind::Local) out += OffsetText(OffsetAt(ticks), 3);
                n = 1;
                break;
            case 'z':
                out += OffsetText(OffsetAt(ticks), std::min<size_t>(n, 3));
                break;
            case '\'':
            case '"': {
                size_t end = f.find(ch, i + 1);
                if (end == std::string::npos)
                    runtime::Throw("System.FormatException",
                                   "Cannot find a matching quote character for the character '" +
                                       std::string(1, ch) + "'.");
                out += f.substr(i + 1, end - i - 1);
                n = end - i + 1;
                break;
            }
            case '\\':
                if (i + 1 < f.size()) out += f[i + 1];
                n = 2;
                break;
            case '%':
                n = 1;
                break;
            default:
                out.append(n, ch);
                break;
        }
        i += n;
    }
    return out;
}

void DeclareDateParts(TypeDecl& d) {
    const std::string dt = "System.DateTime";
    auto ticks = [](Call& c) { return TicksOfDate(c.SelfOrNull()); };
    auto civil = [ticks](Call& c) { return CivilFromDays(ticks(c) / kTicksPerDay); };
    d.Method("get_Ticks", {}, "System.Int64", [ticks](Call& c) -> Ret { return ticks(c); })
        .Method("get_Year", {}, "System.Int32", [civil](Call& c) -> Ret { return civil(c).y; })
        .Method("get_Month", {}, "System.Int32", [civil](Call& c) -> Ret { return civil(c).m; })
        .Method("get_Day", {}, "System.Int32", [civil](Call& c) -> Ret { return civil(c).d; })
        .Method("get_Hour", {}, "System.Int32",
                [ticks](Call& c) -> Ret {
                    return static_cast<int32_t>(ticks(c) % kTicksPerDay / kTicksPerHour);
                })
        .Method("get_Minute", {}, "System.Int32",
                [ticks](Call& c) -> Ret {
                    return static_cast<int32_t>(ticks(c) / kTicksPerMinute % 60);
                })
        .Method("get_Second", {}, "System.Int32",
                [ticks](Call& c) -> Ret {
                    return static_cast<int32_t>(ticks(c) / kTicksPerSecond % 60);
                })
        .Method(
            "get_Millisecond", {}, "System.Int32",
            [ticks](Call& c) -> Ret { return static_cast<int32_t>(ticks(c) / kTicksPerMs % 1000); })
        .Method("get_DayOfWeek", {}, "System.DayOfWeek",
                [ticks](Call& c) -> Ret {
                    return static_cast<int32_t>((ticks(c) / kTicksPerDay + 1) % 7);
                })
        .Method("get_DayOfYear", {}, "System.Int32",
                [ticks, civil](Call& c) -> Ret {
                    Civil cv = civil(c);
                    return static_cast<int32_t>(ticks(c) / kTicksPerDay -
                                                DaysFromCivil(cv.y, 1, 1) + 1);
                })
        .Method("get_Date", {}, dt,
                [ticks](Call& c) -> Ret {
                    return Date(ticks(c) - ticks(c) % kTicksPerDay, KindOfDate(c.SelfOrNull()));
                })
        .Method("get_TimeOfDay", {}, "System.TimeSpan",
                [ticks](Call& c) -> Ret { return MakeTimeSpan(ticks(c) % kTicksPerDay); })
        .Method("get_Kind", {}, "System.DateTimeKind",
                [](Call& c) -> Ret { return static_cast<int32_t>(KindOfDate(c.SelfOrNull())); })
        .Static("DaysInMonth", {"System.Int32", "System.Int32"}, "System.Int32",
                [](Call& c) -> Ret {
                    if (c.I32(1) < 1 || c.I32(1) > 12)
                        ThrowArgOutOfRange("month", "Month must be between one and twelve.");
                    if (c.I32(0) < 1 || c.I32(0) > 9999) ThrowArgOutOfRange("year");
                    return DaysIn(c.I32(0), c.I32(1));
                })
        .Static("IsLeapYear", {"System.Int32"}, "System.Boolean", [](Call& c) -> Ret {
            if (c.I32(0) < 1 || c.I32(0) > 9999)
                ThrowArgOutOfRange("year", "Year must be between 1 and 9999.");
            return IsLeap(c.I32(0));
        });
}

// AddMonths: the same day in the target month, clamped to its length.
int64_t AddMonths(int64_t ticks, int64_t months) {
    if (months < -120000 || months > 120000)
        ThrowArgOutOfRange("months", "Months value must be between +/- 120000.");
    Civil c = CivilFromDays(ticks / kTicksPerDay);
    int64_t total = c.y * 12 + (c.m - 1) + months;
    int64_t y = total / 12, m = total % 12 + 1;
    if (y < 1 || y > 9999)
        ThrowArgOutOfRange(
            "months", "The added or subtracted value results in an un-representable DateTime.");
    int day = std::min(c.d, DaysIn(static_cast<int>(y), static_cast<int>(m)));
    return DaysFromCivil(y, m, day) * kTicksPerDay + ticks % kTicksPerDay;
}

int64_t Checked(int64_t ticks) {
    if (ticks < 0 || ticks > kMaxTicks)
        ThrowArgOutOfRange(
            "value", "The added or subtracted value results in an un-representable DateTime.");
    return ticks;
}

void DeclareDateArithmetic(TypeDecl& d) {
    const std::string dt = "System.DateTime", ts = "System.TimeSpan";
    auto self = [](Call& c) { return TicksOfDate(c.SelfOrNull()); };
    auto kind = [](Call& c) { return KindOfDate(c.SelfOrNull()); };
    struct Unit {
        const char* name;
        double ticks;
    };
    for (Unit u :
         {Unit{"AddDays", double(kTicksPerDay)}, Unit{"AddHours", double(kTicksPerHour)},
          Unit{"AddMinutes", double(kTicksPerMinute)}, Unit{"AddSeconds", double(kTicksPerSecond)},
          Unit{"AddMilliseconds", double(kTicksPerMs)}}) {
        double per = u.ticks;
        d.Method(u.name, {"System.Double"}, dt, [self, kind, per](Call& c) -> Ret {
            // Whole milliseconds, rounded as the runtime rounds them.
            double ms = c.F64(0) * (per / kTicksPerMs) + (c.F64(0) >= 0 ? 0.5 : -0.5);
            if (!(ms > -315537897600000.0 && ms < 315537897600000.0))
                ThrowArgOutOfRange("value", "Value to add was out of range.");
            return Date(Checked(self(c) + static_cast<int64_t>(ms) * kTicksPerMs), kind(c));
        });
    }
    d.Method("AddTicks", {"System.Int64"}, dt,
             [self, kind](Call& c) -> Ret { return Date(Checked(self(c) + c.I64(0)), kind(c)); })
        .Method(
            "AddMonths", {"System.Int32"}, dt,
            [self, kind](Call& c) -> Ret { return Date(AddMonths(self(c), c.I32(0)), kind(c)); })
        .Method("AddYears", {"System.Int32"}, dt,
                [self, kind](Call& c) -> Ret {
                    if (c.I32(0) < -10000 || c.I32(0) > 10000) ThrowArgOutOfRange("years");
                    return Date(AddMonths(self(c), int64_t{c.I32(0)} * 12), kind(c));
                })
        .Method("Add", {ts}, dt,
                [self, kind](Call& c) -> Ret {
                    return Date(Checked(self(c) + TimeSpanTicks(c.Arg(0))), kind(c));
                })
        .Method("Subtract", {ts}, dt,
                [self, kind](Call& c) -> Ret {
                    return Date(Checked(self(c) - TimeSpanTicks(c.Arg(0))), kind(c));
                })
        .Method("Subtract", {dt}, ts,
                [self](Call& c) -> Ret { return MakeTimeSpan(self(c) - TicksOfDate(c.Arg(0))); })
        .Static("op_Addition", {dt, ts}, dt,
                [](Call& c) -> Ret {
                    return Date(Checked(TicksOfDate(c.Arg(0)) + TimeSpanTicks(c.Arg(1))),
                                KindOfDate(c.Arg(0)));
                })
        .Static("op_Subtraction", {dt, ts}, dt,
                [](Call& c) -> Ret {
                    return Date(Checked(TicksOfDate(c.Arg(0)) - TimeSpanTicks(c.Arg(1))),
                                KindOfDate(c.Arg(0)));
                })
        .Static("op_Subtraction", {dt, dt}, ts, [](Call& c) -> Ret {
            return MakeTimeSpan(TicksOfDate(c.Arg(0)) - TicksOfDate(c.Arg(1)));
        });
    using Cmp = bool (*)(int64_t, int64_t);
    struct Compare {
        const char* name;
        Cmp fn;
    };
    for (Compare cmp :
         {Compare{"op_Equality", [](int64_t a, int64_t b) { return a == b; }},
          Compare{"op_Inequality", [](int64_t a, int64_t b) { return a != b; }},
          Compare{"op_LessThan", [](int64_t a, int64_t b) { return a < b; }},
          Compare{"op_LessThanOrEqual", [](int64_t a, int64_t b) { return a <= b; }},
          Compare{"op_GreaterThan", [](int64_t a, int64_t b) { return a > b; }},
          Compare{"op_GreaterThanOrEqual", [](int64_t a, int64_t b) { return a >= b; }}}) {
        Cmp fn = cmp.fn;
        d.Static(cmp.name, {dt, dt}, "System.Boolean",
                 [fn](Call& c) -> Ret { return fn(TicksOfDate(c.Arg(0)), TicksOfDate(c.Arg(1))); });
    }
    auto order = [](int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; };
    d.Static(
         "Compare", {dt, dt}, "System.Int32",
         [order](Call& c) -> Ret { return order(TicksOfDate(c.Arg(0)), TicksOfDate(c.Arg(1))); })
        .Method("CompareTo", {dt}, "System.Int32",
                [self, order](Call& c) -> Ret { return order(self(c), TicksOfDate(c.Arg(0))); })
        .Method("CompareTo", {"System.Object"}, "System.Int32",
                [self, order](Call& c) -> Ret {
                    Object o = c.Arg(0);
                    if (!o) return 1;
                    if (!dynamic_cast<const DateBox*>(o.get()))
                        runtime::Throw("System.ArgumentException",
                                       "Object must be of type DateTime.");
                    return order(self(c), TicksOfDate(o));
                })
        .Method("Equals", {dt}, "System.Boolean",
                [self](Call& c) -> Ret { return self(c) == TicksOfDate(c.Arg(0)); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [self](Call& c) -> Ret {
                    Object o = c.Arg(0);
                    return dynamic_cast<const DateBox*>(o.get()) && self(c) == TicksOfDate(o);
                })
        .Method("GetHashCode", {}, "System.Int32",
                [self](Call& c) -> Ret {
                    return static_cast<int32_t>(self(c)) ^ static_cast<int32_t>(self(c) >> 32);
                })
        .Method("ToUniversalTime", {}, dt,
                [self, kind](Call& c) -> Ret {
                    if (kind(c) == DateKind::Utc) return Date(self(c), DateKind::Utc);
                    int64_t t = self(c);
                    return Date(std::clamp<int64_t>(t - OffsetAt(t), 0, kMaxTicks), DateKind::Utc);
                })
        .Method("ToLocalTime", {}, dt, [self, kind](Call& c) -> Ret {
            if (kind(c) == DateKind::Local) return Date(self(c), DateKind::Local);
            int64_t t = self(c);
            return Date(std::clamp<int64_t>(t + OffsetAt(t), 0, kMaxTicks), DateKind::Local);
        });
}

void RegisterDateTime() {
    Publish(NewType("System.DayOfWeek", "System.Enum", {.isEnum = true}));
    Publish(NewType("System.DateTimeKind", "System.Enum", {.isEnum = true}));
    const std::string dt = "System.DateTime";
    auto t = NewType(dt, "System.ValueType", {.isValueType = true});
    TypeDecl d(t);
    using I = const char*;
    I i32 = "System.Int32";
    d.Ctor({"System.Int64"}, [](Call& c) -> Ret { return Date(c.I64(0)); })
        .Ctor({"System.Int64", "System.DateTimeKind"},
              [](Call& c) -> Ret { return Date(c.I64(0), static_cast<DateKind>(c.I32(1) & 3)); })
        .Ctor({i32, i32, i32},
              [](Call& c) -> Ret {
                  return Date(FromParts(c.I32(0), c.I32(1), c.I32(2), 0, 0, 0, 0));
              })
        .Ctor({i32, i32, i32, i32, i32, i32},
              [](Call& c) -> Ret {
                  return Date(
                      FromParts(c.I32(0), c.I32(1), c.I32(2), c.I32(3), c.I32(4), c.I32(5), 0));
              })
        .Ctor({i32, i32, i32, i32, i32, i32, "System.DateTimeKind"},
              [](Call& c) -> Ret {
                  return Date(
                      FromParts(c.I32(0), c.I32(1), c.I32(2), c.I32(3), c.I32(4), c.I32(5), 0),
                      static_cast<DateKind>(c.I32(6) & 3));
              })
        .Ctor({i32, i32, i32, i32, i32, i32, i32},
              [](Call& c) -> Ret {
                  return Date(FromParts(c.I32(0), c.I32(1), c.I32(2), c.I32(3), c.I32(4), c.I32(5),
                                        c.I32(6)));
              })
        .Static("get_UtcNow", {}, dt,
                [](Call&) -> Ret { return Date(UtcNowTicks(), DateKind::Utc); })
        .Static("get_Now", {}, dt,
                [](Call&) -> Ret {
                    int64_t u = UtcNowTicks();
                    return Date(u + OffsetAt(u), DateKind::Local);
                })
        .Static("get_Today", {}, dt,
                [](Call&) -> Ret {
                    int64_t u = UtcNowTicks();
                    int64_t l = u + OffsetAt(u);
                    return Date(l - l % kTicksPerDay, DateKind::Local);
                })
        .StaticField("MinValue", dt, [] { return Date(0); })
        .StaticField("MaxValue", dt, [] { return Date(kMaxTicks); })
        .Method("ToString", {}, "System.String",
                [](Call& c) -> Ret {
                    return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()), "G");
                })
        .Method("ToString", {"System.String"}, "System.String",
                [](Call& c) -> Ret {
                    return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()),
                                      c.Str(0));
                })
        .Method("ToString", {"System.String", "System.IFormatProvider"}, "System.String",
                [](Call& c) -> Ret {
                    return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()),
                                      c.Str(0));
                })
        .Method("ToShortDateString", {}, "System.String",
                [](Call& c) -> Ret {
                    return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()), "d");
                })
        .Method("ToLongDateString", {}, "System.String",
                [](Call& c) -> Ret {
                    return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()), "D");
                })
        .Method("ToShortTimeString", {}, "System.String",
                [](Call& c) -> Ret {
                    return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()), "t");
                })
        .Method("ToLongTimeString", {}, "System.String", [](Call& c) -> Ret {
            return DateFormat(TicksOfDate(c.SelfOrNull()), KindOfDate(c.SelfOrNull()), "T");
        });
    DeclareDateParts(d);
    DeclareDateArithmetic(d);
    t->SetZero([zero = Date(0)] { return zero; });
    Publish(t);

    // TimeSpan's constants and comparison beyond what the core declares.
    if (auto span = HostTypes::Find("System.TimeSpan")) {
        TypeDecl s(span);
        for (auto [name, value] :
             {std::pair{"TicksPerMillisecond", kTicksPerMs},
              std::pair{"TicksPerSecond", kTicksPerSecond},
              std::pair{"TicksPerMinute", kTicksPerMinute},
              std::pair{"TicksPerHour", kTicksPerHour}, std::pair{"TicksPerDay", kTicksPerDay}}) {
            int64_t v = value;
            s.StaticField(name, "System.Int64", [v] { return runtime::Box(v); });
        }
        s.Static("Compare", {"System.TimeSpan", "System.TimeSpan"}, "System.Int32",
                 [](Call& c) -> Ret {
                     int64_t a = TimeSpanTicks(c.Arg(0)), b = TimeSpanTicks(c.Arg(1));
                     return a < b ? -1 : a > b ? 1 : 0;
                 })
            .Static("op_UnaryPlus", {"System.TimeSpan"}, "System.TimeSpan",
                    [](Call& c) -> Ret { return MakeTimeSpan(TimeSpanTicks(c.Arg(0))); });
    }
}

}  // namespace

void RegisterValues() {
    RegisterRandom();
    RegisterGuid();
    RegisterEnvironment();
    RegisterDateTime();
}

}  // namespace interp::corlib
