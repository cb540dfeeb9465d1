// System.String, System.Text.StringBuilder and System.Console.
#include <algorithm>
#include <cstdio>

#include "platform/interp/corlib/corlib_binding.h"
#include "platform/runtime/number_text.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// Text as UTF-16 only when it is not ASCII (where bytes and units agree).
struct Units {
    // The reference to s is kept, not a copy, so the string must outlive the Units and a temporary
    // must not be passed. Member order matters as well: ascii is initialised from s before the
    // body reads it. For ASCII text u16 stays empty and no conversion is paid for.
    explicit Units(const std::string& s) : text(s), ascii(IsAscii(s)) {
        if (!ascii) u16 = Utf8ToUtf16(s);
    }
    // Counts UTF-16 units, the measure that managed lengths and indexes use: "é" takes two bytes
    // in UTF-8 but counts as 1. The ASCII branch reads the referenced string live, while the other
    // branch answers from the copy converted at construction.
    size_t size() const { return ascii ? text.size() : u16.size(); }
    // There is no bounds check, so callers must keep i below size().
    char16_t operator[](size_t i) const {
        return ascii ? static_cast<char16_t>(static_cast<unsigned char>(text[i])) : u16[i];
    }
    // The text of units [start, start + count).
    std::string Sub(size_t start, size_t count) const {
        // In both branches start must not exceed size(), or substr throws the C++
        // std::out_of_range rather than a managed exception. A count that runs past the end is
        // clipped. Callers therefore check their arguments before they get here.
        if (ascii) return text.substr(start, count);
        return Utf16ToUtf8(std::u16string_view(u16).substr(start, count));
    }
    const std::string& text;
    bool ascii;
    std::u16string u16;
};

