// The reply members whose children are wrappers the request side shares.
#include "com/reply_wrappers.h"

#include "com/classes.h"

namespace corvel::com {

// The body stands here because wrappedChild needs the complete TComprobanteAAjustar, which the
// header only declares.
HRESULT STDMETHODCALLTYPE TAjusteRespuesta::Get_comprobanteAjustado(IComprobanteAAjustar** Value) {
  return wrappedChild<TComprobanteAAjustar>(Value, comprobanteAjustado_,
                                            &Wrapped::comprobanteAjustado);
}

// Cached in raza_, so repeated calls on one item return the same wrapper.
HRESULT STDMETHODCALLTYPE TItemDetalleLiquidacionRespuesta::Get_Raza(IRaza** Value) {
  return wrappedChild<TRaza>(Value, raza_, &Wrapped::raza);
}

// The list and its SetSpecified function are passed as a pair and must belong to the same contract
// member.
HRESULT STDMETHODCALLTYPE TItemDetalleLiquidacionRespuesta::Get_LiquidacionCompraAsociada(
    long Indice, ILiquidacionCompraAsociada** Value) {
  return uncachedChild<TLiquidacionCompraAsociada>(
      Indice, Value, &Wrapped::liquidacionCompraAsociada,
      &Wrapped::SetSpecified_liquidacionCompraAsociada);
}

}  // namespace corvel::com
