/*
 * Resolves operations in a port's constant tables and refuses a class tree that the port does not
 * fully register, which invokeLiteral relies on before it sends anything. checkRegistered hands
 * the tree to checkTree, which tests the class itself and the type name of each member, then
 * descends into the member classes. Trees that passed are remembered by address for the life of
 * the process, so a later call costs one locked lookup. The tables must therefore stay unchanged
 * and in place.
 */
#include "soap/registration.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "soap/errors.h"

namespace corvel::soap {

namespace {

// Types the engine knows without registration.
constexpr std::string_view kBuiltInTypes[] = {"SmallInt",    "Integer", "Int64",         "Single",
                                              "Double",      "string",  "WideString",    "TXSDate",
                                              "TXSDateTime", "Boolean", "TByteDynArray"};

// Compares descriptor addresses, so another ClassInfo with the same name does not count as
// registered.
bool classRegistered(const InterfaceInfo& port, const ClassInfo* cls) {
  return std::any_of(port.classes.begin(), port.classes.end(),
                     [&](const ClassRegistration& r) { return r.cls == cls; });
}

bool typeKnown(const InterfaceInfo& port, const MemberInfo& m) {
  if (std::find(std::begin(kBuiltInTypes), std::end(kBuiltInTypes), m.typeName) != std::end(kBuiltInTypes))
    return true;
  // A list member has to be found here under its own type name; the registration of its entry
  // class does not stand in for it.
  if (std::any_of(port.types.begin(), port.types.end(), [&](const TypeRegistration& t) { return t.name == m.typeName; }))
    return true;
  // An element member is declared with its class.
  return m.kind == Kind::Element && !m.list() &&
         std::any_of(port.classes.begin(), port.classes.end(),
                     [&](const ClassRegistration& r) { return r.xmlName == m.typeName; });
}

[[noreturn]] void notRegistered(std::string_view name) {
  throw SoapDomConvertError(format("Remotable Type %s not registered", {name}));
}

void checkTree(const InterfaceInfo& port, const ClassInfo& cls, std::vector<const ClassInfo*>& seen) {
  if (std::find(seen.begin(), seen.end(), &cls) != seen.end()) return;
  // Marked before its members are walked, so a class that contains itself, directly or through
  // others, ends the recursion.
  seen.push_back(&cls);
  if (!classRegistered(port, &cls)) notRegistered(cls.name);
  for (const MemberInfo& m : cls.members) {
    if (!typeKnown(port, m)) notRegistered(m.typeName);
    if (m.elementClass) checkTree(port, *m.elementClass, seen);
  }
}

}  // namespace

std::string soapActionFor(const InterfaceInfo& port, std::string_view operation) {
  static constexpr std::string_view kPlaceholder = "%operationName%";
  std::string action(port.defaultSoapAction);
  // The search resumes behind the inserted name, so a name that itself holds the placeholder
  // cannot loop: with "urn:%operationName%" and "abc" the text becomes "urn:abc" and the next
  // search starts at 4 + 3 = 7.
  for (size_t at = action.find(kPlaceholder); at != std::string::npos;
       at = action.find(kPlaceholder, at + operation.size()))
    action.replace(at, kPlaceholder.size(), operation);
  return action;
}

const OperationInfo* findOperation(const InterfaceInfo& port, std::string_view name) {
  for (const OperationInfo& op : port.operations)
    if (op.name == name) return &op;
  return nullptr;
}

void checkRegistered(const InterfaceInfo& port, const ClassInfo& cls) {
  // The tables are constant, so a tree that passed once passes for good.
  static std::mutex mutex;
  static std::set<std::pair<const InterfaceInfo*, const ClassInfo*>> passed;
  {
    std::lock_guard lock(mutex);
    if (passed.count({&port, &cls})) return;
  }
  // The walk runs unlocked. Two threads may check the same tree at once, and the set still keeps
  // one entry. A failure throws before the insert, so the next call checks again.
  std::vector<const ClassInfo*> seen;
  checkTree(port, cls, seen);
  std::lock_guard lock(mutex);
  passed.insert({&port, &cls});
}

}  // namespace corvel::soap
