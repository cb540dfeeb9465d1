// System.Enum's statics and HasFlag over the members an enum type declares: GetValues, GetNames,
// GetName, IsDefined, Parse / TryParse (names joined by commas, numbers, any case when asked),
// ToObject and GetUnderlyingType.
#include <algorithm>

#include "platform/interp/corlib/corlib_binding.h"

namespace interp::corlib {

namespace {

using runtime::Object;

// One declared constant: its name and its value widened to 64 bits, so the lookups below can
// compare values without caring how wide the enum itself is.
struct Member {
    std::string name;
    int64_t value;
};

// Reads argument i as an enum type. A null type and a type that is no enum end in different
// exceptions, so the caller can use the result without checking it again.
ITypePtr EnumArg(Call& c, int i) {
    ITypePtr t = TypeOf(c.Arg(i));
    if (!t) ThrowArgNull("enumType");
    if (!t->IsEnum()) runtime::Throw("System.ArgumentException", "Type provided must be an Enum.");
    return t;
}

// The members of an enum are static constants and its number sits in an instance field, so the
// first field that is not static tells the width. If that field is of kind Object, or there is no
// instance field, the enum counts as Int32.
ValueKind Underlying(const IType& t) {
    for (const auto& f : t.Fields()) {
        if (!f.isStatic) return f.kind == ValueKind::Object ? ValueKind::Int32 : f.kind;
    }
    return ValueKind::Int32;
}

// Tells NumberOf whether a 32-bit slot has to be widened with zeros instead of with its sign.
bool IsUnsignedKind(ValueKind k) {
    return k == ValueKind::Byte || k == ValueKind::UInt16 || k == ValueKind::UInt32 ||
           k == ValueKind::UInt64;
}

// The declared members, ordered by value as unsigned numbers (as the runtime lists them).
std::vector<Member> Members(const IType& t) {
    std::vector<Member> out;
    for (const auto& f : t.Fields()) {
        // A static field without a constant has no number to list or match, so it is left out.
        if (f.isStatic && f.constant) out.push_back(Member{f.name, *f.constant});
    }
    ValueKind k = Underlying(t);
    // Cuts a value to the enum's width before comparing. For an SByte enum -1 becomes 0xff, which
    // is 255, and sorts after 1. Only the low bits count, so it makes no difference whether a
    // constant was stored with its sign extended or with zeros.
    auto bits = [k](int64_t v) {
        switch (k) {
            case ValueKind::SByte:
            case ValueKind::Byte:
                return static_cast<uint64_t>(v) & 0xff;
            case ValueKind::Int16:
            case ValueKind::UInt16:
                return static_cast<uint64_t>(v) & 0xffff;
            case ValueKind::Int32:
            case ValueKind::UInt32:
                return static_cast<uint64_t>(v) & 0xffffffff;
            default:
                return static_cast<uint64_t>(v);
        }
    };
    // The sort has to be stable: members with equal values stay in field order, and GetName
    // returns the first match it meets.
    std::stable_sort(out.begin(), out.end(), [&](const Member& a, const Member& b) {
        return bits(a.value) < bits(b.value);
    });
    return out;
}

// Kinds held in a long slot keep all 64 bits, the others are cut to 32. The UInt32 value
// 4294967295 is therefore stored as -1, and NumberOf turns it back.
Slot SlotOf(ValueKind k, int64_t v) {
    return SlotKindOf(k) == SlotKind::Long ? Slot::Long(v) : Slot::Int(static_cast<int32_t>(v));
}

// Used by Parse, TryParse and ToObject. The slot is shaped by the underlying kind, while the enum
// type is handed along for the box.
Object EnumBox(const ITypePtr& t, int64_t v) {
    ValueKind k = Underlying(*t);
    return BoxPrimitive(k, SlotOf(k, v), t);
}

// The number in an enum box, a number box or a string of digits.
bool NumberOf(const Object& o, int64_t& out) {
    if (!o) return false;
    if (auto* p = dynamic_cast<const PrimitiveBox*>(o.get())) {
        // A 32-bit slot does not say whether its number is signed, so the kind of the box decides:
        // a slot of -1 reads as 4294967295 from a UInt32 box and as -1 from an Int32 box.
        out = p->Bits().kind == SlotKind::Long ? p->Bits().AsLong()
              : IsUnsignedKind(p->Kind())
                  ? static_cast<int64_t>(static_cast<uint32_t>(p->Bits().value))
                  : p->Bits().value;
        return true;
    }
    Slot s;
    // An object that is no PrimitiveBox is tried as an Int64. If that fails too, out stays as the
    // caller left it.
    if (UnboxToSlot(ValueKind::Int64, o, s)) {
        out = s.AsLong();
        return true;
    }
    return false;
}

// Only the ASCII letters are folded; other bytes, those of longer UTF-8 sequences included, must
// be equal. The lengths are compared first, which lets the loop index both texts.
bool SameText(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (ignoreCase) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) return false;
    }
    return true;
}