// The set must stay equal to the list in WhiteSeparators. Trim and IsNullOrWhiteSpace use this
// test while Split uses that list, so a character added to one alone would make them disagree
// about what white space is.
bool IsWhite(char16_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

char16_t UpperInvariant(char16_t c) {
    return UpperOf(c);
}

char16_t LowerInvariant(char16_t c) {
    return LowerOf(c);
}

// Needs no culture: the callers for both the plain and the Invariant case methods pass just the
// direction. ASCII input is mapped in place on a copy, and other input goes through UTF-16 and
// back.
std::string MapCase(const std::string& s, bool upper) {
    if (IsAscii(s)) {
        std::string out = s;
        for (char& ch : out) {
            // The ASCII cases lie 32 apart ('a' is 97, 'A' is 65). The range tests keep digits and
            // punctuation from being shifted.
            if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            if (!upper && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        }
        return out;
    }
    // Each unit maps to exactly one unit, so the UTF-16 length and all unit indexes survive the
    // mapping, which IndexOfString relies on when it searches mapped text. The UTF-8 byte count
    // may change. The halves of a surrogate pair are passed to the mapping one at a time.
    std::u16string u = Utf8ToUtf16(s);
    for (char16_t& ch : u) ch = upper ? UpperInvariant(ch) : LowerInvariant(ch);
    return Utf16ToUtf8(u);
}

// StringComparison: CurrentCulture 0, ...IgnoreCase odd, Ordinal 4, OrdinalIgnoreCase 5.
// The difference of the first units that differ, else of the lengths.
int32_t OrdinalDifference(const std::string& a, const std::string& b) {
    // The conversion is needed for the order, not just for the value. In UTF-16 a character above
    // U+FFFF starts with a surrogate (0xD800 to 0xDBFF) and so sorts before U+FFFD, whereas
    // comparing UTF-8 bytes would put it after.
    std::u16string x = Utf8ToUtf16(a), y = Utf8ToUtf16(b);
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        // Widening to int32_t before subtracting keeps the sign: "a" against "c" gives 97 - 99 =
        // -2.
        if (x[i] != y[i]) return static_cast<int32_t>(x[i]) - static_cast<int32_t>(y[i]);
    }
    // Reached when one text is a prefix of the other or both are equal: "ab" against "abcd" gives
    // 2 - 4 = -2, and equal texts give 0.
    return static_cast<int32_t>(x.size()) - static_cast<int32_t>(y.size());
}

// Takes two non-null texts and answers a negative, zero or positive number. Bit 0 of comparison
// means ignore case, and a value of 4 or more means ordinal; 0 and 2 therefore take the same
// culture path, as do 1 and 3.
int CompareWith(const std::string& a, const std::string& b, int comparison) {
    bool ignoreCase = comparison & 1;
    // Ordinal comparisons answer the difference of the units, as CompareOrdinal does.
    if (comparison >= 4)
        return ignoreCase ? OrdinalDifference(MapCase(a, true), MapCase(b, true))
                          : OrdinalDifference(a, b);
    if (ignoreCase) return CultureCompare(MapCase(a, false), MapCase(b, false));
    return CultureCompare(a, b);
}

// Reduces a difference of any size to -1, 0 or 1.
int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Compare with null ordered first; culture comparisons answer -1, 0 or 1.
int CompareNullable(const std::string* a, const std::string* b, int comparison) {
    // Settles the cases with a null before anything is dereferenced: two nulls are equal (0), a
    // null first text sorts before any text (-1), and a null second text after it (1). An empty
    // string is not null, so it sorts after null.
    if (!a || !b) return !a ? (!b ? 0 : -1) : 1;
    int order = CompareWith(*a, *b, comparison);
    // The ordinal result keeps its size, so Compare("a", "c", Ordinal) answers -2, while a culture
    // comparison is cut down to its sign.
    return comparison >= 4 ? order : Sign(order);
}

// The chars of a char[] argument (empty for null).
std::u16string CharsOf(const Object& arr) {
    std::u16string out;
    auto* a = dynamic_cast<const ManagedArray*>(arr.get());
    // Null and anything that is not a ManagedArray give an empty list instead of an exception.
    // Trim and Split build on this, since both take an empty list to mean white space.
    if (!a) return out;
    for (size_t i = 0; i < a->Length(); ++i) {
        // The zero here is what an element yields when unboxing writes nothing, because the result
        // of UnboxToSlot is discarded below. The slot is created afresh for each element so that
        // one value can't leak into the next.
        Slot s{SlotKind::Integer, 0, 0};
        // A char[] holds char boxes; any other element reads as '\0'.
        static_cast<void>(UnboxToSlot(ValueKind::Char, a->Get(i), s));
        out += static_cast<char16_t>(s.value);
    }
    return out;
}

// The reverse of CharsOf: each UTF-16 unit is boxed as a Char element, so a character above U+FFFF
// fills two elements and the array length equals the string's managed length.
Object CharArray(std::u16string_view chars) {
    auto a = std::make_shared<ManagedArray>("System.Char", chars.size());
    for (size_t i = 0; i < chars.size(); ++i)
        a->Set(i, BoxSlot(ValueKind::Char, Slot::Int(chars[i])));
    return a;
}

// Builds the string[] that Split returns, one boxed element per part in the same order. An empty
// list gives an array of length 0, not null.
Object StringArray(const std::vector<std::string>& parts) {
    auto a = std::make_shared<ManagedArray>("System.String", parts.size());
    for (size_t i = 0; i < parts.size(); ++i) a->Set(i, runtime::Box(parts[i]));
    return a;
}

// Index checks with the runtime's messages.
void CheckStart(size_t start, size_t length) {
    // A start equal to the length passes, which lets "abc".Substring(3) answer an empty string.
    // The parameter is unsigned, so the caller must reject a negative start before converting it;
    // otherwise it would be reported as too large.
    if (start > length) {
        ThrowArgOutOfRange("startIndex", "startIndex cannot be larger than length of string.");
    }
}
// Takes 64-bit arguments so that adding two 32-bit values can't overflow. Once it returns, start
// and count can be cast to size_t and passed to substr.
void CheckRange(int64_t start, int64_t count, size_t length) {
    if (start < 0) ThrowArgOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (count < 0) ThrowArgOutOfRange("length", "Length cannot be less than zero.");
    // The end may coincide with the length. For length 5, start 5 with count 0 passes, while start
    // 3 with count 3 ends at 6 and throws.
    if (start + count > static_cast<int64_t>(length)) {
        ThrowArgOutOfRange("length",
                           "Index and length must refer to a location within the string.");
    }
}

// Answers a UTF-16 index, or -1 when the character isn't found: 'a' in "éa" is at 1, although its
// byte offset is 2.
int32_t IndexOfChar(const std::string& s, char16_t c, int64_t start) {
    Units u(s);
    // A start equal to the length is accepted and simply finds nothing.
    if (start < 0 || start > static_cast<int64_t>(u.size())) {
        ThrowArgOutOfRange("startIndex",
                           "Index was out of range. Must be non-negative and less "
                           "than the size of the collection.");
    }
    for (size_t i = static_cast<size_t>(start); i < u.size(); ++i) {
        if (u[i] == c) return static_cast<int32_t>(i);
    }
    return -1;
}

// Searches by UTF-16 units and answers an index in the original string. With ignoreCase both texts
// are folded to upper case first; the folding keeps the number of units, so a position in the
// folded text is also right for s.
int32_t IndexOfString(const std::string& s, const std::string* value, int64_t start,
                      bool ignoreCase = false) {
    if (!value) ThrowArgNull("value");
    std::u16string hay = Utf8ToUtf16(ignoreCase ? MapCase(s, true) : s);
    std::u16string needle = Utf8ToUtf16(ignoreCase ? MapCase(*value, true) : *value);
    // The range is checked before the search because std::u16string::find would answer npos for a
    // start beyond the end, which would look like "not found" instead of raising the managed
    // exception.
    if (start < 0 || start > static_cast<int64_t>(hay.size())) {
        ThrowArgOutOfRange("startIndex",
                           "Index was out of range. Must be non-negative and less "
                           "than the size of the collection.");
    }
    // An empty needle matches right at start, so IndexOf("") answers 0, and a start equal to the
    // length answers that length.
    size_t at = hay.find(needle, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

int32_t LastIndexOfString(const std::string& s, const std::string* value) {
    if (!value) ThrowArgNull("value");
    std::u16string hay = Utf8ToUtf16(s);
    std::u16string needle = Utf8ToUtf16(*value);
    // An empty needle needs its own case because rfind would answer hay.size(). Here "abc" gives
    // 2, the index of its last unit, and an empty text gives 0 so that the subtraction can't wrap.
    if (needle.empty()) return hay.empty() ? 0 : static_cast<int32_t>(hay.size() - 1);
    size_t at = hay.rfind(needle);
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

// Moves two bounds, b and e, towards each other over UTF-16 units and cuts the text once at the
// end. The start and end flags let the same code serve Trim, TrimStart and TrimEnd.
std::string Trim(const std::string& s, const std::u16string& chars, bool start, bool end) {
    Units u(s);
    auto trims = [&](char16_t c) {
        // An empty set stands for white space. Trim() passes one outright, and a null or empty
        // char[] turns into one in CharsOf, so all three behave alike.
        return chars.empty() ? IsWhite(c) : chars.find(c) != std::u16string::npos;
    };
    // The kept text is [b, e). For "  a " b moves from 0 to 2 and e from 4 to 3, leaving "a". When
    // everything is trimmed the first loop stops at b == e, the second has nothing to do, and the
    // result is empty.
    size_t b = 0, e = u.size();
    if (start) {
        while (b < e && trims(u[b])) ++b;
    }
    if (end) {
        while (e > b && trims(u[e - 1])) --e;
    }
    return u.Sub(b, e - b);
}

// Replaces from left to right without overlap, and since the search runs over s, text that was
// just inserted isn't searched again. Replacing "aa" with "b" in "aaa" gives "ba".
std::string ReplaceAll(const std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern must be refused before the loop: it would match at pos every time and
    // advance by zero, so the loop would not end.
    if (from.empty())
        runtime::Throw("System.ArgumentException",
                       "String cannot be of zero length.\nParameter name: oldValue");
    std::string out;
    size_t pos = 0;
    // On each match pos jumps past the old text, so [pos, at) is the stretch still to be copied.
    // The append after the loop copies what follows the last match, or the whole string if there
    // was none.
    for (size_t at; (at = s.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        out.append(s, pos, at - pos);
        out += to;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// Lists the same characters that IsWhite accepts, each as UTF-8 text because Split compares bytes.
// A change to one of the two must be made in the other.
std::vector<std::string> WhiteSeparators() {
    std::vector<std::string> seps;
    for (char16_t c : std::u16string(u"\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003"
                                     u"\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029"
                                     u"\u202f\u205f\u3000"))
        seps.push_back(CharText(c));
    return seps;
}

// Split by separators (the first that matches at a position wins); at most count parts, the
// last holding the rest; options & 1 drops empty parts.
Object Split(const std::string& s, std::vector<std::string> seps, int64_t count, int options) {
    // A negative count is an error even for an empty string, while a count of 0 answers an empty
    // array further down.
    if (count < 0) ThrowArgOutOfRange("count", "Count cannot be less than zero.");
    // Empty separators have to go, since one would match at every position with size 0 and the
    // scan would stop advancing. They are removed before the test for an empty list, so a list
    // holding nothing but empty strings also falls back to white space.
    seps.erase(std::remove(seps.begin(), seps.end(), std::string()), seps.end());
    if (seps.empty()) seps = WhiteSeparators();
    bool removeEmpty = options & 1;
    std::vector<std::string> parts;
    if (count == 0) return StringArray(parts);
    // Both are byte offsets: pos is where a separator is looked for, and partStart is where the
    // current part began. Stepping through bytes works because a valid UTF-8 separator can't match
    // in the middle of another character.
    size_t pos = 0, partStart = 0;
    while (pos < s.size()) {
        // Stops while there is still room for one part, which then takes the rest unsplit. "a,b,c"
        // with count 2 stores "a", stops here because 1 + 1 >= 2, and returns "a" and "b,c". With
        // count 1 no split happens at all.
        if (static_cast<int64_t>(parts.size()) + 1 >= count) break;
        const std::string* hit = nullptr;
        // List order decides when several separators fit: with "-" before "--", the text "a--b"
        // splits twice and gives an empty middle part, while the opposite order splits it once.
        for (const auto& sep : seps) {
            if (s.compare(pos, sep.size(), sep) == 0) {
                hit = &sep;
                break;
            }
        }
        if (!hit) {
            ++pos;
            continue;
        }
        // The part may be empty when two separators touch or when the text begins with one. "a,,b"
        // gives "a", "" and "b", or just "a" and "b" when empty parts are dropped. Dropped parts
        // don't count towards the limit.
        std::string part = s.substr(partStart, pos - partStart);
        if (!removeEmpty || !part.empty()) parts.push_back(std::move(part));
        pos += hit->size();
        partStart = pos;
    }
    // There is one more part than there were splits, so this runs even when nothing matched. An
    // empty s gives one empty part, or none if empty parts are dropped; a trailing separator
    // leaves an empty last part in the same way.
    std::string last = s.substr(partStart);
    if (!removeEmpty || !last.empty()) parts.push_back(std::move(last));
    return StringArray(parts);
}

// A null or empty char[] gives an empty list, which Split then reads as a request for the white
// space set.
std::vector<std::string> CharSeparators(const Object& arr) {
    std::vector<std::string> seps;
    for (char16_t c : CharsOf(arr)) seps.push_back(CharText(c));
    return seps;
}

std::vector<std::string> StringSeparators(const Object& arr) {
    std::vector<std::string> seps;
    for (const auto& o : ObjectsOf(arr)) {
        // Elements without a string value are passed over. Empty strings are kept here because
        // Split removes them itself.
        if (const std::string* s = runtime::StringValue(o)) seps.push_back(*s);
    }
    return seps;
}

// The width is the wanted total in UTF-16 units, not the number of characters to add. Padding "7"
// to 3 with '0' on the left gives "007".
std::string Pad(const std::string& s, int32_t width, char16_t c, bool left) {
    if (width < 0) ThrowArgOutOfRange("totalWidth", "Non-negative number required.");
    size_t len = Utf16Length(s);
    // Text that is already wide enough comes back whole; padding does not shorten it.
    if (static_cast<size_t>(width) <= len) return s;
    std::string fill;
    // The fill character is converted once and appended as text, since outside ASCII it takes more
    // than one byte.
    std::string ch = CharText(c);
    for (size_t i = len; i < static_cast<size_t>(width); ++i) fill += ch;
    return left ? fill + s : s + fill;
}

// Shared by Concat, which passes an empty separator, and Join. The separator goes before each item
// except the first, so no items give an empty text and a single item appears without a separator.
std::string JoinTexts(const std::string& sep, const std::vector<Object>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += ObjectText(items[i]);
    }
    return out;
}

std::string Repeat(char16_t c, int32_t count) {
    if (count < 0) ThrowArgOutOfRange("count", "Non-negative number required.");
    std::string ch = CharText(c);
    std::string out;
    // The reservation counts bytes, not characters: five times a character of two bytes needs 10.
    // The sign check above must come first, as a negative count would turn into a huge size_t.
    out.reserve(ch.size() * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out += ch;
    return out;
}

// Works on a copy and throws before building it, so a caller such as Inserted can assign the
// result to the text it passed in and keep that text unchanged on failure.
std::string Insert(const std::string& s, int64_t index, const std::string* value) {
    if (!value) ThrowArgNull("value");
    Units u(s);
    // An index equal to the length is valid and appends.
    if (index < 0 || index > static_cast<int64_t>(u.size())) {
        ThrowArgOutOfRange("startIndex",
                           "The startIndex argument must be greater than or equal "
                           "to zero and less than or equal to the string length.");
    }
    // std::string::insert wants a byte offset, but the index counts UTF-16 units. In "éa" index 1
    // is byte offset 2, and using 1 directly would cut the "é" apart. For ASCII the two are equal
    // and the lookup is skipped.
    size_t at = u.ascii ? static_cast<size_t>(index) : Utf8Offset(s, static_cast<size_t>(index));
    std::string out = s;
    out.insert(at, *value);
    return out;
}

// Used by both String.Remove overloads and by the builder's Remove. The 64-bit parameters keep
// start + count from overflowing.
std::string RemoveRange(const std::string& s, int64_t start, int64_t count) {
    Units u(s);
    if (start < 0) ThrowArgOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (count < 0) ThrowArgOutOfRange("count", "Count cannot be less than zero.");
    if (start + count > static_cast<int64_t>(u.size())) {
        ThrowArgOutOfRange("count", "Index and count must refer to a location within the string.");
    }
    // Joins what lies before the range to what lies after it. Removing 3 units at 1 from "hello"
    // joins "h" and "o". A range reaching the end leaves an empty second half, which is valid
    // because start + count then equals size().
    return u.Sub(0, static_cast<size_t>(start)) +
           u.Sub(static_cast<size_t>(start + count), u.size() - static_cast<size_t>(start + count));
}

// --- StringBuilder -------------------------------------------------------------------------------

class StringBuilderObject final : public runtime::IObject {
public:
    std::string ToString() const override { return text; }
    std::string TypeName() const override { return "System.Text.StringBuilder"; }
    // Held as UTF-8, while the managed indexes and lengths count UTF-16 units, so methods that
    // take a position must convert through Units, Insert or RemoveRange.
    mutable std::string text;
};

StringBuilderObject& Builder(Call& c) {
    // The receiver lives in its operand slot for the whole call.
    return const_cast<StringBuilderObject&>(dynamic_cast<const StringBuilderObject&>(*c.Self()));
}

// Appends text and returns the builder (for chained calls).
Ret Appended(Call& c, const std::string& text) {
    // The receiver is held in a local for the whole append and then handed back, so a chained call
    // works on the same builder and not on a copy.
    Object self = c.Self();
    auto& b = const_cast<StringBuilderObject&>(dynamic_cast<const StringBuilderObject&>(*self));
    b.text += text;
    return self;
}

// Inserts text at the index in argument 0 and returns the builder.
Ret Inserted(Call& c, const std::string& text) {
    Object self = c.Self();
    auto& b = Builder(c);
    // Insert builds the complete new text before the assignment, so an index out of range throws
    // with the builder unchanged. The address of text is not null, so Insert's null check doesn't
    // fire here.
    b.text = Insert(b.text, c.I32(0), &text);
    return self;
}

// The numeric types Append and Insert print by their declared kind.
constexpr const char* kNumberTypes[] = {
    "System.Int32", "System.UInt32", "System.Int64",  "System.UInt64", "System.SByte",
    "System.Byte",  "System.Int16",  "System.UInt16", "System.Single", "System.Double"};

// --- Console -------------------------------------------------------------------------------------

// An argument's text: primitives by their declared kind, objects as they print.
std::string ArgText(Call& c, int i) {
    // The slot alone doesn't tell a char from an int, as both are kept as integers; the declared
    // parameter type does. That is why one handler can serve many overloads. The index i counts
    // the managed parameters from 0, without the receiver.
    ValueKind k = ValueKindOf(c.Method().Parameters()[static_cast<size_t>(i)].typeName);
    if (k == ValueKind::Object) return ObjectText(c.Arg(i));
    // Formatting follows the culture current at the time of the call, so it is read here on each
    // call and not stored when the type is registered.
    return KindText(k, c.Val(i).slot, runtime::CultureInfo::CurrentCulture());
}

// Write and WriteLine both end up here with their text complete, line ending included, so each
// managed call makes one ConsoleWrite.
void Write(const std::string& text) {
    ConsoleWrite(text);
}

}  // namespace

std::vector<runtime::Object> ObjectsOf(const runtime::Object& arr) {
    std::vector<runtime::Object> out;
    // Null or an object that is not a ManagedArray gives an empty list. Callers that must tell
    // null from an empty array, such as Concat and Join, have to test the argument first.
    if (auto* a = dynamic_cast<const ManagedArray*>(arr.get())) {
        for (size_t i = 0; i < a->Length(); ++i) out.push_back(a->Get(i));
    }
    return out;
}

// Composite formatting: {index[,alignment][:format]} with {{ and }} escapes.
std::string CompositeFormat(const std::string* format, const std::vector<Object>& args) {
    if (!format) ThrowArgNull("format");
    // The scan goes byte by byte. This suits UTF-8 because braces, digits, commas and colons are
    // ASCII and can't occur inside a longer character, so other text is copied through as it
    // stands.
    const std::string& f = *format;
    auto bad = [] {
        runtime::Throw("System.FormatException", "Input string was not in a correct format.");
    };
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        char ch = f[i];
        if (ch == '}') {
            // Outside an item a closing brace is valid only in a pair. "{{0}}" therefore prints
            // "{0}" without reading an argument, whereas a single '}' is a format error.
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            bad();
        }
        if (ch != '{') {
            out += ch;
            continue;
        }
        // The test for a doubled brace comes before any parsing of an item, so "{{" is read as a
        // literal brace and not as an item with a missing index.
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // From here p runs ahead through the item while i stays on its opening brace. For
        // "{0,-5}|" with the argument "abc", the index is 0, the width 5 and leftAlign true, and
        // the output is "abc  |".
        size_t p = i + 1;
        auto skipWhite = [&] {
            while (p < f.size() && f[p] == ' ') ++p;
        };
        size_t index = 0;
        size_t digits = 0;
        while (p < f.size() && f[p] >= '0' && f[p] <= '9') {
            index = index * 10 + static_cast<size_t>(f[p++] - '0');
            // Caps the index at seven digits, so the value can't overflow however long the run of
            // digits is; the eighth digit throws. Leading zeros count towards the limit.
            if (++digits > 7) bad();
        }
        // At least one digit must follow the brace directly: "{}" and "{ 0}" are both errors,
        // while spaces after the index, as in "{0 }", are skipped.
        if (!digits) bad();
        skipWhite();
        int64_t width = 0;
        bool leftAlign = false;
        if (p < f.size() && f[p] == ',') {
            ++p;
            skipWhite();
            // The minus sign selects the side and is not part of the number, so width stays
            // non-negative and can be cast to size_t below.
            if (p < f.size() && f[p] == '-') {
                leftAlign = true;
                ++p;
            }
            size_t wd = 0;
            while (p < f.size() && f[p] >= '0' && f[p] <= '9') {
                width = width * 10 + (f[p++] - '0');
                // The same seven-digit cap as for the index, which also bounds the padding that
                // one item can ask for to 9,999,999 spaces.
                if (++wd > 7) bad();
            }
            if (!wd) bad();
            skipWhite();
        }
        std::string spec;
        if (p < f.size() && f[p] == ':') {
            ++p;
            // Everything up to the closing brace belongs to the format, spaces included. An
            // opening brace inside it is an error, so items can't be nested.
            while (p < f.size() && f[p] != '}') {
                if (f[p] == '{') bad();
                spec += f[p++];
            }
        }
        // Catches both an item cut off by the end of the string and stray characters before the
        // brace, such as "{0x}".
        if (p >= f.size() || f[p] != '}') bad();
        // The index is checked once the item has parsed, so a malformed item reports the general
        // format error even if its index is also too large.
        if (index >= args.size()) {
            runtime::Throw("System.FormatException",
                           "Index (zero based) must be greater than or equal to zero and less "
                           "than the size of the argument list.");
        }
        // An item with no format, or with a colon and nothing after it, prints like plain
        // concatenation; otherwise the format text is passed on with the object.
        std::string text = spec.empty() ? ObjectText(args[index]) : FormatObject(args[index], spec);
        size_t len = Utf16Length(text);
        // Width is a minimum measured in UTF-16 units, so longer text is not cut. An item without
        // alignment has width 0 and skips this.
        if (static_cast<size_t>(width) > len) {
            std::string fill(static_cast<size_t>(width) - len, ' ');
            text = leftAlign ? text + fill : fill + text;
        }
        out += text;
        // Leaves i on the closing brace; the loop's ++i then moves past it.
        i = p;
    }
    return out;
}

namespace {

// String's constructors, Empty, Length, the indexer and Substring.
void DeclareStringAccess(TypeDecl& d) {
    // The reference leads into the receiver, so it must not be kept beyond the call. The handlers
    // below capture this helper by value because they live on after this function returns.
    auto me = [](Call& c) -> const std::string& { return c.SelfStr(); };
    d.StaticField("Empty", "System.String", [] { return runtime::Box(std::string()); })
        .Ctor({"System.Char", "System.Int32"},
              [](Call& c) -> Ret { return Repeat(c.Char(0), c.I32(1)); })
        .Ctor({"System.Char[]"}, [](Call& c) -> Ret { return Utf16ToUtf8(CharsOf(c.Arg(0))); })
        .Ctor({"System.Char[]", "System.Int32", "System.Int32"},
              [](Call& c) -> Ret {
                  // The array is copied out before the check because the range is measured against
                  // its length. A null array counts as length 0, so a range of 0 and 0 passes and
                  // anything larger throws.
                  std::u16string chars = CharsOf(c.Arg(0));
                  CheckRange(c.I32(1), c.I32(2), chars.size());
                  return Utf16ToUtf8(std::u16string_view(chars).substr(
                      static_cast<size_t>(c.I32(1)), static_cast<size_t>(c.I32(2))));
              })
        .Method("get_Length", {}, "System.Int32",
                [me](Call& c) -> Ret { return static_cast<int32_t>(Utf16Length(me(c))); })
        .Method("get_Chars", {"System.Int32"}, "System.Char",
                [me](Call& c) -> Ret {
                    const std::string& s = me(c);
                    int32_t i = c.I32(0);
                    // A fast path that reads one byte, since in ASCII the byte offset is the unit
                    // index. Other text is converted in full on each call, so a loop over a long
                    // string with one non-ASCII character does that work again at every index.
                    if (IsAscii(s)) {
                        if (i < 0 || static_cast<size_t>(i) >= s.size())
                            runtime::Throw("System.IndexOutOfRangeException",
                                           "Index was outside the bounds of the array.");
                        return static_cast<char16_t>(
                            static_cast<unsigned char>(s[static_cast<size_t>(i)]));
                    }
                    std::u16string u = Utf8ToUtf16(s);
                    // Unlike Substring, the index must be strictly below the length, and the
                    // exception is IndexOutOfRangeException rather than an argument exception.
                    if (i < 0 || static_cast<size_t>(i) >= u.size())
                        runtime::Throw("System.IndexOutOfRangeException",
                                       "Index was outside the bounds of the array.");
                    return u[static_cast<size_t>(i)];
                })
        .Method("Substring", {"System.Int32"}, "System.String",
                [me](Call& c) -> Ret {
                    Units u(me(c));
                    int32_t start = c.I32(0);
                    // This has to come before the cast on the next call, which would turn -1 into
                    // a very large number and give the wrong message.
                    if (start < 0)
                        ThrowArgOutOfRange("startIndex", "StartIndex cannot be less than zero.");
                    CheckStart(static_cast<size_t>(start), u.size());
                    return u.Sub(static_cast<size_t>(start), u.size() - static_cast<size_t>(start));
                })
        .Method("Substring", {"System.Int32", "System.Int32"}, "System.String",
                [me](Call& c) -> Ret {
                    Units u(me(c));
                    // After this check both casts below are valid, and a count of 0 gives an empty
                    // string at any start up to and including the length.
                    CheckRange(c.I32(0), c.I32(1), u.size());
                    return u.Sub(static_cast<size_t>(c.I32(0)), static_cast<size_t>(c.I32(1)));
                });
}

// IndexOf, LastIndexOf, Contains, StartsWith and EndsWith.
void DeclareStringSearch(TypeDecl& d) {
    auto me = [](Call& c) -> const std::string& { return c.SelfStr(); };
    d.Method("IndexOf", {"System.Char"}, "System.Int32",
             [me](Call& c) -> Ret { return IndexOfChar(me(c), c.Char(0), 0); })
        .Method("IndexOf", {"System.Char", "System.Int32"}, "System.Int32",
                [me](Call& c) -> Ret { return IndexOfChar(me(c), c.Char(0), c.I32(1)); })
        .Method("IndexOf", {"System.String"}, "System.Int32",
                [me](Call& c) -> Ret { return IndexOfString(me(c), c.StrOrNull(0), 0); })
        .Method("IndexOf", {"System.String", "System.Int32"}, "System.Int32",
                [me](Call& c) -> Ret { return IndexOfString(me(c), c.StrOrNull(0), c.I32(1)); })
        .Method(
            "IndexOf", {"System.String", "System.StringComparison"}, "System.Int32",
            [me](Call& c) -> Ret { return IndexOfString(me(c), c.StrOrNull(0), 0, c.I32(1) & 1); })
        .Method("IndexOfAny", {"System.Char[]"}, "System.Int32",
                [me](Call& c) -> Ret {
                    // The result is the first position in the string that holds any of the
                    // characters; their order in the array has no influence.
                    Units u(me(c));
                    std::u16string any = CharsOf(c.Arg(0));
                    for (size_t i = 0; i < u.size(); ++i) {
                        if (any.find(u[i]) != std::u16string::npos) return static_cast<int32_t>(i);
                    }
                    return -1;
                })
        .Method("LastIndexOf", {"System.Char"}, "System.Int32",
                [me](Call& c) -> Ret {
                    Units u(me(c));
                    // Testing i and then lowering it lets an unsigned counter run down to 0: for
                    // size 3 the body sees 2, 1 and 0. With size 0 the body is skipped and the
                    // answer is -1.
                    for (size_t i = u.size(); i-- > 0;) {
                        if (u[i] == c.Char(0)) return static_cast<int32_t>(i);
                    }
                    return -1;
                })
        .Method("LastIndexOf", {"System.Char", "System.Int32"}, "System.Int32",
                [me](Call& c) -> Ret {
                    Units u(me(c));
                    int32_t start = c.I32(1);
                    // On an empty string no start can lie inside the text, so 0 and -1 (length -
                    // 1) are let through as "not found" before the range check rejects everything
                    // else.
                    if (u.size() == 0 && (start == -1 || start == 0)) return -1;
                    if (start < 0 || static_cast<size_t>(start) >= u.size())
                        ThrowArgOutOfRange("startIndex",
                                           "Index was out of range. Must be non-negative and less "
                                           "than the size of the collection.");
                    // The search begins at start itself and runs backwards to 0: start 2 visits 2,
                    // 1 and 0. That is why start must be below the length here, while the forward
                    // searches also accept the length.
                    for (size_t i = static_cast<size_t>(start) + 1; i-- > 0;) {
                        if (u[i] == c.Char(0)) return static_cast<int32_t>(i);
                    }
                    return -1;
                })
        .Method("IndexOf", {"System.Char", "System.Int32", "System.Int32"}, "System.Int32",
                [me](Call& c) -> Ret {
                    Units u(me(c));
                    // Held as 64-bit values so that start + count stays exact even when both are
                    // near the int32 maximum.
                    int64_t start = c.I32(1), count = c.I32(2);
                    if (start < 0 || start > static_cast<int64_t>(u.size()))
                        ThrowArgOutOfRange("startIndex",
                                           "Index was out of range. Must be non-negative and less "
                                           "than the size of the collection.");
                    // Count is bounded by what is left after start, so for length 5 and start 3
                    // the largest valid count is 2. This check also keeps the unchecked Units
                    // index below in range.
                    if (count < 0 || start + count > static_cast<int64_t>(u.size()))
                        ThrowArgOutOfRange("count",
                                           "Count must be positive and count must refer "
                                           "to a location within the string/array/"
                                           "collection.");
                    for (int64_t i = start; i < start + count; ++i) {
                        if (u[static_cast<size_t>(i)] == c.Char(0)) return static_cast<int32_t>(i);
                    }
                    return -1;
                })
        .Method("LastIndexOf", {"System.String"}, "System.Int32",
                [me](Call& c) -> Ret { return LastIndexOfString(me(c), c.StrOrNull(0)); })
        .Method("Contains", {"System.String"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* v = c.StrOrNull(0);
                    if (!v) ThrowArgNull("value");
                    // Searching the UTF-8 bytes is enough for a yes or no answer, as no unit index
                    // has to be worked out. An empty value is found in any string.
                    return me(c).find(*v) != std::string::npos;
                })
        .Method(
            "Contains", {"System.Char"}, "System.Boolean",
            [me](Call& c) -> Ret { return me(c).find(CharText(c.Char(0))) != std::string::npos; })
        .Method("StartsWith", {"System.String"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* v = c.StrOrNull(0);
                    if (!v) ThrowArgNull("value");
                    // compare clips the range when the string is shorter than the value, so the
                    // result is then non-zero and no separate length test is needed. An empty
                    // value matches.
                    return me(c).compare(0, v->size(), *v) == 0;
                })
        .Method("StartsWith", {"System.String", "System.StringComparison"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* v = c.StrOrNull(0);
                    if (!v) ThrowArgNull("value");
                    const std::string& s = me(c);
                    if (c.I32(1) & 1)
                        return MapCase(s, true).compare(0, v->size(), MapCase(*v, true)) == 0;
                    return s.compare(0, v->size(), *v) == 0;
                })
        .Method("EndsWith", {"System.String"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* v = c.StrOrNull(0);
                    if (!v) ThrowArgNull("value");
                    const std::string& s = me(c);
                    // The length test must come first: the sizes are unsigned, and subtracting a
                    // longer value would wrap to a huge offset and make compare throw
                    // std::out_of_range.
                    return s.size() >= v->size() &&
                           s.compare(s.size() - v->size(), v->size(), *v) == 0;
                })
        .Method("EndsWith", {"System.String", "System.StringComparison"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* v = c.StrOrNull(0);
                    if (!v) ThrowArgNull("value");
                    std::string s = me(c), x = *v;
                    // Both copies are folded before their sizes are used, because a folded
                    // character may take a different number of UTF-8 bytes. Only bit 0 is read, so
                    // the culture and ordinal values act alike here.
                    if (c.I32(1) & 1) {
                        s = MapCase(s, true);
                        x = MapCase(x, true);
                    }
                    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
                });
}

// Split and Replace.
void DeclareStringSplits(TypeDecl& d) {
    auto me = [](Call& c) -> const std::string& { return c.SelfStr(); };
    // INT32_MAX stands for "no limit" in the overloads without a count, and options 0 keeps empty
    // parts. A null or empty char[] splits at white space.
    d.Method("Split", {"System.Char[]"}, "System.String[]",
             [me](Call& c) -> Ret { return Split(me(c), CharSeparators(c.Arg(0)), INT32_MAX, 0); })
        .Method(
            "Split", {"System.Char[]", "System.Int32"}, "System.String[]",
            [me](Call& c) -> Ret { return Split(me(c), CharSeparators(c.Arg(0)), c.I32(1), 0); })
        .Method("Split", {"System.Char[]", "System.StringSplitOptions"}, "System.String[]",
                [me](Call& c) -> Ret {
                    return Split(me(c), CharSeparators(c.Arg(0)), INT32_MAX, c.I32(1));
                })
        .Method("Split", {"System.Char[]", "System.Int32", "System.StringSplitOptions"},
                "System.String[]",
                [me](Call& c) -> Ret {
                    return Split(me(c), CharSeparators(c.Arg(0)), c.I32(1), c.I32(2));
                })
        .Method("Split", {"System.Char", "System.StringSplitOptions"}, "System.String[]",
                [me](Call& c) -> Ret {
                    // The single separator is wrapped in a list of one, so the char[] fallback to
                    // white space doesn't come into play.
                    return Split(me(c), {CharText(c.Char(0))}, INT32_MAX, c.I32(1));
                })
        .Method("Split", {"System.String[]", "System.StringSplitOptions"}, "System.String[]",
                [me](Call& c) -> Ret {
                    return Split(me(c), StringSeparators(c.Arg(0)), INT32_MAX, c.I32(1));
                })
        .Method("Split", {"System.String[]", "System.Int32", "System.StringSplitOptions"},
                "System.String[]",
                [me](Call& c) -> Ret {
                    return Split(me(c), StringSeparators(c.Arg(0)), c.I32(1), c.I32(2));
                })
        .Method("Replace", {"System.Char", "System.Char"}, "System.String",
                [me](Call& c) -> Ret {
                    // Both characters are turned into text, so replacing an ASCII character with
                    // one that needs several bytes works although the string changes its byte
                    // length.
                    return ReplaceAll(me(c), CharText(c.Char(0)), CharText(c.Char(1)));
                })
        .Method("Replace", {"System.String", "System.String"}, "System.String",
                [me](Call& c) -> Ret {
                    const std::string* from = c.StrOrNull(0);
                    // Null is told apart from the empty string here: null raises the argument-null
                    // error, and an empty pattern is refused inside ReplaceAll with its own
                    // message.
                    if (!from) ThrowArgNull("oldValue");
                    return ReplaceAll(me(c), *from, c.Str(1));
                });
}

// Trimming, case, padding, Insert, Remove and ToCharArray.
void DeclareStringEdits(TypeDecl& d) {
    auto me = [](Call& c) -> const std::string& { return c.SelfStr(); };
    // The empty list passed here and by the other overloads without arguments means white space to
    // Trim, not "nothing to trim".
    d.Method("Trim", {}, "System.String",
             [me](Call& c) -> Ret { return Trim(me(c), {}, true, true); })
        .Method("Trim", {"System.Char[]"}, "System.String",
                [me](Call& c) -> Ret { return Trim(me(c), CharsOf(c.Arg(0)), true, true); })
        .Method(
            "Trim", {"System.Char"}, "System.String",
            [me](Call& c) -> Ret { return Trim(me(c), std::u16string(1, c.Char(0)), true, true); })
        .Method("TrimStart", {}, "System.String",
                [me](Call& c) -> Ret { return Trim(me(c), {}, true, false); })
        .Method("TrimStart", {"System.Char[]"}, "System.String",
                [me](Call& c) -> Ret { return Trim(me(c), CharsOf(c.Arg(0)), true, false); })
        .Method("TrimEnd", {}, "System.String",
                [me](Call& c) -> Ret { return Trim(me(c), {}, false, true); })
        .Method("TrimEnd", {"System.Char[]"}, "System.String",
                [me](Call& c) -> Ret { return Trim(me(c), CharsOf(c.Arg(0)), false, true); })
        .Method("ToUpper", {}, "System.String",
                [me](Call& c) -> Ret { return MapCase(me(c), true); })
        .Method("ToLower", {}, "System.String",
                [me](Call& c) -> Ret { return MapCase(me(c), false); })
        .Method("ToUpperInvariant", {}, "System.String",
                [me](Call& c) -> Ret { return MapCase(me(c), true); })
        .Method("ToLowerInvariant", {}, "System.String",
                [me](Call& c) -> Ret { return MapCase(me(c), false); })
        .Method("PadLeft", {"System.Int32"}, "System.String",
                [me](Call& c) -> Ret { return Pad(me(c), c.I32(0), u' ', true); })
        .Method("PadLeft", {"System.Int32", "System.Char"}, "System.String",
                [me](Call& c) -> Ret { return Pad(me(c), c.I32(0), c.Char(1), true); })
        .Method("PadRight", {"System.Int32"}, "System.String",
                [me](Call& c) -> Ret { return Pad(me(c), c.I32(0), u' ', false); })
        .Method("PadRight", {"System.Int32", "System.Char"}, "System.String",
                [me](Call& c) -> Ret { return Pad(me(c), c.I32(0), c.Char(1), false); })
        .Method("Insert", {"System.Int32", "System.String"}, "System.String",
                [me](Call& c) -> Ret { return Insert(me(c), c.I32(0), c.StrOrNull(1)); })
        .Method("Remove", {"System.Int32"}, "System.String",
                [me](Call& c) -> Ret {
                    const std::string& s = me(c);
                    size_t len = Utf16Length(s);
                    // The start must be strictly below the length, so on an empty string each
                    // value throws. This is stricter than RemoveRange, which accepts a start at
                    // the end, and so the check has to be made before that call.
                    if (c.I32(0) < 0 || static_cast<size_t>(c.I32(0)) >= len)
                        ThrowArgOutOfRange("startIndex",
                                           "startIndex must be less than length of string.");
                    // The count is whatever remains after start: Remove(2) on "hello" removes 5 -
                    // 2 = 3 units and leaves "he".
                    return RemoveRange(s, c.I32(0), static_cast<int64_t>(len) - c.I32(0));
                })
        .Method("Remove", {"System.Int32", "System.Int32"}, "System.String",
                [me](Call& c) -> Ret { return RemoveRange(me(c), c.I32(0), c.I32(1)); })
        .Method("ToCharArray", {}, "System.Char[]",
                [me](Call& c) -> Ret { return CharArray(Utf8ToUtf16(me(c))); });
}

// Equality, hashing and comparison.
void DeclareStringComparison(TypeDecl& d) {
    auto me = [](Call& c) -> const std::string& { return c.SelfStr(); };
    // ToString and Clone hand back the receiver itself, so reference identity is kept and no new
    // string is built.
    d.Method("ToString", {}, "System.String", [](Call& c) -> Ret { return c.Self(); })
        .Method("Clone", {}, "System.Object", [](Call& c) -> Ret { return c.Self(); })
        .Method("GetHashCode", {}, "System.Int32",
                [](Call& c) -> Ret { return ObjectHashCode(c.Self()); })
        .Method("Equals", {"System.Object"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* o = runtime::StringValue(c.Arg(0));
                    // An argument without a string value compares unequal instead of throwing. The
                    // comparison is byte for byte, with no regard to case or culture.
                    return o && *o == me(c);
                })
        .Method("Equals", {"System.String"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* o = c.StrOrNull(0);
                    return o && *o == me(c);
                })
        .Method("Equals", {"System.String", "System.StringComparison"}, "System.Boolean",
                [me](Call& c) -> Ret {
                    const std::string* o = c.StrOrNull(0);
                    // Setting bit 2 sends each value down the ordinal path of CompareWith while
                    // keeping bit 0 for ignoring case: 0 becomes 4, and 1 becomes 5. A null
                    // argument answers false before that.
                    return o && CompareWith(me(c), *o, c.I32(1) | 4) == 0;
                })
        .Method("CompareTo", {"System.Object"}, "System.Int32",
                [me](Call& c) -> Ret {
                    Object o = c.Arg(0);
                    // Null is let through, as it is a valid operand that sorts first; only a
                    // non-null object that isn't a string throws.
                    if (o && !runtime::StringValue(o))
                        runtime::Throw("System.ArgumentException",
                                       "Object must be of type String.");
                    return CompareNullable(&me(c), runtime::StringValue(o), 0);
                })
        .Method("CompareTo", {"System.String"}, "System.Int32",
                [me](Call& c) -> Ret { return CompareNullable(&me(c), c.StrOrNull(0), 0); })
        .Static("op_Equality", {"System.String", "System.String"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string *a = c.StrOrNull(0), *b = c.StrOrNull(1);
                    // If either side is null the pointers are compared instead, which is true only
                    // when both are null. An empty string and null are thus unequal.
                    return a && b ? *a == *b : a == b;
                })
        .Static("op_Inequality", {"System.String", "System.String"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string *a = c.StrOrNull(0), *b = c.StrOrNull(1);
                    return !(a && b ? *a == *b : a == b);
                })
        .Static("Equals", {"System.String", "System.String"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string *a = c.StrOrNull(0), *b = c.StrOrNull(1);
                    return a && b ? *a == *b : a == b;
                })
        .Static("Equals", {"System.String", "System.String", "System.StringComparison"},
                "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string *a = c.StrOrNull(0), *b = c.StrOrNull(1);
                    // Uses the same folding to ordinal as the instance overload, and the same null
                    // rule as op_Equality.
                    return a && b ? CompareWith(*a, *b, c.I32(2) | 4) == 0 : a == b;
                })
        .Static("Intern", {"System.String"}, "System.String",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    if (!s) ThrowArgNull("str");
                    // Interning goes through the domain of the call, the same one that IsInterned
                    // asks, so the two must keep using the same source.
                    return c.Domain().Intern(*s);
                })
        .Static("IsInterned", {"System.String"}, "System.String",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    if (!s) ThrowArgNull("str");
                    return c.Domain().IsInterned(*s);
                })
        .Static("IsNullOrEmpty", {"System.String"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    return !s || s->empty();
                })
        .Static("IsNullOrWhiteSpace", {"System.String"}, "System.Boolean",
                [](Call& c) -> Ret {
                    const std::string* s = c.StrOrNull(0);
                    if (!s) return true;
                    // An empty string leaves the loop without a single test and so counts as white
                    // space.
                    for (char16_t ch : Utf8ToUtf16(*s)) {
                        if (!IsWhite(ch)) return false;
                    }
                    return true;
                })
        .Static("CompareOrdinal", {"System.String", "System.String"}, "System.Int32",
                [](Call& c) -> Ret {
                    const std::string *a = c.StrOrNull(0), *b = c.StrOrNull(1);
                    // The same null order as CompareNullable. What follows answers the plain
                    // difference of units or lengths, so callers may see numbers other than -1, 0
                    // and 1.
                    if (!a || !b) return !a ? (!b ? 0 : -1) : 1;
                    return OrdinalDifference(*a, *b);
                })
        .Static("Compare", {"System.String", "System.String"}, "System.Int32",
                [](Call& c) -> Ret { return CompareNullable(c.StrOrNull(0), c.StrOrNull(1), 0); })
        .Static("Compare", {"System.String", "System.String", "System.Boolean"}, "System.Int32",
                [](Call& c) -> Ret {
                    // The flag becomes comparison value 1 or 0, that is, the culture comparison
                    // with or without case, and the answer is therefore reduced to its sign.
                    return CompareNullable(c.StrOrNull(0), c.StrOrNull(1), c.Bool(2) ? 1 : 0);
                })
        .Static("Compare", {"System.String", "System.String", "System.StringComparison"},
                "System.Int32", [](Call& c) -> Ret {
                    return CompareNullable(c.StrOrNull(0), c.StrOrNull(1), c.I32(2));
                });
}

// Concat, Join and Format.
void DeclareStringComposition(TypeDecl& d) {
    d.Static("Concat", {"System.Object"}, "System.String",
             [](Call& c) -> Ret { return ObjectText(c.Arg(0)); })
        .Static("Concat", {"System.Object", "System.Object"}, "System.String",
                [](Call& c) -> Ret { return ObjectText(c.Arg(0)) + ObjectText(c.Arg(1)); })
        .Static("Concat", {"System.Object", "System.Object", "System.Object"}, "System.String",
                [](Call& c) -> Ret {
                    return ObjectText(c.Arg(0)) + ObjectText(c.Arg(1)) + ObjectText(c.Arg(2));
                })
        .Static("Concat", {"System.Object", "System.Object", "System.Object", "System.Object"},
                "System.String",
                [](Call& c) -> Ret {
                    return ObjectText(c.Arg(0)) + ObjectText(c.Arg(1)) + ObjectText(c.Arg(2)) +
                           ObjectText(c.Arg(3));
                })
        .Static("Concat", {"System.String", "System.String"}, "System.String",
                [](Call& c) -> Ret { return c.Str(0) + c.Str(1); })
        .Static("Concat", {"System.String", "System.String", "System.String"}, "System.String",
                [](Call& c) -> Ret { return c.Str(0) + c.Str(1) + c.Str(2); })
        .Static("Concat", {"System.String", "System.String", "System.String", "System.String"},
                "System.String",
                [](Call& c) -> Ret { return c.Str(0) + c.Str(1) + c.Str(2) + c.Str(3); })
        .Static("Concat", {"System.Object[]"}, "System.String",
                [](Call& c) -> Ret {
                    // ObjectsOf gives an empty list for null, so without this test a null array
                    // would quietly produce an empty string.
                    if (!c.Arg(0)) ThrowArgNull("args");
                    return JoinTexts("", ObjectsOf(c.Arg(0)));
                })
        .Static("Concat", {"System.String[]"}, "System.String",
                [](Call& c) -> Ret {
                    if (!c.Arg(0)) ThrowArgNull("values");
                    return JoinTexts("", ObjectsOf(c.Arg(0)));
                })
        .Static("Concat", {"System.Collections.Generic.IEnumerable`1<System.String>"},
                "System.String",
                [](Call& c) -> Ret { return JoinTexts("", Enumerate(c.Domain(), c.Arg(0))); })
        .Static("Join", {"System.String", "System.String[]"}, "System.String",
                [](Call& c) -> Ret {
                    if (!c.Arg(1)) ThrowArgNull("value");
                    return JoinTexts(c.Str(0), ObjectsOf(c.Arg(1)));
                })
        .Static("Join", {"System.String", "System.Object[]"}, "System.String",
                [](Call& c) -> Ret {
                    if (!c.Arg(1)) ThrowArgNull("values");
                    return JoinTexts(c.Str(0), ObjectsOf(c.Arg(1)));
                })
        .Static("Join",
                {"System.String", "System.Collections.Generic.IEnumerable`1<System.String>"},
                "System.String",
                [](Call& c) -> Ret {
                    if (!c.Arg(1)) ThrowArgNull("values");
                    return JoinTexts(c.Str(0), Enumerate(c.Domain(), c.Arg(1)));
                })
        .StaticGeneric("Join", 1,
                       {"System.String", "System.Collections.Generic.IEnumerable`1<!!0>"},
                       "System.String",
                       [](Call& c) -> Ret {
                           // Elements may be of any type here, since JoinTexts prints each one
                           // through ObjectText after the sequence has been read into a list.
                           if (!c.Arg(1)) ThrowArgNull("values");
                           return JoinTexts(c.Str(0), Enumerate(c.Domain(), c.Arg(1)));
                       })
        .Static("Format", {"System.String", "System.Object"}, "System.String",
                [](Call& c) -> Ret { return CompositeFormat(c.StrOrNull(0), {c.Arg(1)}); })
        .Static("Format", {"System.String", "System.Object", "System.Object"}, "System.String",
                [](Call& c) -> Ret {
                    return CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2)});
                })
        .Static("Format", {"System.String", "System.Object", "System.Object", "System.Object"},
                "System.String",
                [](Call& c) -> Ret {
                    return CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2), c.Arg(3)});
                })
        .Static(
            "Format", {"System.String", "System.Object[]"}, "System.String",
            [](Call& c) -> Ret { return CompositeFormat(c.StrOrNull(0), ObjectsOf(c.Arg(1))); });
}

