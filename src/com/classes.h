// The library's 40 classes. A member a class does not override fails through
// its interface's defaults (defaults.h, generated).
#pragma once

#include "base/error.h"
#include "com/defaults.h"
#include "com/messages.h"

namespace corvel::com {

// The entry object, the one class clients create themselves.
class Twslsp final : public IwslspDefaults {};

// A wrapper that a client created through its factory: it wraps nothing, so
// every member fails.
template <class Defaults>
class OverNothing : public Defaults {
 protected:
  [[noreturn]] void notBuilt() override { throw Error(messages::kWrapsNothing); }
};

class TGenerarLiquidacionReq final : public OverNothing<IGenerarLiquidacionReqDefaults> {};
class TEmisorSolicitud final : public OverNothing<IEmisorSolicitudDefaults> {};
class TReceptorSolicitud final : public OverNothing<IReceptorSolicitudDefaults> {};
class TDatosLiquidacionSolicitud final : public OverNothing<IDatosLiquidacionSolicitudDefaults> {};
class TDteSolicitud final : public OverNothing<IDteSolicitudDefaults> {};
class TItemDetalleLiquidacionSolicitud final
    : public OverNothing<IItemDetalleLiquidacionSolicitudDefaults> {};
class TGastosolicitud final : public OverNothing<IGastosolicitudDefaults> {};
class TTributoSolicitud final : public OverNothing<ITributoSolicitudDefaults> {};
class TReceptorOperadorSolicitud final : public OverNothing<IReceptorOperadorSolicitudDefaults> {};
class TFrigorificoSolicitud final : public OverNothing<IFrigorificoSolicitudDefaults> {};
class TGuiaSolicitud final : public OverNothing<IGuiaSolicitudDefaults> {};
class TRaza final : public OverNothing<IRazaDefaults> {};
class TLiquidacionCompraAsociada final : public OverNothing<ILiquidacionCompraAsociadaDefaults> {};
class TGenerarLiquidacionResp final : public OverNothing<IGenerarLiquidacionRespDefaults> {};
class TLiquidacionDetalleRespuesta final
    : public OverNothing<ILiquidacionDetalleRespuestaDefaults> {};
class TCabeceraLiquidacionRespuesta final
    : public OverNothing<ICabeceraLiquidacionRespuestaDefaults> {};
class TAjusteRespuesta final : public OverNothing<IAjusteRespuestaDefaults> {};
class TEmisorRespuesta final : public OverNothing<IEmisorRespuestaDefaults> {};
class TReceptorRespuesta final : public OverNothing<IReceptorRespuestaDefaults> {};
class TDatosLiquidacionRespuesta final : public OverNothing<IDatosLiquidacionRespuestaDefaults> {};
class TGuiaRespuesta final : public OverNothing<IGuiaRespuestaDefaults> {};
class TDTERespuesta final : public OverNothing<IDTERespuestaDefaults> {};
class TGastoRespuesta final : public OverNothing<IGastoRespuestaDefaults> {};
class TTributoRespuesta final : public OverNothing<ITributoRespuestaDefaults> {};
class TResumenTotalesRespuesta final : public OverNothing<IResumenTotalesRespuestaDefaults> {};
class TMetadata final : public OverNothing<IMetadataDefaults> {};
class TItemDetalleLiquidacionRespuesta final
    : public OverNothing<IItemDetalleLiquidacionRespuestaDefaults> {};
class TComprobanteAAjustar final : public OverNothing<IComprobanteAAjustarDefaults> {};
class TFrigorificoRespuesta final : public OverNothing<IFrigorificoRespuestaDefaults> {};
class TConsultarUltimoNroComprobantePorPtoVtaResp final
    : public OverNothing<IConsultarUltimoNroComprobantePorPtoVtaRespDefaults> {};
class TConsultarUltNroComprobantePorPtoVtaRespuesta final
    : public OverNothing<IConsultarUltNroComprobantePorPtoVtaRespuestaDefaults> {};
class TGenerarAjusteReq final : public OverNothing<IGenerarAjusteReqDefaults> {};
class TGenerarAjusteResp final : public OverNothing<IGenerarAjusteRespDefaults> {};
class TEmisorAjusteSolicitud final : public OverNothing<IEmisorAjusteSolicitudDefaults> {};
class TItemDetalleAjusteSolicitud final : public OverNothing<IItemDetalleAjusteSolicitudDefaults> {
};
class TAjusteFinancieroSolicitud final : public OverNothing<IAjusteFinancieroSolicitudDefaults> {};
class TAjusteFisicoSolicitud final : public OverNothing<IAjusteFisicoSolicitudDefaults> {};
class TAjusteMonetarioSolicitud final : public OverNothing<IAjusteMonetarioSolicitudDefaults> {};
class TConsultarLiquidacionPorNroComprobanteResp final
    : public OverNothing<IConsultarLiquidacionPorNroComprobanteRespDefaults> {};

}  // namespace corvel::com