std::string Trim(std::string_view s) {
    // Only spaces and tabs are cut. Text made of nothing else gives the empty string, which
    // ParseEnum refuses.
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// "A, B" or "12": false when a part is neither a member nor a number.
bool ParseEnum(const IType& t, const std::string& text, bool ignoreCase, int64_t& out) {
    std::vector<Member> members = Members(t);
    // Each part is ORed in, so with A = 1 and B = 2 the text "A, B" gives 3. After a false return
    // out can still hold the parts read before the bad one, so a caller must not use it then.
    out = 0;
    std::string all = Trim(text);
    if (all.empty()) return false;
    size_t start = 0;
    // The comparison includes the end so that a trailing comma is noticed. For "A," the size is 2
    // and start becomes 2 after "A"; one more round finds an empty part and returns false. Without
    // a trailing comma start ends at size + 1.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        std::string part = Trim(std::string_view(all).substr(start, comma - start));
        if (part.empty()) return false;
        bool found = false;
        // A C# identifier cannot begin with a digit or a sign, so such a part can only be a
        // number. It is not compared with the members: "12" is accepted even if no member has that
        // value.
        if ((part[0] >= '0' && part[0] <= '9') || part[0] == '-' || part[0] == '+') {
            try {
                size_t used = 0;
                int64_t v = std::stoll(part, &used);
                // stoll stops at the first character it cannot use. For "12ab" it reports 2 used
                // out of 4, and the part is refused instead of being read as 12.
                if (used != part.size()) return false;
                out |= v;
                found = true;
            } catch (...) {
                // stoll throws for a lone sign and for a number outside 64 bits; both become an
                // ordinary false here.
                return false;
            }
        }
        for (const auto& m : members) {
            // The first match in the order of Members wins. When case is ignored and two names
            // differ only in case, that is the one with the smaller unsigned value. Testing found
            // also skips parts already read as numbers.
            if (!found && SameText(m.name, part, ignoreCase)) {
                out |= m.value;
                found = true;
            }
        }
        if (!found) return false;
        start = comma + 1;
    }
    return true;
}

}  // namespace