// StringBuilder's constructors, Append, AppendLine and AppendFormat.
void DeclareBuilderAppends(TypeDecl& d) {
    // Shared by all four constructors. The text is taken by value and moved in, so each builder
    // owns its buffer.
    auto make = [](std::string text) {
        auto b = std::make_shared<StringBuilderObject>();
        b->text = std::move(text);
        return Ret(b);
    };
    d.Ctor({}, [make](Call&) -> Ret { return make({}); })
        .Ctor({"System.Int32"}, [make](Call&) -> Ret { return make({}); })
        .Ctor({"System.String"}, [make](Call& c) -> Ret { return make(c.Str(0)); })
        .Ctor({"System.String", "System.Int32"}, [make](Call& c) -> Ret { return make(c.Str(0)); })
        .Method("Append", {"System.String"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, c.Str(0)); })
        .Method("Append", {"System.Object"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, ObjectText(c.Arg(0))); })
        .Method("Append", {"System.Char"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, CharText(c.Char(0))); })
        .Method("Append", {"System.Char", "System.Int32"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, Repeat(c.Char(0), c.I32(1))); })
        .Method("Append", {"System.Text.StringBuilder"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    // A null builder appends nothing. The text is taken before the append begins,
                    // so a builder can be appended to itself: "ab" becomes "abab".
                    Object other = c.Arg(0);
                    return Appended(c, other ? ObjectText(other) : std::string());
                })
        .Method("Append", {"System.Char[]"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, Utf16ToUtf8(CharsOf(c.Arg(0)))); })
        .Method("Append", {"System.Boolean"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, c.Bool(0) ? "True" : "False"); });
    // One handler body serves all ten types because ArgText looks up the declared parameter type
    // at call time. It captures nothing, so it doesn't depend on the loop variable.
    for (const char* type : kNumberTypes) {
        d.Method("Append", {type}, "System.Text.StringBuilder",
                 [](Call& c) -> Ret { return Appended(c, ArgText(c, 0)); });
    }
    d.Method("Append", {"System.String", "System.Int32", "System.Int32"},
             "System.Text.StringBuilder",
             [](Call& c) -> Ret {
                 const std::string* s = c.StrOrNull(0);
                 // A null string is accepted only with an empty range at 0, which returns the
                 // builder unchanged; with any other range it is an error.
                 if (!s) {
                     if (c.I32(1) == 0 && c.I32(2) == 0) return c.Self();
                     ThrowArgNull("value");
                 }
                 // Start and count are in UTF-16 units of the source string, so the piece is cut
                 // through Units and not by byte offsets.
                 Units u(*s);
                 CheckRange(c.I32(1), c.I32(2), u.size());
                 return Appended(
                     c, u.Sub(static_cast<size_t>(c.I32(1)), static_cast<size_t>(c.I32(2))));
             })
        .Method("Append", {"System.Char[]", "System.Int32", "System.Int32"},
                "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    // Here the cut is made while the text is still UTF-16, and only the chosen
                    // units are converted to UTF-8.
                    std::u16string chars = CharsOf(c.Arg(0));
                    CheckRange(c.I32(1), c.I32(2), chars.size());
                    return Appended(c, Utf16ToUtf8(chars.substr(static_cast<size_t>(c.I32(1)),
                                                                static_cast<size_t>(c.I32(2)))));
                })
        .Method("AppendLine", {}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, "\n"); })
        .Method("AppendLine", {"System.String"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Appended(c, c.Str(0) + "\n"); })
        .Method(
            "AppendFormat", {"System.String", "System.Object"}, "System.Text.StringBuilder",
            [](Call& c) -> Ret { return Appended(c, CompositeFormat(c.StrOrNull(0), {c.Arg(1)})); })
        .Method("AppendFormat", {"System.String", "System.Object", "System.Object"},
                "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    return Appended(c, CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2)}));
                })
        .Method(
            "AppendFormat", {"System.String", "System.Object", "System.Object", "System.Object"},
            "System.Text.StringBuilder",
            [](Call& c) -> Ret {
                return Appended(c, CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2), c.Arg(3)}));
            })
        .Method("AppendFormat", {"System.String", "System.Object[]"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    return Appended(c, CompositeFormat(c.StrOrNull(0), ObjectsOf(c.Arg(1))));
                });
}

