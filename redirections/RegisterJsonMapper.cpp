/*
 * Registers exporters and importers on the static JsonMapper so that floats, bindable values and
 * protected values have a JSON form. Register treats float by itself, then expands two type lists,
 * and each listed type gets an exporter built on ToString and an importer from a string. ParseText
 * turns the text back into a bindable's value, while a protected type is constructed from the text
 * directly.
 */
#include "redirections/RegisterJsonMapper.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/json/json_mapper.h"
#include "platform/runtime/culture.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/object.h"
#include "protected_values/QnBool.h"
#include "protected_values/QnString.h"
#include "protected_values/QnValue.h"
#include "services/core/BindableProperty.h"

namespace Quarn::Core {

namespace {

using json::JsonMapper;
using json::JsonWriter;

template <typename T>
T ParseText(const std::string& text) {
    // An object holder has no value type to parse for, so the text itself is boxed: "5" comes back
    // as a string, not as a number.
    if constexpr (std::is_same_v<T, runtime::Object>) {
        return runtime::Box(text);
    } else if constexpr (std::is_same_v<T, bool>) {
        return runtime::ParseBoolean(text);
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return runtime::ParseChar(text);
    } else {
        return runtime::Parse<T>(text);
    }
}

template <typename T>
void RegisterBindable() {
    using Holder = std::shared_ptr<BindableProperty<T>>;
    // The lambda dereferences the holder, so it counts on being called with a non-null one.
    JsonMapper::RegisterExporter<Holder>(
        [](const Holder& holder, JsonWriter& writer) { writer.Write(holder->ToString()); });
    JsonMapper::RegisterImporter<std::string, Holder>([](const std::string& text) {
        // Each read makes a new holder, so code that kept an earlier one does not see the value.
        return std::make_shared<BindableProperty<T>>(ParseText<T>(text));
    });
}

template <typename... T>
void RegisterBindables() {
    (RegisterBindable<T>(), ...);
}

// QnString's text may be missing; that is written as the mapper's null.
template <typename Q>
void WriteText(const Q& value, JsonWriter& writer) {
    // The compile-time branch keeps the dereference out of the other instantiations, whose
    // ToString result goes to the writer as it is.
    if constexpr (std::is_same_v<Q, AntiCheat::QnString>) {
        if (auto text = value.ToString()) {
            writer.Write(*text);
        } else {
            writer.WriteNull();
        }
    } else {
        writer.Write(value.ToString());
    }
}

template <typename Q>
void RegisterProtected() {
    JsonMapper::RegisterExporter<Q>(&WriteText<Q>);
    // Q must be constructible from a string; listing a type without such a constructor fails to
    // compile.
    JsonMapper::RegisterImporter<std::string, Q>([](const std::string& text) { return Q(text); });
}

template <typename... Q>
void RegisterProtecteds() {
    (RegisterProtected<Q>(), ...);
}

}  // namespace

void RegisterJsonMapper::Register(interp::AppDomain& /*appdomain*/) {
    // The float's own text (at most 7 significant digits) read as a double, so the JSON number
    // is the short decimal and not the float's exact binary value.
    JsonMapper::RegisterExporter<float>([](const float& value, JsonWriter& writer) {
        const auto& culture = runtime::CultureInfo::CurrentCulture();
        writer.Write(runtime::Parse<double>(runtime::ToText(value, culture)));
    });
    // Accepts a float given as a quoted number, a form the exporter above does not write.
    JsonMapper::RegisterImporter<std::string, float>(
        [](const std::string& text) { return runtime::Parse<float>(text); });
    JsonMapper::RegisterImporter<double, float>(
        [](const double& value) { return json::NearestFloat(value); });

    // float is listed here as well: a plain 0.1f is written as a number, but a holder of it as a
    // string.
    RegisterBindables<runtime::Object, uint8_t, int8_t, int32_t, uint32_t, bool, int16_t, uint16_t,
                      int64_t, uint64_t, char16_t, double, float, runtime::Decimal>();

    using namespace AntiCheat;
    RegisterProtecteds<QnInt, QnBool, QnByte, QnLong, QnSByte, QnShort, QnUInt, QnULong, QnUShort,
                       QnChar, QnString, QnFloat, QnDecimal, QnDouble>();
}

bool RegisterJsonMapper::Declare() {
    return Quarn::Interface::RegisterHelperCatalogue::Declare<RegisterJsonMapper>(
        "Quarn.Core.RegisterJsonMapper");
}

}  // namespace Quarn::Core
