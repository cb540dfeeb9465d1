// The JSON mapper's interpreter hook: lets interpreted types be the target of a JSON read.
//
// Interpreted code reaches the mapper through the host type "json.JsonMapper"; its generic entry
// point ToObject<T>(System.String) reads the text into a T. The hook registers that type in a
// domain and redirects the entry point, so that T may be an interpreted class: a JSON object
// gives a new instance (its constructor run) whose instance fields are read member by member by
// their declared types (members without a field are skipped), a JSON array an array of the
// element type, null a null reference. Host targets are read with the mapper's tables and own
// forms (bool, the integer kinds, float, double, string). Errors are the mapper's.
//
// Main thread (the domain's registration); reads run on the calling interpreter's thread.
#pragma once

#include "platform/interp/domain/interp.h"
#include "platform/json/json_object.h"
#include "platform/runtime/object.h"

namespace json {

inline constexpr const char* kMapperTypeName = "json.JsonMapper";

// Registers the mapper's host type in the domain and the redirection of its entry point (the
// domain keeps the first redirection of a method, so a second call adds nothing).
void InstallInterpreterHook(interp::AppDomain& domain);

// The value read as an object of the type (see above).
runtime::Object ReadAs(const JSONObject& value, const interp::IType& type,
                       interp::AppDomain& domain);

}  // namespace json
