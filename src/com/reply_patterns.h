// The member patterns only reply wrappers have, over the wrapper base: children
// wrapped as the reply holds them, time stamps shown as dates, the error text
// and the PDF save. Replies are read-only: no pattern here has a put.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "automation/conversions.h"
#include "automation/errores.h"
#include "com/reply_platform.h"
#include "com/wrapper.h"

namespace corvel::com {

template <class Defaults, class C>
class ReplyWrapper : public Wrapper<Defaults, C> {
 public:
  using Wrapper<Defaults, C>::Wrapper;

 protected:
  // Lazy child, wrapped: one wrapper per parent over the child as the reply
  // holds it, over nothing when the reply lacks it; the reply is not changed.
  // (`Owner`: a message class inherits its `respuesta` from its base.)
  template <class T, class E, class Owner>
  HRESULT wrappedChild(typename T::Interface** out, ComPtr<typename T::Interface>& cache,
                       std::unique_ptr<E> Owner::*field) {
    static_assert(std::is_base_of_v<Owner, C>);
    return this->call([&] {
      this->clearOut(out);
      if (!cache) cache = makeObject<T>(this->share((this->wrapped().*field).get()));
      setOut(out, cache);
    });
  }

  // Date-time as date: the time stamp's local date as "yyyy-MM-dd".
  HRESULT dateOfStamp(BSTR* out, std::unique_ptr<soap::XSDateTime> C::*field) {
    return this->call([&] {
      this->clearOut(out);
      const auto& stamp = this->wrapped().*field;
      if (!stamp) throw Error(messages::kNoValue);
      setOut(out, automation::XSDateTimeToStr(*stamp, localOffsetMinutes));
    });
  }

  // Error text: the reply's `Errores` as "codigo,descripcion" lines.
  HRESULT errores(BSTR* out, std::unique_ptr<contract::Errores> C::*field) {
    return this->call([&] {
      this->clearOut(out);
      setOut(out, automation::erroresText((this->wrapped().*field).get()));
    });
  }
  // True when the error text is not empty.
  HRESULT hayErrores(VARIANT_BOOL* out, std::unique_ptr<contract::Errores> C::*field) {
    return this->call([&] {
      this->clearOut(out);
      setOut(out, !automation::erroresText((this->wrapped().*field).get()).empty());
    });
  }

  // PDF save: the bytes into the named file, or the "PDF Inexistente." notice
  // when the reply has none (its error where no user could see a box).
  HRESULT savePdf(BSTR fileName, std::vector<uint8_t> C::*field) {
    return this->call([&] {
      const std::vector<uint8_t>& pdf = this->wrapped().*field;
      if (pdf.empty()) return showNoticeOrFail(messages::kPdfInexistente);
      writeWholeFile(fromBstr(fileName), pdf);
    });
  }
};

}  // namespace corvel::com
