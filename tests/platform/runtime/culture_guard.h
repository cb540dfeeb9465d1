// Switches the process's current culture for one test and restores the invariant culture.
#pragma once

#include <string_view>

#include "platform/runtime/culture.h"

class CultureGuard {
public:
    explicit CultureGuard(std::string_view name) { runtime::CultureInfo::SetCurrentCulture(name); }
    ~CultureGuard() { runtime::CultureInfo::SetCurrentCulture(""); }
    CultureGuard(const CultureGuard&) = delete;
    CultureGuard& operator=(const CultureGuard&) = delete;
};
