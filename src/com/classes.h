// The library's 40 classes. A member a class does not override fails through
// its interface's defaults (defaults.h, generated).
#pragma once

#include "base/error.h"
#include "com/adjustment_wrappers.h"
#include "com/defaults.h"
#include "com/messages.h"
#include "com/request_wrappers.h"
#include "com/twslsp.h"

namespace corvel::com {

// A wrapper that a client created through its factory: it wraps nothing, so
// every member fails.
template <class Defaults>
class OverNothing : public Defaults {
 protected:
  [[noreturn]] void notBuilt() override { throw Error(messages::kWrapsNothing); }
};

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
class TFrigorificoRespuesta final : public OverNothing<IFrigorificoRespuestaDefaults> {};
class TConsultarUltimoNroComprobantePorPtoVtaResp final
    : public OverNothing<IConsultarUltimoNroComprobantePorPtoVtaRespDefaults> {};
class TConsultarUltNroComprobantePorPtoVtaRespuesta final
    : public OverNothing<IConsultarUltNroComprobantePorPtoVtaRespuestaDefaults> {};
class TGenerarAjusteResp final : public OverNothing<IGenerarAjusteRespDefaults> {};
class TConsultarLiquidacionPorNroComprobanteResp final
    : public OverNothing<IConsultarLiquidacionPorNroComprobanteRespDefaults> {};

}  // namespace corvel::com
