// The parties and lines of a returned liquidation: issuer, receiver,
// liquidation data with its slaughterhouse, and the entries of its lists.
// Read-only; each member is one pattern of wrapper.h or reply_patterns.h.
#pragma once

#include "com/defaults.h"
#include "com/reply_patterns.h"
#include "contract/lsp_service.h"

namespace corvel::com {

// Only declared here, like the class below. wrappedChild reads T::Interface and builds a T, which
// takes the complete class, so the members that use these two have their bodies in
// reply_wrappers.cpp, where com/classes.h is included.
class TRaza;
class TLiquidacionCompraAsociada;

// The inherited constructors are what makeObject uses when wrappedChild builds this object over a
// part of the reply. Each getter only names a contract member and leaves the reading to get, so a
// renamed contract field stops the build here. In the same way, override rejects a signature that
// differs from the interface. The order of the getters is free, since the base interface fixes the
// vtable.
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
  // Dates in this class go out as text through get. They do not pass through dateOfStamp, so no
  // shift to local time is asked for.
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
  // A CUIT has 11 digits and does not fit a 32-bit long: 20123456789 is above 2147483647. A double
  // holds whole numbers exactly up to 2^53, so no digit is lost.
  HRESULT STDMETHODCALLTYPE Get_cuitAutorizado(double* Value) override {
    return get(Value, &Wrapped::cuitAutorizado);
  }
  HRESULT STDMETHODCALLTYPE Get_nombreAutorizado(BSTR* Value) override {
    return get(Value, &Wrapped::nombreAutorizado);
  }
};

// Shares many members with the issuer wrapper but has no base in common with it beyond
// ReplyWrapper over a different contract type. A change to a member found in both, such as nroRUCA
// or situacionIVA, has to be made in each class.
class TReceptorRespuesta final
    : public ReplyWrapper<IReceptorRespuestaDefaults, contract::ReceptorRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  // The interface spells the name in capitals and the contract in lower case. override ties the
  // first spelling and the member pointer the second, so neither can be changed alone to match the
  // other.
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
  // A number, not text: leading zeros cannot survive, so 0420 and 420 would read the same.
  HRESULT STDMETHODCALLTYPE Get_codigoPostal(long* Value) override {
    return get(Value, &Wrapped::codigoPostal);
  }
};

// Built by TDatosLiquidacionRespuesta, also when the reply has no such part; the object then wraps
// nothing. The getters must therefore not touch the wrapped data themselves: forming
// &Wrapped::cuit reads no object, and the rest is left to get.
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

// Plain values plus one child object. The child is wrapped on first request only, so a client that
// never asks for it causes no extra object.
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
  // The first call creates the wrapper and stores it in frigorifico_; later calls hand out that
  // same object. Because a wrapper is made even when the part is missing, a client cannot detect
  // the absence by testing for a null pointer.
  HRESULT STDMETHODCALLTYPE Get_frigorifico(IFrigorificoRespuesta** Value) override {
    return wrappedChild<TFrigorificoRespuesta>(Value, frigorifico_, &Wrapped::frigorifico);
  }

 private:
  // Keeps its reference for as long as the parent lives. It has the interface type rather than the
  // class type because wrappedChild takes its cache as a ComPtr to T::Interface.
  ComPtr<IFrigorificoRespuesta> frigorifico_;
};

// One entry of the guia list. Get_guia of TLiquidacionDetalleRespuesta passes no cache for it, so
// state added to this class should not be expected to be there at the client's next request.
class TGuiaRespuesta final : public ReplyWrapper<IGuiaRespuestaDefaults, contract::GuiaRespuesta> {
 public:
  using ReplyWrapper::ReplyWrapper;
  HRESULT STDMETHODCALLTYPE Get_nroGuia(BSTR* Value) override {
    return get(Value, &Wrapped::nroGuia);
  }
};

// One entry of the dte list. Its nroRenspa is a contract member of its own, separate from those of
// the issuer and the receiver; nothing here compares or copies them.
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

// Combines three patterns: plain values through get, one cached child (Raza) and one indexed list
// (LiquidacionCompraAsociada). The item itself is handed out without a cache in its parent, so
// raza_ serves only calls made on this same item wrapper.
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
  // Not derived from cantidadCabezas or the other way round: each getter reads its own contract
  // member.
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
  // A double although nroItem and codCorte are long, which leaves room for whole numbers above
  // 2147483647.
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
  // Amounts are not recomputed here: no getter multiplies cantidad by precioUnitario or adds
  // importeIVA, so any rounding is that of the reply. As doubles they may lack an exact binary
  // form (0.1 has none), so clients should compare them with a tolerance.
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
  // Indice selects the entry. Unlike Raza, this member has no cache field, so clients should keep
  // the pointer they get if they depend on its identity.
  HRESULT STDMETHODCALLTYPE
  Get_LiquidacionCompraAsociada(long Indice, ILiquidacionCompraAsociada** Value) override;

 private:
  // Empty until Get_Raza is first called. The indexed list has no counterpart here, as one field
  // could not hold a wrapper per index.
  ComPtr<IRaza> raza_;
};

// Holds two rate and amount pairs, alicuota with importe and alicuotaIVA with importeIVA. All four
// go out as double, so a swapped member pointer could compile and show up only in the values.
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

// Has the same members as TGastoRespuesta apart from the code's name and the missing IVA pair. The
// interfaces are separate, so a client cannot handle entries of both lists through one early-bound
// type.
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

}  // namespace corvel::com
