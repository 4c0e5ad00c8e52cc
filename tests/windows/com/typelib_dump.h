// A text dump of a type library, one line per library, type info, function,
// parameter and implemented interface, for comparison with a checked-in copy.
#pragma once

#include <oaidl.h>

#include <string>
#include <vector>

namespace corvel::test {

// Every line of the dump of `library`; a failing call shows as a line "error ...".
std::vector<std::string> dumpTypeLibrary(ITypeLib* library);

}  // namespace corvel::test
