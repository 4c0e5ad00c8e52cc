// Fills any contract object through its descriptors with values the service's
// schema accepts: its required members only, or every member with lists of
// `listLength` entries.
#pragma once

#include <string>

#include "soap/descriptors.h"
#include "soap/xsd_types.h"

namespace corvel::contract::testing {

// Walks the descriptors and recurses into child elements and list entries. The object must really
// be of the class that cls describes, since each void pointer is cast by kind alone. The list
// length applies at every depth, so lists within lists multiply: 2 entries of 2 make 4.
inline void fill(const soap::ClassInfo& cls, void* object, bool all, int listLength = 2) {
  using soap::Kind;
  for (const soap::MemberInfo& m : cls.members) {
    if (m.optional() && !all) continue;
    // Only members with a presence flag have this accessor. A list length of 0 still marks the
    // list present.
    if (m.specified) *m.specified(object) = true;
    if (m.list()) {
      for (int i = 0; i < listLength; ++i) fill(*m.elementClass, m.append(object, false), all, listLength);
      continue;
    }
    const std::string_view type = m.typeName;
    // Null for members without a direct field accessor; the date, decimal and element cases below
    // create their value through emplace instead.
    void* field = m.field ? m.field(object) : nullptr;
    switch (m.kind) {
      case Kind::Int16: *static_cast<int16_t*>(field) = type == "CodigoOperacion" ? 1 : 7; break;
      case Kind::Int32: *static_cast<int32_t*>(field) = type == "CodigoOperacion" ? 1 : 1234; break;
      // 4294967297 is 2^32 + 1, so a field cut to 32 bits would show up as 1.
      case Kind::Int64: *static_cast<int64_t*>(field) = type == "CUIT" ? 20123456786 : 4294967297; break;
      case Kind::Single: *static_cast<float*>(field) = 10.5f; break;
      case Kind::Double: *static_cast<double*>(field) = 10.5; break;
      // The default text holds a non-ASCII letter and markup characters, so it exercises both
      // encoding and escaping.
      case Kind::Text:
        *static_cast<std::u16string*>(field) = type == "TipoAjuste"  ? u"C"
                                               : type == "NroRenspa" ? u"01.123.4.12345/AB"
                                               : type == "NroDTE"    ? u"123456789-1"
                                                                     : u"Texto \u00f1 <&>";
        break;
      case Kind::Bytes: *static_cast<std::vector<uint8_t>*>(field) = {'%', 'P', 'D', 'F'}; break;
      case Kind::Date: *static_cast<soap::XSDate*>(m.emplace(object)) = *soap::XSDate::fromYmd(2024, 3, 5); break;
      // 23:30 at -03:00 is 02:30 UTC on the next day, so a mishandled offset changes the date too.
      case Kind::DateTime:
        *static_cast<soap::XSDateTime*>(m.emplace(object)) = *soap::XSDateTime::parse("2024-03-05T23:30:00-03:00");
        break;
      case Kind::Decimal: static_cast<soap::XSDecimal*>(m.emplace(object))->setDecimalString("12.5"); break;
      case Kind::Element: fill(*m.elementClass, m.emplace(object), all, listLength); break;
    }
  }
}

// Fills a message through its element class (`T::Message` is what the descriptors describe).
template <class T>
void fill(T& message, bool all, int listLength = 2) {
  // The cast to the message base happens while the type is still known. Once the address is a void
  // pointer, no base adjustment can be made.
  fill(T::soapClass, static_cast<typename T::Message*>(&message), all, listLength);
}

}  // namespace corvel::contract::testing
