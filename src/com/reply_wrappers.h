// The reply wrappers: the four envelopes the entry object returns, the
// liquidation they hold with its head, parties and lines, and the last-voucher
// answer. All read-only; each member is one pattern of reply_patterns.h.
#pragma once

#include "com/defaults.h"
#include "com/reply_patterns.h"
#include "contract/lsp_service.h"

namespace corvel::com {

class TComprobanteAAjustar;
class TRaza;
class TLiquidacionCompraAsociada;

class TMetadata final : public ReplyWrapper<IMetadataDefaults, contract::Metadata> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_servidor(BSTR* Value) override {
    return get(Value, &Wrapped::servidor);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaHora(BSTR* Value) override {
    return dateOfStamp(Value, &Wrapped::fechaHora);
  }
};

class TCabeceraLiquidacionRespuesta final
    : public ReplyWrapper<ICabeceraLiquidacionRespuestaDefaults,
                          contract::CabeceraLiquidacionRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_codOperacion(long* Value) override {
    return get(Value, &Wrapped::codOperacion);
  }
  HRESULT STDMETHODCALLTYPE Get_cae(double* Value) override { return get(Value, &Wrapped::cae); }
  HRESULT STDMETHODCALLTYPE Get_fechaVencimientoCae(BSTR* Value) override {
    return get(Value, &Wrapped::fechaVencimientoCae);
  }
  HRESULT STDMETHODCALLTYPE Get_nroCodigoBarras(BSTR* Value) override {
    return get(Value, &Wrapped::nroCodigoBarras);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaProcesoAFIP(BSTR* Value) override {
    return get(Value, &Wrapped::fechaProcesoAFIP);
  }
};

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
  ComPtr<IComprobanteAAjustar> comprobanteAjustado_;
};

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