// Insert, Remove, Replace and Clear.
void DeclareBuilderEdits(TypeDecl& d) {
    d.Method("Insert", {"System.Int32", "System.String"}, "System.Text.StringBuilder",
             [](Call& c) -> Ret { return Inserted(c, c.Str(1)); })
        .Method("Insert", {"System.Int32", "System.String", "System.Int32"},
                "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    int32_t count = c.I32(2);
                    // Without this test a negative count would skip the loop and insert nothing
                    // instead of raising an error. A count of 0 is valid, though Inserted still
                    // checks the index.
                    if (count < 0) ThrowArgOutOfRange("count");
                    std::string text;
                    // The repeated text is assembled first and inserted once, so the tail of the
                    // builder moves a single time and an invalid index leaves the builder as it
                    // was.
                    for (int32_t k = 0; k < count; ++k) text += c.Str(1);
                    return Inserted(c, text);
                })
        .Method("Insert", {"System.Int32", "System.Char"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Inserted(c, CharText(c.Char(1))); })
        .Method("Insert", {"System.Int32", "System.Char[]"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Inserted(c, Utf16ToUtf8(CharsOf(c.Arg(1)))); })
        .Method("Insert", {"System.Int32", "System.Object"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Inserted(c, ObjectText(c.Arg(1))); })
        .Method("Insert", {"System.Int32", "System.Boolean"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret { return Inserted(c, ArgText(c, 1)); });
    // The value is argument 1 in these overloads, as argument 0 is the index; Append reads
    // argument 0 instead.
    for (const char* type : kNumberTypes) {
        d.Method("Insert", {"System.Int32", type}, "System.Text.StringBuilder",
                 [](Call& c) -> Ret { return Inserted(c, ArgText(c, 1)); });
    }
    d.Method("Remove", {"System.Int32", "System.Int32"}, "System.Text.StringBuilder",
             [](Call& c) -> Ret {
                 Object self = c.Self();
                 auto& b = Builder(c);
                 // RemoveRange returns a new string, so the old text can serve as its input, and a
                 // range error throws before the assignment.
                 b.text = RemoveRange(b.text, c.I32(0), c.I32(1));
                 return self;
             })
        .Method("Replace", {"System.String", "System.String"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    Object self = c.Self();
                    auto& b = Builder(c);
                    const std::string* from = c.StrOrNull(0);
                    // Checked before the text is touched. ReplaceAll also throws on an empty
                    // pattern before its result is assigned, so both failures leave the builder
                    // unchanged.
                    if (!from) ThrowArgNull("oldValue");
                    b.text = ReplaceAll(b.text, *from, c.Str(1));
                    return self;
                })
        .Method("Replace", {"System.Char", "System.Char"}, "System.Text.StringBuilder",
                [](Call& c) -> Ret {
                    Object self = c.Self();
                    auto& b = Builder(c);
                    b.text = ReplaceAll(b.text, CharText(c.Char(0)), CharText(c.Char(1)));
                    return self;
                })
        .Method("Clear", {}, "System.Text.StringBuilder", [](Call& c) -> Ret {
            Object self = c.Self();
            // Empties the text in place; the same builder object is returned, so other references
            // to it see the cleared text.
            Builder(c).text.clear();
            return self;
        });
}

