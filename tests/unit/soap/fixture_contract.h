// A two-class contract that exercises every member kind, for testing the
// engine without the WSLSP tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "soap/descriptors.h"
#include "soap/registration.h"
#include "soap/xsd_types.h"

namespace corvel::soap::testing {

// A class of its own rather than plain XSDecimal, so that the tables have a derived decimal type
// to register.
class Amount : public XSDecimal {};

struct Leaf {
  static const ClassInfo soapClass;
  int16_t code = 0;
  std::u16string label;
  bool label_Specified = false;
};

// Two ways to be absent live side by side: members with a _Specified partner are left out while it
// is false, and pointers while they are null. Numbers without a partner are always written, even
// when zero.
struct Root {
  static const ClassInfo soapClass;
  int32_t number = 0;
  std::u16string name;
  std::unique_ptr<Leaf> leaf;
  std::vector<std::unique_ptr<Leaf>> item;
  bool item_Specified = false;
  int64_t big = 0;
  bool big_Specified = false;
  int16_t small = 0;
  double rate = 0;
  float single = 0;
  bool single_Specified = false;
  std::unique_ptr<XSDate> date;
  std::unique_ptr<XSDateTime> when;
  std::unique_ptr<Amount> amount;
  std::vector<uint8_t> pdf;
  bool pdf_Specified = false;
};

inline constexpr MemberInfo kLeafMembers[] = {
    member<&Leaf::code>("code", "SmallInt"),
    member<&Leaf::label, &Leaf::label_Specified>("label", "string"),
};
// The writer follows the order of this table, so moving a row changes the XML the tests expect.
// The second template argument ties a member to its presence flag; the text after the element name
// is the type name, which for Code, Array_Of_Leaf and Amount is resolved through kTypes.
inline constexpr MemberInfo kRootMembers[] = {
    member<&Root::number>("number", "Integer"),
    member<&Root::name>("name", "string"),
    member<&Root::leaf>("leaf", "Leaf"),
    member<&Root::item, &Root::item_Specified>("item", "Array_Of_Leaf"),
    member<&Root::big, &Root::big_Specified>("big", "Int64"),
    member<&Root::small>("small", "Code"),
    member<&Root::rate>("rate", "Double"),
    member<&Root::single, &Root::single_Specified>("single", "Single"),
    member<&Root::date>("date", "TXSDate"),
    member<&Root::when>("when", "TXSDateTime"),
    member<&Root::amount>("amount", "Amount"),
    member<&Root::pdf, &Root::pdf_Specified>("pdf", "TByteDynArray"),
};
// Inline, so that several test files can include this header without defining the object twice.
inline const ClassInfo Leaf::soapClass{"Leaf", kLeafMembers};
inline const ClassInfo Root::soapClass{"Root", kRootMembers};

inline constexpr InvokeOption kInvokeOptions[] = {InvokeOption::ioDocument, InvokeOption::ioLiteral};
// The client tests pick operations by index, so echo must stay first and ping second. A null
// request class means the operation takes no argument.
inline constexpr OperationInfo kOperations[] = {
    {"echo", &Root::soapClass, &Root::soapClass},
    {"ping", nullptr, &Leaf::soapClass},
};
// Leaf is listed although no operation takes it as argument: Root contains it, and a call is
// refused when a class it reaches is not registered.
inline constexpr ClassRegistration kClasses[] = {{&Root::soapClass, "Root"}, {&Leaf::soapClass, "Leaf"}};
inline constexpr TypeRegistration kTypes[] = {
    {"Code", TypeCategory::Simple, "SmallInt"},
    {"Array_Of_Leaf", TypeCategory::List, "Leaf"},
    {"Amount", TypeCategory::Decimal, "TXSDecimal"},
};
// The placeholder in the action pattern is replaced by the operation name, giving urn:fixture/echo
// for echo.
inline const InterfaceInfo kFixturePort{
    "FixturePort", "{00000000-0000-0000-0000-000000000000}", "urn:fixture/", "UTF-8", "urn:fixture/%operationName%",
    kInvokeOptions, kOperations, kClasses, {}, kTypes};

}  // namespace corvel::soap::testing