class TEmisorRespuesta final
    : public ReplyWrapper<IEmisorRespuestaDefaults, contract::EmisorRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_puntoVenta(long* Value) override {
    return get(Value, &Wrapped::puntoVenta);
  }
  HRESULT STDMETHODCALLTYPE Get_tipoComprobante(long* Value) override {
    return get(Value, &Wrapped::tipoComprobante);
  }
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(long* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Get_codCaracter(long* Value) override {
    return get(Value, &Wrapped::codCaracter);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaInicioActividades(BSTR* Value) override {
    return get(Value, &Wrapped::fechaInicioActividades);
  }
  HRESULT STDMETHODCALLTYPE Get_razonSocial(BSTR* Value) override {
    return get(Value, &Wrapped::razonSocial);
  }
  HRESULT STDMETHODCALLTYPE Get_iibb(BSTR* Value) override { return get(Value, &Wrapped::iibb); }
  HRESULT STDMETHODCALLTYPE Get_domicilioPuntoVenta(BSTR* Value) override {
    return get(Value, &Wrapped::domicilioPuntoVenta);
  }
  HRESULT STDMETHODCALLTYPE Get_situacionIVA(BSTR* Value) override {
    return get(Value, &Wrapped::situacionIVA);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRUCA(long* Value) override {
    return get(Value, &Wrapped::nroRUCA);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRenspa(BSTR* Value) override {
    return get(Value, &Wrapped::nroRenspa);
  }
  HRESULT STDMETHODCALLTYPE Get_cuitAutorizado(double* Value) override {
    return get(Value, &Wrapped::cuitAutorizado);
  }
  HRESULT STDMETHODCALLTYPE Get_nombreAutorizado(BSTR* Value) override {
    return get(Value, &Wrapped::nombreAutorizado);
  }
};

class TReceptorRespuesta final
    : public ReplyWrapper<IReceptorRespuestaDefaults, contract::ReceptorRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_CUIT(double* Value) override { return get(Value, &Wrapped::cuit); }
  HRESULT STDMETHODCALLTYPE Get_nombre(BSTR* Value) override {
    return get(Value, &Wrapped::nombre);
  }
  HRESULT STDMETHODCALLTYPE Get_codCaracter(long* Value) override {
    return get(Value, &Wrapped::codCaracter);
  }
  HRESULT STDMETHODCALLTYPE Get_iibb(BSTR* Value) override { return get(Value, &Wrapped::iibb); }
  HRESULT STDMETHODCALLTYPE Get_fechaInicioActividades(BSTR* Value) override {
    return get(Value, &Wrapped::fechaInicioActividades);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRenspa(BSTR* Value) override {
    return get(Value, &Wrapped::nroRenspa);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRUCA(long* Value) override {
    return get(Value, &Wrapped::nroRUCA);
  }
  HRESULT STDMETHODCALLTYPE Get_cuitAutorizado(double* Value) override {
    return get(Value, &Wrapped::cuitAutorizado);
  }
  HRESULT STDMETHODCALLTYPE Get_nombreAutorizado(BSTR* Value) override {
    return get(Value, &Wrapped::nombreAutorizado);
  }
  HRESULT STDMETHODCALLTYPE Get_situacionIVA(BSTR* Value) override {
    return get(Value, &Wrapped::situacionIVA);
  }
  HRESULT STDMETHODCALLTYPE Get_domicilio(BSTR* Value) override {
    return get(Value, &Wrapped::domicilio);
  }
  HRESULT STDMETHODCALLTYPE Get_nombreLocalidad(BSTR* Value) override {
    return get(Value, &Wrapped::nombreLocalidad);
  }
  HRESULT STDMETHODCALLTYPE Get_codProvincia(long* Value) override {
    return get(Value, &Wrapped::codProvincia);
  }
  HRESULT STDMETHODCALLTYPE Get_codigoPostal(long* Value) override {
    return get(Value, &Wrapped::codigoPostal);
  }
};

class TFrigorificoRespuesta final
    : public ReplyWrapper<IFrigorificoRespuestaDefaults, contract::FrigorificoRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_CUIT(double* Value) override { return get(Value, &Wrapped::cuit); }
  HRESULT STDMETHODCALLTYPE Get_razonSocial(BSTR* Value) override {
    return get(Value, &Wrapped::razonSocial);
  }
  HRESULT STDMETHODCALLTYPE Get_nroPlanta(long* Value) override {
    return get(Value, &Wrapped::nroPlanta);
  }
};

class TDatosLiquidacionRespuesta final
    : public ReplyWrapper<IDatosLiquidacionRespuestaDefaults, contract::DatosLiquidacionRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_fechaComprobante(BSTR* Value) override {
    return get(Value, &Wrapped::fechaComprobante);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaOperacion(BSTR* Value) override {
    return get(Value, &Wrapped::fechaOperacion);
  }
  HRESULT STDMETHODCALLTYPE Get_lugarRealizacion(BSTR* Value) override {
    return get(Value, &Wrapped::lugarRealizacion);
  }
  HRESULT STDMETHODCALLTYPE Get_codMotivo(long* Value) override {
    return get(Value, &Wrapped::codMotivo);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaRecepcion(BSTR* Value) override {
    return get(Value, &Wrapped::fechaRecepcion);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaFaena(BSTR* Value) override {
    return get(Value, &Wrapped::fechaFaena);
  }
  HRESULT STDMETHODCALLTYPE Get_frigorifico(IFrigorificoRespuesta** Value) override {
    return wrappedChild<TFrigorificoRespuesta>(Value, frigorifico_, &Wrapped::frigorifico);
  }

 private:
  ComPtr<IFrigorificoRespuesta> frigorifico_;
};

class TGuiaRespuesta final : public ReplyWrapper<IGuiaRespuestaDefaults, contract::GuiaRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_nroGuia(BSTR* Value) override {
    return get(Value, &Wrapped::nroGuia);
  }
};

class TDTERespuesta final : public ReplyWrapper<IDTERespuestaDefaults, contract::DTERespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_nroDTE(BSTR* Value) override {
    return get(Value, &Wrapped::nroDTE);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRenspa(BSTR* Value) override {
    return get(Value, &Wrapped::nroRenspa);
  }
};

class TItemDetalleLiquidacionRespuesta final
    : public ReplyWrapper<IItemDetalleLiquidacionRespuestaDefaults,
                          contract::ItemDetalleLiquidacionRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_nroItem(long* Value) override {
    return get(Value, &Wrapped::nroItem);
  }
  HRESULT STDMETHODCALLTYPE Get_cuitCliente(double* Value) override {
    return get(Value, &Wrapped::cuitCliente);
  }
  HRESULT STDMETHODCALLTYPE Get_codCategoria(long* Value) override {
    return get(Value, &Wrapped::codCategoria);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidad(long* Value) override {
    return get(Value, &Wrapped::cantidad);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidadCabezas(long* Value) override {
    return get(Value, &Wrapped::cantidadCabezas);
  }
  HRESULT STDMETHODCALLTYPE Get_Raza(IRaza** Value) override;
  HRESULT STDMETHODCALLTYPE Get_tipoLiquidacion(long* Value) override {
    return get(Value, &Wrapped::tipoLiquidacion);
  }
  HRESULT STDMETHODCALLTYPE Get_precioUnitario(double* Value) override {
    return get(Value, &Wrapped::precioUnitario);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuotaIVA(double* Value) override {
    return get(Value, &Wrapped::alicuotaIVA);
  }
  HRESULT STDMETHODCALLTYPE Get_nroTropa(double* Value) override {
    return get(Value, &Wrapped::nroTropa);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidadKgVivo(double* Value) override {
    return get(Value, &Wrapped::cantidadKgVivo);
  }
  HRESULT STDMETHODCALLTYPE Get_precioRecupero(double* Value) override {
    return get(Value, &Wrapped::precioRecupero);
  }
  HRESULT STDMETHODCALLTYPE Get_codCorte(long* Value) override {
    return get(Value, &Wrapped::codCorte);
  }
  HRESULT STDMETHODCALLTYPE Get_unidadMedida(BSTR* Value) override {
    return get(Value, &Wrapped::unidadMedida);
  }
  HRESULT STDMETHODCALLTYPE Get_importeBruto(double* Value) override {
    return get(Value, &Wrapped::importeBruto);
  }
  HRESULT STDMETHODCALLTYPE Get_importeIVA(double* Value) override {
    return get(Value, &Wrapped::importeIVA);
  }
  HRESULT STDMETHODCALLTYPE Get_promedioKgVivo(double* Value) override {
    return get(Value, &Wrapped::promedioKgVivo);
  }
  HRESULT STDMETHODCALLTYPE Get_promedioUM(double* Value) override {
    return get(Value, &Wrapped::promedioUM);
  }
  HRESULT STDMETHODCALLTYPE Get_rinde(double* Value) override {
    return get(Value, &Wrapped::rinde);
  }
  HRESULT STDMETHODCALLTYPE Get_precioKgVivo(double* Value) override {
    return get(Value, &Wrapped::precioKgVivo);
  }
  HRESULT STDMETHODCALLTYPE Get_importeTotal(double* Value) override {
    return get(Value, &Wrapped::importeTotal);
  }
  HRESULT STDMETHODCALLTYPE
  Get_LiquidacionCompraAsociada(long Indice, ILiquidacionCompraAsociada** Value) override;

 private:
  ComPtr<IRaza> raza_;
};

class TGastoRespuesta final
    : public ReplyWrapper<IGastoRespuestaDefaults, contract::GastoRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_codGasto(long* Value) override {
    return get(Value, &Wrapped::codGasto);
  }
  HRESULT STDMETHODCALLTYPE Get_descripcion(BSTR* Value) override {
    return get(Value, &Wrapped::descripcion);
  }
  HRESULT STDMETHODCALLTYPE Get_baseImponible(double* Value) override {
    return get(Value, &Wrapped::baseImponible);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuota(double* Value) override {
    return get(Value, &Wrapped::alicuota);
  }
  HRESULT STDMETHODCALLTYPE Get_importe(double* Value) override {
    return get(Value, &Wrapped::importe);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuotaIVA(double* Value) override {
    return get(Value, &Wrapped::alicuotaIVA);
  }
  HRESULT STDMETHODCALLTYPE Get_importeIVA(double* Value) override {
    return get(Value, &Wrapped::importeIVA);
  }
};

class TTributoRespuesta final
    : public ReplyWrapper<ITributoRespuestaDefaults, contract::TributoRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_codTributo(long* Value) override {
    return get(Value, &Wrapped::codTributo);
  }
  HRESULT STDMETHODCALLTYPE Get_descripcion(BSTR* Value) override {
    return get(Value, &Wrapped::descripcion);
  }
  HRESULT STDMETHODCALLTYPE Get_baseImponible(double* Value) override {
    return get(Value, &Wrapped::baseImponible);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuota(double* Value) override {
    return get(Value, &Wrapped::alicuota);
  }
  HRESULT STDMETHODCALLTYPE Get_importe(double* Value) override {
    return get(Value, &Wrapped::importe);
  }
};

class TLiquidacionDetalleRespuesta final
    : public ReplyWrapper<ILiquidacionDetalleRespuestaDefaults,
                          contract::LiquidacionDetalleRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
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
  HRESULT STDMETHODCALLTYPE Get_hayErrores(VARIANT_BOOL* Value) override {
    return hayErrores(Value, &Wrapped::errores);
  }
  HRESULT STDMETHODCALLTYPE Get_errores(BSTR* Value) override {
    return errores(Value, &Wrapped::errores);
  }
  HRESULT STDMETHODCALLTYPE guardarPDF(BSTR nombreArchivo) override {
    return savePdf(nombreArchivo, &Wrapped::pdf);
  }

 private:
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
  HRESULT STDMETHODCALLTYPE Get_respuesta(ILiquidacionDetalleRespuesta** Value) override {
    return this->template wrappedChild<TLiquidacionDetalleRespuesta>(Value, respuesta_,
                                                                     &Message::respuesta);
  }

 private:
  ComPtr<ILiquidacionDetalleRespuesta> respuesta_;
};

class TGenerarLiquidacionResp final : public LiquidacionEnvelope<IGenerarLiquidacionRespDefaults,
                                                                 contract::GenerarLiquidacionResp> {
 public:
  using LiquidacionEnvelope::LiquidacionEnvelope;
};

class TGenerarAjusteResp final
    : public LiquidacionEnvelope<IGenerarAjusteRespDefaults, contract::GenerarAjusteResp> {
 public:
  using LiquidacionEnvelope::LiquidacionEnvelope;
};

class TConsultarLiquidacionPorNroComprobanteResp final
    : public LiquidacionEnvelope<IConsultarLiquidacionPorNroComprobanteRespDefaults,
                                 contract::ConsultarLiquidacionPorNroComprobanteResp> {
 public:
  using LiquidacionEnvelope::LiquidacionEnvelope;
};

class TConsultarUltNroComprobantePorPtoVtaRespuesta final
    : public ReplyWrapper<IConsultarUltNroComprobantePorPtoVtaRespuestaDefaults,
                          contract::ConsultarUltNroComprobantePorPtoVtaRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(double* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Get_errores(BSTR* Value) override {
    return errores(Value, &Wrapped::errores);
  }
  HRESULT STDMETHODCALLTYPE Get_Metadata(IMetadata** Value) override {
    return wrappedChild<TMetadata>(Value, metadata_, &Wrapped::metadata);
  }
  HRESULT STDMETHODCALLTYPE Get_hayErrores(VARIANT_BOOL* Value) override {
    return hayErrores(Value, &Wrapped::errores);
  }

 private:
  ComPtr<IMetadata> metadata_;
};

class TConsultarUltimoNroComprobantePorPtoVtaResp final
    : public ReplyWrapper<IConsultarUltimoNroComprobantePorPtoVtaRespDefaults,
                          contract::ConsultarUltimoNroComprobantePorPtoVtaResp> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE
  Get_respuesta(IConsultarUltNroComprobantePorPtoVtaRespuesta** Value) override {
    return wrappedChild<TConsultarUltNroComprobantePorPtoVtaRespuesta>(Value, respuesta_,
                                                                       &Wrapped::respuesta);
  }

 private:
  ComPtr<IConsultarUltNroComprobantePorPtoVtaRespuesta> respuesta_;
};

}  // namespace corvel::com