// Length, Capacity, the indexer and ToString.
void DeclareBuilderAccess(TypeDecl& d) {
    // The length is counted in UTF-16 units from the UTF-8 text on each call, since no separate
    // length is stored.
    d.Method("get_Length", {}, "System.Int32",
             [](Call& c) -> Ret { return static_cast<int32_t>(Utf16Length(Builder(c).text)); })
        .Method("set_Length", {"System.Int32"}, "System.Void",
                [](Call& c) -> Ret {
                    auto& b = Builder(c);
                    int32_t n = c.I32(0);
                    if (n < 0) ThrowArgOutOfRange("value", "Length cannot be less than zero.");
                    // Refers to b.text itself. That works because each branch below finishes
                    // reading through u before b.text is changed.
                    Units u(b.text);
                    if (static_cast<size_t>(n) <= u.size()) {
                        b.text = u.Sub(0, static_cast<size_t>(n));
                    } else {
                        // A NUL is one byte in UTF-8 and one unit in UTF-16, so the missing units
                        // can be appended as bytes. Setting length 3 on "é" (one unit, two bytes)
                        // appends 3 - 1 = 2 NULs.
                        b.text.append(static_cast<size_t>(n) - u.size(), '\0');
                    }
                    return {};
                })
        .Method("get_Capacity", {}, "System.Int32",
                [](Call& c) -> Ret {
                    // Reports the capacity of the UTF-8 buffer, in bytes, but at least 16.
                    return static_cast<int32_t>(std::max<size_t>(16, Builder(c).text.capacity()));
                })
        .Method("get_Chars", {"System.Int32"}, "System.Char",
                [](Call& c) -> Ret {
                    Units u(Builder(c).text);
                    int32_t i = c.I32(0);
                    // The builder's indexer reports ArgumentOutOfRangeException here, whereas the
                    // string's indexer raises IndexOutOfRangeException.
                    if (i < 0 || static_cast<size_t>(i) >= u.size())
                        ThrowArgOutOfRange("index",
                                           "Index was out of range. Must be non-negative "
                                           "and less than the size of the collection.");
                    return u[static_cast<size_t>(i)];
                })
        .Method("set_Chars", {"System.Int32", "System.Char"}, "System.Void",
                [](Call& c) -> Ret {
                    auto& b = Builder(c);
                    // The text makes the round trip through UTF-16 because the new character may
                    // need a different number of UTF-8 bytes than the old one, so overwriting
                    // bytes in place wouldn't do. Each assignment thus costs time in proportion to
                    // the whole text.
                    std::u16string u = Utf8ToUtf16(b.text);
                    int32_t i = c.I32(0);
                    if (i < 0 || static_cast<size_t>(i) >= u.size())
                        ThrowArgOutOfRange("index",
                                           "Index was out of range. Must be non-negative "
                                           "and less than the size of the collection.");
                    u[static_cast<size_t>(i)] = c.Char(1);
                    b.text = Utf16ToUtf8(u);
                    return {};
                })
        .Method("ToString", {}, "System.String", [](Call& c) -> Ret { return Builder(c).text; })
        .Method("ToString", {"System.Int32", "System.Int32"}, "System.String", [](Call& c) -> Ret {
            Units u(Builder(c).text);
            // The range is checked against UTF-16 units, matching the Units cut that follows.
            CheckRange(c.I32(0), c.I32(1), u.size());
            return u.Sub(static_cast<size_t>(c.I32(0)), static_cast<size_t>(c.I32(1)));
        });
}

