// Declares the sample adaptor classes with the adaptor registrar, under the framework's assembly,
// so that the registrar sweep registers them with every domain. Calling it again declares
// nothing new.
#pragma once

namespace ProjectAdapter {

void DeclareSampleAdaptorTypes();

}  // namespace ProjectAdapter
