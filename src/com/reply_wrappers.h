// The reply wrappers: the four envelopes the entry object returns, the
// liquidation they hold with its head (its parties and lines are in
// reply_lines.h), and the last-voucher answer. All read-only; each member is
// one pattern of wrapper.h or reply_patterns.h.
#pragma once

#include "com/defaults.h"
#include "com/reply_lines.h"
#include "com/reply_patterns.h"
#include "contract/lsp_service.h"

namespace corvel::com {

// Declared only, as TAjusteRespuesta needs no more than the name; the member that builds the
// wrapper is defined in reply_wrappers.cpp.
class TComprobanteAAjustar;

// Used by both the liquidation and the last-voucher answer, each with a cached wrapper of its own,
// so a change here shows in both.
class TMetadata final : public ReplyWrapper<IMetadataDefaults, contract::Metadata> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_servidor(BSTR* Value) override {
    return get(Value, &Wrapped::servidor);
  }
  // Shows only the date, taken after the shift to local time: 01:30 UTC at an offset of -180
  // minutes is 22:30 of the day before, so the earlier date is returned. A reply without a stamp
  // raises the kNoValue error instead of giving an empty text.
  HRESULT STDMETHODCALLTYPE Get_fechaHora(BSTR* Value) override {
    return dateOfStamp(Value, &Wrapped::fechaHora);
  }
};

// Values only, with no child objects and so no cache fields.
class TCabeceraLiquidacionRespuesta final
    : public ReplyWrapper<ICabeceraLiquidacionRespuestaDefaults,
                          contract::CabeceraLiquidacionRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_codOperacion(long* Value) override {
    return get(Value, &Wrapped::codOperacion);
  }
  // A CAE has 14 digits, too many for a 32-bit long but well within the whole numbers that a
  // double holds exactly.
  HRESULT STDMETHODCALLTYPE Get_cae(double* Value) override { return get(Value, &Wrapped::cae); }
  HRESULT STDMETHODCALLTYPE Get_fechaVencimientoCae(BSTR* Value) override {
    return get(Value, &Wrapped::fechaVencimientoCae);
  }
  HRESULT STDMETHODCALLTYPE Get_nroCodigoBarras(BSTR* Value) override {
    return get(Value, &Wrapped::nroCodigoBarras);
  }
  // Goes through get and not through dateOfStamp, so unlike TMetadata's fechaHora it is not
  // converted to local time here.
  HRESULT STDMETHODCALLTYPE Get_fechaProcesoAFIP(BSTR* Value) override {
    return get(Value, &Wrapped::fechaProcesoAFIP);
  }
};

// Present for the client even when the reply carries no adjustment: wrappedChild then builds it
// over nothing. A client has to judge by the values it reads, not by whether it received an
// object.
class TAjusteRespuesta final
    : public ReplyWrapper<IAjusteRespuestaDefaults, contract::AjusteRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_tipoAjuste(BSTR* Value) override {
    return get(Value, &Wrapped::tipoAjuste);
  }
  HRESULT STDMETHODCALLTYPE Get_modoAjuste(BSTR* Value) override {
    return get(Value, &Wrapped::modoAjuste);
  }
  HRESULT STDMETHODCALLTYPE Get_comprobanteAjustado(IComprobanteAAjustar** Value) override;

 private:
  // Filled by the first Get_comprobanteAjustado call and released with this object.
  ComPtr<IComprobanteAAjustar> comprobanteAjustado_;
};

// The totals are contract members of their own. No getter adds up items, gastos or tributos, so a
// difference between the lines and these sums comes from the reply and is not corrected here.
class TResumenTotalesRespuesta final
    : public ReplyWrapper<IResumenTotalesRespuestaDefaults, contract::ResumenTotalesRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_importeBruto(double* Value) override {
    return get(Value, &Wrapped::importeBruto);
  }
  HRESULT STDMETHODCALLTYPE Get_importeIVASobreBruto(double* Value) override {
    return get(Value, &Wrapped::importeIVASobreBruto);
  }
  HRESULT STDMETHODCALLTYPE Get_importeTotalGastos(double* Value) override {
    return get(Value, &Wrapped::importeTotalGastos);
  }
  HRESULT STDMETHODCALLTYPE Get_importeIVASobreGastos(double* Value) override {
    return get(Value, &Wrapped::importeIVASobreGastos);
  }
  HRESULT STDMETHODCALLTYPE Get_importeTotalTributos(double* Value) override {
    return get(Value, &Wrapped::importeTotalTributos);
  }
  HRESULT STDMETHODCALLTYPE Get_importeTotalNeto(double* Value) override {
    return get(Value, &Wrapped::importeTotalNeto);
  }
};