void RegisterConsole() {
    auto console = NewType("System.Console", "System.Object", {.isAbstract = true});
    TypeDecl con(console);
    // Registers each overload twice, under Write and under WriteLine, with the line ending as the
    // sole difference. An overload added to this loop therefore appears under both names.
    for (bool line : {false, true}) {
        std::string name = line ? "WriteLine" : "Write";
        std::string end = line ? "\n" : "";
        // The ending is captured by value because the handlers outlive this loop iteration; a
        // reference would be left dangling.
        auto text = [end](Call& c) -> Ret {
            Write(ArgText(c, 0) + end);
            return {};
        };
        // These types can share one handler, since ArgText picks the conversion from the declared
        // parameter type of the overload that was called.
        for (const char* t : {"System.String", "System.Object", "System.Int32", "System.UInt32",
                              "System.Int64", "System.UInt64", "System.Single", "System.Double"})
            con.Static(name, {t}, "System.Void", text);
        con.Static(name, {"System.Boolean"}, "System.Void",
                   [end](Call& c) -> Ret {
                       Write(std::string(c.Bool(0) ? "True" : "False") + end);
                       return {};
                   })
            .Static(name, {"System.Char"}, "System.Void",
                    [end](Call& c) -> Ret {
                        Write(CharText(c.Char(0)) + end);
                        return {};
                    })
            .Static(name, {"System.Char[]"}, "System.Void",
                    [end](Call& c) -> Ret {
                        // The characters are joined into one text, so a null array prints nothing
                        // but the line ending.
                        Write(Utf16ToUtf8(CharsOf(c.Arg(0))) + end);
                        return {};
                    })
            .Static(name, {"System.String", "System.Object"}, "System.Void",
                    [end](Call& c) -> Ret {
                        Write(CompositeFormat(c.StrOrNull(0), {c.Arg(1)}) + end);
                        return {};
                    })
            .Static(name, {"System.String", "System.Object", "System.Object"}, "System.Void",
                    [end](Call& c) -> Ret {
                        Write(CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2)}) + end);
                        return {};
                    })
            .Static(
                name, {"System.String", "System.Object", "System.Object", "System.Object"},
                "System.Void",
                [end](Call& c) -> Ret {
                    Write(CompositeFormat(c.StrOrNull(0), {c.Arg(1), c.Arg(2), c.Arg(3)}) + end);
                    return {};
                })
            .Static(name, {"System.String", "System.Object[]"}, "System.Void",
                    [end](Call& c) -> Ret {
                        Write(CompositeFormat(c.StrOrNull(0), ObjectsOf(c.Arg(1))) + end);
                        return {};
                    });
    }
    // Stands outside the loop because the form without arguments is registered for WriteLine
    // alone.
    con.Static("WriteLine", {}, "System.Void", [](Call&) -> Ret {
        Write("\n");
        return {};
    });
    // Publishing comes after all overloads have been declared on the type.
    Publish(console);
}

}  // namespace

