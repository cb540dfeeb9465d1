// The registrar interface and the catalogue of registrars that the interpreter set-up runs.
//
// A registrar tells a fresh interpreter domain about the host (delegate shapes, converters,
// adaptors, value-type binders, method redirections, library hooks). The host has no run-time
// type scan, so each registrar is declared once, by its full name and a factory, into the
// process-wide catalogue; the library that defines a registrar offers a function that declares
// it, and the player's start-up calls those functions before the hand-over. The sweep runs the
// system's registrars in their fixed order (the project set first, then the framework set) and any
// other declared registrar after them, in the order declared. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace interp {
class AppDomain;
}

namespace Quarn::Interface {

class IRegisterHelper {
public:
    virtual ~IRegisterHelper() = default;
    virtual void Register(interp::AppDomain& appdomain) = 0;
};

class RegisterHelperCatalogue {
public:
    using Factory = std::function<std::unique_ptr<IRegisterHelper>()>;
    struct Entry {
        std::string fullName;
        Factory factory;
    };

    // The system's registrars in the order the sweep runs them.
    static const std::vector<std::string_view>& SystemOrder();

    // Declares a registrar; a name declared before keeps its first factory (answers false).
    static bool Declare(std::string fullName, Factory factory);
    template <class T>
    static bool Declare(std::string fullName) {
        return Declare(std::move(fullName), [] { return std::make_unique<T>(); });
    }
    static bool IsDeclared(std::string_view fullName);

    // The declared registrars in sweep order.
    static std::vector<Entry> InSweepOrder();

    // Forgets every declaration (tests only).
    static void ForgetForTests();
};

}  // namespace Quarn::Interface
