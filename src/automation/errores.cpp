#include "automation/errores.h"

namespace corvel::automation {

std::u16string erroresText(const contract::Errores* errores) {
  std::u16string text;
  if (!errores) return text;
  int32_t count = errores->GetCodigoDescripcionArrayLength();
  size_t size = 0;
  for (const auto& entry : errores->error)
    if (entry) size += entry->codigo.size() + entry->descripcion.size() + 2;
  text.reserve(size);
  for (int32_t i = 0; i < count; ++i) {
    if (!text.empty()) text += u'\n';
    // A position the reply left empty reads as an entry with empty texts.
    if (const contract::CodigoDescripcion* entry = errores->GetCodigoDescripcionArray(i)) {
      text += entry->codigo;
      text += u',';
      text += entry->descripcion;
    } else {
      text += u',';
    }
  }
  return text;
}

}  // namespace corvel::automation