void RegisterEnum() {
    auto t = HostTypes::Find("System.Enum");
    if (!t) return;
    TypeDecl d(t);
    d.Static("GetValues", {"System.Type"}, "System.Array",
             [](Call& c) -> Ret {
                 ITypePtr e = EnumArg(c, 0);
                 std::vector<Member> members = Members(*e);
                 auto a = std::make_shared<ManagedArray>(e, members.size());
                 ValueKind k = Underlying(*e);
                 for (size_t i = 0; i < members.size(); ++i)
                     a->Set(i, BoxSlot(k, SlotOf(k, members[i].value)));
                 return a;
             })
        .Static("GetNames", {"System.Type"}, "System.String[]",
                [](Call& c) -> Ret {
                    std::vector<Member> members = Members(*EnumArg(c, 0));
                    auto a = std::make_shared<ManagedArray>("System.String", members.size());
                    for (size_t i = 0; i < members.size(); ++i)
                        a->Set(i, runtime::Box(members[i].name));
                    return a;
                })
        .Static("GetName", {"System.Type", "System.Object"}, "System.String",
                [](Call& c) -> Ret {
                    ITypePtr e = EnumArg(c, 0);
                    int64_t v;
                    if (!NumberOf(c.Arg(1), v)) ThrowArgNull("value");
                    for (const auto& m : Members(*e)) {
                        // Only a member with exactly this value has a name. With members 1 and 2
                        // and no member 3, the value 3 gives null.
                        if (m.value == v) return m.name;
                    }
                    return nullptr;
                })
        .Static("IsDefined", {"System.Type", "System.Object"}, "System.Boolean",
                [](Call& c) -> Ret {
                    ITypePtr e = EnumArg(c, 0);
                    Object o = c.Arg(1);
                    if (!o) ThrowArgNull("value");
                    std::vector<Member> members = Members(*e);
                    // A string is looked up as a name, with case, so it has to be picked out
                    // before the value goes to NumberOf.
                    if (const std::string* s = runtime::StringValue(o)) {
                        return std::any_of(members.begin(), members.end(),
                                           [&](const Member& m) { return m.name == *s; });
                    }
                    int64_t v;
                    if (!NumberOf(o, v))
                        runtime::Throw("System.ArgumentException",
                                       "The value is of no enum's type.");
                    return std::any_of(members.begin(), members.end(),
                                       [&](const Member& m) { return m.value == v; });
                })
        .Static("GetUnderlyingType", {"System.Type"}, "System.Type",
                [](Call& c) -> Ret {
                    ITypePtr e = EnumArg(c, 0);
                    // Same choice of field as in Underlying, but the type's name is needed here
                    // and Underlying only gives a kind.
                    for (const auto& f : e->Fields()) {
                        if (!f.isStatic) return TypeObject(c.Domain().GetType(f.typeName));
                    }
                    return TypeObject(c.Domain().GetType("System.Int32"));
                })
        .Method("HasFlag", {"System.Enum"}, "System.Boolean", [](Call& c) -> Ret {
            Object flag = c.Arg(0);
            if (!flag) ThrowArgNull("flag");
            // Both start at zero because the results of NumberOf are dropped below: what it cannot
            // read counts as 0.
            int64_t self = 0, f = 0;
            static_cast<void>(NumberOf(c.Self(), self));
            static_cast<void>(NumberOf(flag, f));
            if (c.Self()->TypeName() != flag->TypeName())
                runtime::Throw("System.ArgumentException",
                               "The argument type, '" + flag->TypeName() +
                                   "', is not the same as the enum type '" + c.Self()->TypeName() +
                                   "'.");
            // All bits of the flag must be set. The value 6 has flag 2, as 6 & 2 is 2, but not
            // flag 3, as 6 & 3 is 2. A flag of 0 is always present.
            return (self & f) == f;
        });
    // One pass registers the overloads without the Boolean and one those with it. The handlers run
    // long after the loop, so they capture ignoreCase by value.
    for (bool ignoreCase : {false, true}) {
        std::vector<std::string> params{"System.Type", "System.String"};
        if (ignoreCase) params.push_back("System.Boolean");
        d.Static("Parse", params, "System.Object", [ignoreCase](Call& c) -> Ret {
            ITypePtr e = EnumArg(c, 0);
            const std::string* s = c.StrOrNull(1);
            if (!s) ThrowArgNull("value");
            int64_t v;
            // Argument 2 exists only in the overload with the Boolean; the && keeps the other one
            // from reading it.
            if (!ParseEnum(*e, *s, ignoreCase && c.Bool(2), v)) {
                if (Trim(*s).empty())
                    runtime::Throw("System.ArgumentException",
                                   "Must specify valid information for parsing in the string.");
                runtime::Throw("System.ArgumentException",
                               "Requested value '" + *s + "' was not found.");
            }
            return EnumBox(e, v);
        });
        std::vector<std::string> tryParams{"System.String"};
        if (ignoreCase) tryParams.push_back("System.Boolean");
        tryParams.push_back("!!0&");
        d.StaticGeneric("TryParse", 1, tryParams, "System.Boolean", [ignoreCase](Call& c) -> Ret {
            ITypePtr e =
                c.Method().IsGenericInstance() ? c.Method().GenericArguments()[0] : nullptr;
            if (!e || !e->IsEnum())
                runtime::Throw("System.ArgumentException", "Type provided must be an Enum.");
            const std::string* s = c.StrOrNull(0);
            int64_t v = 0;
            bool ok = s && ParseEnum(*e, *s, ignoreCase && c.Bool(1), v);
            // The out argument is written on failure as well. It gets 0 then and not v, which may
            // hold bits of the parts that did parse. Its index moves from 1 to 2 when the Boolean
            // stands before it.
            c.Out(ignoreCase ? 2 : 1, EnumBox(e, ok ? v : 0));
            return ok;
        });
    }
    for (const char* from :
         {"System.Int32", "System.Int64", "System.Byte", "System.SByte", "System.Int16",
          "System.UInt16", "System.UInt32", "System.UInt64", "System.Object"}) {
        d.Static("ToObject", {"System.Type", from}, "System.Object", [](Call& c) -> Ret {
            ITypePtr e = EnumArg(c, 0);
            int64_t v;
            if (!NumberOf(c.Arg(1), v)) {
                // NumberOf returns false for null too, so null is told apart here to get its own
                // exception.
                if (!c.Arg(1)) ThrowArgNull("value");
                runtime::Throw(
                    "System.ArgumentException",
                    "The value passed in must be an enum base or an underlying type for an enum, "
                    "such as an Int32.");
            }
            return EnumBox(e, v);
        });
    }
}

}  // namespace interp::corlib
