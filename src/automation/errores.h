// The error list of a reply as the text clients read.
#pragma once

#include <string>

#include "contract/lsp_service.h"

namespace corvel::automation {

// One "codigo,descripcion" per entry, joined by line feeds, nothing after the
// last; empty when the reply holds no `Errores` element or no entries.
std::u16string erroresText(const contract::Errores* errores);

}  // namespace corvel::automation
