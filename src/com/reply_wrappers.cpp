// The reply member that the identity table marks hand-written: the PDF save.
#include "com/wrapper_classes.h"

namespace corvel::com {

HRESULT STDMETHODCALLTYPE TLiquidacionDetalleRespuesta::guardarPDF(BSTR nombreArchivo) {
  return savePdf(nombreArchivo, &Wrapped::pdf);
}

}  // namespace corvel::com