void RegisterStrings() {
    // Each Declare function adds its group of members to the same declaration, and the type is
    // published once the groups and the value interfaces are in place. A new group has to be added
    // before the Publish call.
    auto str = NewType("System.String", "System.Object");
    TypeDecl d(str);
    DeclareStringAccess(d);
    DeclareStringSearch(d);
    DeclareStringSplits(d);
    DeclareStringEdits(d);
    DeclareStringComparison(d);
    DeclareStringComposition(d);
    AddValueInterfaces(str, false);
    Publish(str);
    // The two enums are published without members declared here. The string handlers read their
    // arguments as plain integers, testing bit 0 and the value 4.
    Publish(NewType("System.StringComparison", "System.Enum", {.isEnum = true}));
    Publish(NewType("System.StringSplitOptions", "System.Enum", {.isEnum = true}));

    // The builder's three groups follow the same pattern as String. Its handlers cast the receiver
    // to StringBuilderObject, so the constructors in the first group must be what creates
    // instances of this type.
    auto sb = NewType("System.Text.StringBuilder", "System.Object");
    TypeDecl b(sb);
    DeclareBuilderAppends(b);
    DeclareBuilderEdits(b);
    DeclareBuilderAccess(b);
    Publish(sb);
    RegisterConsole();
}

}  // namespace interp::corlib
