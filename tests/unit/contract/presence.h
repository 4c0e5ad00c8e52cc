// Lists the optional members of a tree by whether they are marked present.
#pragma once

#include <string>
#include <vector>

#include "soap/descriptors.h"

namespace corvel::contract::testing {

// Paths ("respuesta.errores.error") of the optional members whose flag equals
// `flag`, below `object`.
inline void presence(const soap::ClassInfo& cls, const void* object, bool flag, std::vector<std::string>& out,
                     const std::string& path = "") {
  for (const soap::MemberInfo& m : cls.members) {
    std::string here = path.empty() ? std::string(m.name) : path + "." + std::string(m.name);
    if (m.optional() && *m.specified(const_cast<void*>(object)) == flag) out.push_back(here);
    if (m.list()) {
      for (size_t i = 0; i < m.size(object); ++i)
        if (const void* entry = m.at(object, i)) presence(*m.elementClass, entry, flag, out, here + "[" + std::to_string(i) + "]");
    } else if (m.kind == soap::Kind::Element) {
      if (const void* child = m.get(object)) presence(*m.elementClass, child, flag, out, here);
    }
  }
}

inline std::vector<std::string> flagged(const soap::ClassInfo& cls, const void* object, bool flag = true) {
  std::vector<std::string> out;
  presence(cls, object, flag, out);
  return out;
}

}  // namespace corvel::contract::testing
