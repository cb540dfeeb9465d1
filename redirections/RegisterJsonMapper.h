// Gives the framework's value types their JSON forms on the process-wide JSON mapper: floats as
// their short decimal text (0.1f writes 0.1, not 0.100000001490116), bindable values and
// protected values as JSON strings holding their text in the current culture, read back from
// such strings only.
//
// The mapper form of a bindable value is its shared holder, std::shared_ptr<BindableProperty<T>>
// (a null holder is the mapper's null). Register ignores the domain it is given; what it
// registers holds for every JSON read and write of the process. Main thread (the registrar
// sweep); the registered functions are stateless and run on any thread.
#pragma once

#include "host/core/IRegisterHelper.h"

namespace Quarn::Core {

class RegisterJsonMapper : public Quarn::Interface::IRegisterHelper {
public:
    RegisterJsonMapper() = default;

    // The float exporter and its two importers (from a string, from a double), then an exporter
    // and a string importer for each bindable value type and each protected type.
    void Register(interp::AppDomain& appdomain) override;

    // Declares this registrar ("Quarn.Core.RegisterJsonMapper") in the registrar catalogue.
    static bool Declare();
};

}  // namespace Quarn::Core
