// The runtime-library surface that interpreted code calls: System.Object, String, StringBuilder,
// Console, Math, the primitives, the generic collections, the exception types, delegates' shapes,
// Type, Nullable, Array, Stopwatch and TimeSpan, all as host types in the redirection calling
// shape. Generic ones (List`1, Dictionary`2, ...) are constructed on demand through
// HostTypes::Construct.
//
// Conventions shared with the executor
// - A string is runtime::Box(std::string) holding UTF-8; lengths and indices count UTF-16 code
//   units; a char is one UTF-16 unit in an Integer slot.
// - Host objects made here answer TypeName() with their host type's full name, so the executor
//   can call interface members (GetEnumerator, MoveNext, get_Current, CompareTo, ...) by name.
// - Collection enumerators are mutable reference objects; KeyValuePair`2 is an immutable value;
//   a Nullable`1 value is null or the boxed value itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interp/domain/type_object.h"
#include "platform/interp/domain/types.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/object.h"
#include "platform/runtime/stream.h"

namespace interp {

// Registers the library's host types process-wide. Idempotent and thread-safe.
void RegisterCoreLibrary();

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes read as U+FFFD; a lone surrogate writes as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The number of UTF-16 units the UTF-8 text takes.
size_t Utf16Length(std::string_view utf8);

// Equality and hash codes as C#'s object.Equals / GetHashCode give them: strings by content
// (ordinal), boxed values by type and value, interpreted instances through their own Equals /
// GetHashCode, everything else by identity.
bool ObjectEquals(const runtime::Object& a, const runtime::Object& b);
int32_t ObjectHashCode(const runtime::Object& o);

// A System.Decimal as interpreted code holds it, and back (null is zero; other numbers convert),
// for host members that take or give decimals.
runtime::Object BoxDecimal(const runtime::Decimal& value);
runtime::Decimal DecimalOf(const runtime::Object& o);

// A new List`1 of the element type holding the items, for host members that give lists.
runtime::Object NewList(const ITypePtr& element, const std::vector<runtime::Object>& items);

// The stream behind a System.IO.Stream object of the library (MemoryStream and the others), for
// host members that read or write it; null for anything else. A closed stream:
// System.ObjectDisposedException.
std::shared_ptr<runtime::Stream> StreamOf(const runtime::Object& o);

}  // namespace interp