// The root of a returned liquidation, from which a client reaches every other part. Single parts
// go through wrappedChild with a cache field each, and lists go through uncachedChild with an
// index. The inline bodies need complete child classes, so the children are defined above or in
// reply_lines.h; a child that can only be declared needs its body in the .cpp file.
class TLiquidacionDetalleRespuesta final
    : public ReplyWrapper<ILiquidacionDetalleRespuestaDefaults,
                          contract::LiquidacionDetalleRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  // The template argument, the cache field and the contract member must all name the same part.
  // The first call builds the wrapper, and later calls return it from the cache.
  HRESULT STDMETHODCALLTYPE Get_cabecera(ICabeceraLiquidacionRespuesta** Value) override {
    return wrappedChild<TCabeceraLiquidacionRespuesta>(Value, cabecera_, &Wrapped::cabecera);
  }
  HRESULT STDMETHODCALLTYPE Get_ajuste(IAjusteRespuesta** Value) override {
    return wrappedChild<TAjusteRespuesta>(Value, ajuste_, &Wrapped::ajuste);
  }
  HRESULT STDMETHODCALLTYPE Get_emisor(IEmisorRespuesta** Value) override {
    return wrappedChild<TEmisorRespuesta>(Value, emisor_, &Wrapped::emisor);
  }
  HRESULT STDMETHODCALLTYPE Get_receptor(IReceptorRespuesta** Value) override {
    return wrappedChild<TReceptorRespuesta>(Value, receptor_, &Wrapped::receptor);
  }
  HRESULT STDMETHODCALLTYPE Get_datosLiquidacion(IDatosLiquidacionRespuesta** Value) override {
    return wrappedChild<TDatosLiquidacionRespuesta>(Value, datosLiquidacion_,
                                                    &Wrapped::datosLiquidacion);
  }
  // Lists pass the vector's member pointer together with its SetSpecified function, and both must
  // belong to the same list. No cache field is involved, in contrast to the single parts above.
  HRESULT STDMETHODCALLTYPE Get_guia(long Indice, IGuiaRespuesta** Value) override {
    return uncachedChild<TGuiaRespuesta>(Indice, Value, &Wrapped::guia,
                                         &Wrapped::SetSpecified_guia);
  }
  HRESULT STDMETHODCALLTYPE Get_dte(long Indice, IDTERespuesta** Value) override {
    return uncachedChild<TDTERespuesta>(Indice, Value, &Wrapped::dte, &Wrapped::SetSpecified_dte);
  }
  HRESULT STDMETHODCALLTYPE
  Get_itemDetalleLiquidacion(long Indice, IItemDetalleLiquidacionRespuesta** Value) override {
    return uncachedChild<TItemDetalleLiquidacionRespuesta>(
        Indice, Value, &Wrapped::itemDetalleLiquidacion,
        &Wrapped::SetSpecified_itemDetalleLiquidacion);
  }
  HRESULT STDMETHODCALLTYPE Get_gasto(long Indice, IGastoRespuesta** Value) override {
    return uncachedChild<TGastoRespuesta>(Indice, Value, &Wrapped::gasto,
                                          &Wrapped::SetSpecified_gasto);
  }
  HRESULT STDMETHODCALLTYPE Get_tributo(long Indice, ITributoRespuesta** Value) override {
    return uncachedChild<TTributoRespuesta>(Indice, Value, &Wrapped::tributo,
                                            &Wrapped::SetSpecified_tributo);
  }
  HRESULT STDMETHODCALLTYPE Get_datosAdicionales(BSTR* Value) override {
    return get(Value, &Wrapped::datosAdicionales);
  }
  HRESULT STDMETHODCALLTYPE Get_resumenTotales(IResumenTotalesRespuesta** Value) override {
    return wrappedChild<TResumenTotalesRespuesta>(Value, resumenTotales_, &Wrapped::resumenTotales);
  }
  HRESULT STDMETHODCALLTYPE Get_Metadata(IMetadata** Value) override {
    return wrappedChild<TMetadata>(Value, metadata_, &Wrapped::metadata);
  }
  // Builds the same text as Get_errores and tests whether it is empty, so the two cannot disagree:
  // True here means that Get_errores has something to show. The text is built anew on each call.
  HRESULT STDMETHODCALLTYPE Get_hayErrores(VARIANT_BOOL* Value) override {
    return hayErrores(Value, &Wrapped::errores);
  }
  HRESULT STDMETHODCALLTYPE Get_errores(BSTR* Value) override {
    return errores(Value, &Wrapped::errores);
  }
  // With no PDF bytes in the reply, the user sees a notice and no file is created or changed.
  // Otherwise the named file is created or replaced, and a relative name is resolved against the
  // process's current folder.
  HRESULT STDMETHODCALLTYPE guardarPDF(BSTR nombreArchivo) override {
    return savePdf(nombreArchivo, &Wrapped::pdf);
  }

 private:
  // One cache per single part, each empty until its getter is first called. The lists have none,
  // so a new list needs no field here while a new single part does.
  ComPtr<IAjusteRespuesta> ajuste_;
  ComPtr<ICabeceraLiquidacionRespuesta> cabecera_;
  ComPtr<IDatosLiquidacionRespuesta> datosLiquidacion_;
  ComPtr<IEmisorRespuesta> emisor_;
  ComPtr<IMetadata> metadata_;
  ComPtr<IReceptorRespuesta> receptor_;
  ComPtr<IResumenTotalesRespuesta> resumenTotales_;
};

