/*
 * Moves values between COM types and contract fields: texts are copied with explicit lengths, and
 * an absent date or decimal raises an error instead of reading as empty or zero.
 */
#include "com/wrapper.h"

#include <new>

namespace corvel::com {

void setOut(BSTR* out, std::u16string_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  // The explicit length keeps embedded nulls and lets the view lack a terminator.
  BSTR made = SysAllocStringLen(reinterpret_cast<const wchar_t*>(text.data()),
                                static_cast<UINT>(text.size()));
  if (!made) throw std::bad_alloc();
  *out = made;
}

void setOut(VARIANT_BOOL* out, bool value) {
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void setOut(long* out, int32_t value) {
  *out = value;
}

void setOut(double* out, double value) {
  *out = value;
}

std::u16string fromBstr(BSTR text) {
  if (!text) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

namespace values {

void read(BSTR* out, const std::unique_ptr<soap::XSDate>& field) {
  if (!field) throw Error(messages::kNoValue);
  setOut(out, automation::XSDateToStr(*field));
}

void read(double* out, const soap::XSDecimal* field) {
  if (!field) throw Error(messages::kNoValue);
  setOut(out, automation::XSDecimalToFloat(*field));
}

// The unnamed pointer is never read; its type alone selects this overload when values::to passes a
// null F*.
std::unique_ptr<soap::XSDate> convert(BSTR value, std::unique_ptr<soap::XSDate>*) {
  return automation::StrToXSDate(fromBstr(value), automation::currentLocalYear());
}

}  // namespace values
}  // namespace corvel::com
