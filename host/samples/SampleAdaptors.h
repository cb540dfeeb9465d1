// Declares the sample adaptor classes with the adaptor registrar, under the framework's assembly,
// so that the registrar sweep registers them with every domain, and makes the ExampleAPI adapter
// a component type that the class binding can add by name. Calling it again declares nothing
// new.
#pragma once

namespace ProjectAdapter {

void DeclareSampleAdaptorTypes();

}  // namespace ProjectAdapter