// The envelopes of the three operations that return a liquidation.
template <class Defaults, class Message>
class LiquidacionEnvelope : public ReplyWrapper<Defaults, Message> {
 public:
  using ReplyWrapper<Defaults, Message>::ReplyWrapper;
  // The explicit this->template is needed because the base depends on the template parameters, so
  // the compiler cannot look up wrappedChild by itself. &Message::respuesta may point to a member
  // of the message's base class; wrappedChild deduces that class as Owner.
  HRESULT STDMETHODCALLTYPE Get_respuesta(ILiquidacionDetalleRespuesta** Value) override {
    return this->template wrappedChild<TLiquidacionDetalleRespuesta>(Value, respuesta_,
                                                                     &Message::respuesta);
  }

 private:
  ComPtr<ILiquidacionDetalleRespuesta> respuesta_;
};

// Adds nothing to the envelope but its interface and message type. Behaviour placed in
// LiquidacionEnvelope reaches all three envelopes at once; behaviour placed here reaches this one
// only.
class TGenerarLiquidacionResp final : public LiquidacionEnvelope<IGenerarLiquidacionRespDefaults,
                                                                 contract::GenerarLiquidacionResp> {
 public:
  using LiquidacionEnvelope::LiquidacionEnvelope;
};

// The message type must have a respuesta member holding the same detail type as the other
// envelopes, since Get_respuesta wraps it in TLiquidacionDetalleRespuesta.
class TGenerarAjusteResp final
    : public LiquidacionEnvelope<IGenerarAjusteRespDefaults, contract::GenerarAjusteResp> {
 public:
  using LiquidacionEnvelope::LiquidacionEnvelope;
};

// A class of its own although the content matches the other two, as it implements a different
// interface.
class TConsultarLiquidacionPorNroComprobanteResp final
    : public LiquidacionEnvelope<IConsultarLiquidacionPorNroComprobanteRespDefaults,
                                 contract::ConsultarLiquidacionPorNroComprobanteResp> {
 public:
  using LiquidacionEnvelope::LiquidacionEnvelope;
};

// The inner part of the last-voucher answer, held by the envelope below. The names are close: this
// one ends in Respuesta and carries the values, while the envelope ends in Resp and carries only
// this object.
class TConsultarUltNroComprobantePorPtoVtaRespuesta final
    : public ReplyWrapper<IConsultarUltNroComprobantePorPtoVtaRespuestaDefaults,
                          contract::ConsultarUltNroComprobantePorPtoVtaRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  // A double here, while TEmisorRespuesta returns its nroComprobante as a long, so a client that
  // stores both in one variable needs the wider type.
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(double* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Get_errores(BSTR* Value) override {
    return errores(Value, &Wrapped::errores);
  }
  HRESULT STDMETHODCALLTYPE Get_Metadata(IMetadata** Value) override {
    return wrappedChild<TMetadata>(Value, metadata_, &Wrapped::metadata);
  }
  // Same test as in TLiquidacionDetalleRespuesta: True exactly when the text from Get_errores is
  // not empty.
  HRESULT STDMETHODCALLTYPE Get_hayErrores(VARIANT_BOOL* Value) override {
    return hayErrores(Value, &Wrapped::errores);
  }

 private:
  ComPtr<IMetadata> metadata_;
};

// Does not use LiquidacionEnvelope, because that template always wraps respuesta in
// TLiquidacionDetalleRespuesta and this message holds a different type.
class TConsultarUltimoNroComprobantePorPtoVtaResp final
    : public ReplyWrapper<IConsultarUltimoNroComprobantePorPtoVtaRespDefaults,
                          contract::ConsultarUltimoNroComprobantePorPtoVtaResp> {
 public:
  using ReplyWrapper::ReplyWrapper;
  // Returns an object even when the message has no respuesta, so receiving one does not prove that
  // the service answered with a number.
  HRESULT STDMETHODCALLTYPE
  Get_respuesta(IConsultarUltNroComprobantePorPtoVtaRespuesta** Value) override {
    return wrappedChild<TConsultarUltNroComprobantePorPtoVtaRespuesta>(Value, respuesta_,
                                                                       &Wrapped::respuesta);
  }

 private:
  // Keeps the inner wrapper, and with it the metadata_ cached inside, alive between calls.
  ComPtr<IConsultarUltNroComprobantePorPtoVtaRespuesta> respuesta_;
};

}  // namespace corvel::com
