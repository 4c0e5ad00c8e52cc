// Wrappers of an adjustment request: the root, which holds a whole
// generarAjuste message, its issuer, the voucher to adjust, the adjusted items
// and the physical, monetary and financial adjustments.
#pragma once

#include "com/request_lines.h"

namespace corvel::com {

// Also the adjusted voucher of a reply, whose puts change only the reply in memory.
class TComprobanteAAjustar final
    : public Wrapper<IComprobanteAAjustarDefaults, contract::ComprobanteAAjustar> {
 public:
  using Wrapper::Wrapper;
  // Get and put each take a member pointer, so a property here is only a binding between a COM
  // name and a field. The order of these overrides does not affect the COM layout, which the
  // interface's own declaration fixes.
  HRESULT STDMETHODCALLTYPE Get_tipoComprobante(long* Value) override {
    return get(Value, &Wrapped::tipoComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_tipoComprobante(long Value) override {
    return put(&Wrapped::tipoComprobante, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_puntoVenta(long* Value) override {
    return get(Value, &Wrapped::puntoVenta);
  }
  HRESULT STDMETHODCALLTYPE Set_puntoVenta(long Value) override {
    return put(&Wrapped::puntoVenta, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(long* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_nroComprobante(long Value) override {
    return put(&Wrapped::nroComprobante, Value);
  }
};

// The voucher being adjusted hangs below the issuer: a client goes from emisor to
// ComprobanteAAjustar to reach its three numbers. The puntoVenta and nroComprobante of this class
// are separate values from those of the child.
class TEmisorAjusteSolicitud final
    : public Wrapper<IEmisorAjusteSolicitudDefaults, contract::EmisorAjusteSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_puntoVenta(long* Value) override {
    return get(Value, &Wrapped::puntoVenta);
  }
  HRESULT STDMETHODCALLTYPE Set_puntoVenta(long Value) override {
    return put(&Wrapped::puntoVenta, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(long* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_nroComprobante(long Value) override {
    return put(&Wrapped::nroComprobante, Value);
  }
  // The template argument names the concrete wrapper class, while the slot and the out parameter
  // use its interface, so clients depend only on the interface.
  HRESULT STDMETHODCALLTYPE Get_ComprobanteAAjustar(IComprobanteAAjustar** Value) override {
    return createdChild<TComprobanteAAjustar>(Value, comprobanteAAjustar_,
                                              &Wrapped::comprobanteAAjustar);
  }

 private:
  // Holds a counted reference to the child wrapper. ComPtr releases it together with this object,
  // and a client that took its own reference can still hold the child afterwards.
  ComPtr<IComprobanteAAjustar> comprobanteAAjustar_;
};

class TAjusteFisicoSolicitud final
    : public Wrapper<IAjusteFisicoSolicitudDefaults, contract::AjusteFisicoSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_cantidad(long* Value) override {
    return get(Value, &Wrapped::cantidad);
  }
  HRESULT STDMETHODCALLTYPE Set_cantidad(long Value) override {
    return put(&Wrapped::cantidad, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidadCabezas(long* Value) override {
    return get(Value, &Wrapped::cantidadCabezas);
  }
  // The getter reads the field but the put names the SetSpecified_ member. Naming the field here,
  // as cantidad does, would skip that setter; cantidadKgVivo follows the same pattern.
  HRESULT STDMETHODCALLTYPE Set_cantidadCabezas(long Value) override {
    return put(&Wrapped::SetSpecified_cantidadCabezas, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidadKgVivo(long* Value) override {
    return get(Value, &Wrapped::cantidadKgVivo);
  }
  HRESULT STDMETHODCALLTYPE Set_cantidadKgVivo(long Value) override {
    return put(&Wrapped::SetSpecified_cantidadKgVivo, Value);
  }
};

// Prices pass through as double with no rounding in these members, so a value such as 10.10, which
// has no exact binary form, travels as its nearest double.
class TAjusteMonetarioSolicitud final
    : public Wrapper<IAjusteMonetarioSolicitudDefaults, contract::AjusteMonetarioSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_precioUnitario(double* Value) override {
    return get(Value, &Wrapped::precioUnitario);
  }
  HRESULT STDMETHODCALLTYPE Set_precioUnitario(double Value) override {
    return put(&Wrapped::precioUnitario, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_precioRecupero(double* Value) override {
    return get(Value, &Wrapped::precioRecupero);
  }
  HRESULT STDMETHODCALLTYPE Set_precioRecupero(double Value) override {
    return put(&Wrapped::SetSpecified_precioRecupero, Value);
  }
};

// Combines one number with two single children and one indexed list. The single children sit in
// ComPtr slots and the list in a ListCache, matching the createdChild and cachedChild calls that
// use them.
class TItemDetalleAjusteSolicitud final
    : public Wrapper<IItemDetalleAjusteSolicitudDefaults, contract::ItemDetalleAjusteSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_nroItemAjustar(long* Value) override {
    return get(Value, &Wrapped::nroItemAjustar);
  }
  HRESULT STDMETHODCALLTYPE Set_nroItemAjustar(long Value) override {
    return put(&Wrapped::nroItemAjustar, Value);
  }
  // This class overrides no put for the child: the client receives the child wrapper and changes
  // values through that object's own properties.
  HRESULT STDMETHODCALLTYPE Get_ajusteFisico(IAjusteFisicoSolicitud** Value) override {
    return createdChild<TAjusteFisicoSolicitud>(Value, ajusteFisico_,
                                                &Wrapped::SetSpecified_ajusteFisico);
  }
  HRESULT STDMETHODCALLTYPE Get_ajusteMonetario(IAjusteMonetarioSolicitud** Value) override {
    return createdChild<TAjusteMonetarioSolicitud>(Value, ajusteMonetario_,
                                                   &Wrapped::SetSpecified_ajusteMonetario);
  }
  // Indice is passed on as received, with no check or shift in this member. The quoted name is
  // plain text that the compiler cannot match to the two member pointers, so a rename must change
  // all three.
  HRESULT STDMETHODCALLTYPE Get_ajusteCompraAsociada(long Indice,
                                                     ILiquidacionCompraAsociada** Value) override {
    return cachedChild<TLiquidacionCompraAsociada>(
        Indice, Value, ajusteCompraAsociada_, "ajusteCompraAsociada",
        &Wrapped::ajusteCompraAsociada, &Wrapped::SetSpecified_ajusteCompraAsociada);
  }

 private:
  ListCache<ILiquidacionCompraAsociada> ajusteCompraAsociada_;
  ComPtr<IAjusteFisicoSolicitud> ajusteFisico_;
  ComPtr<IAjusteMonetarioSolicitud> ajusteMonetario_;
};

class TAjusteFinancieroSolicitud final
    : public Wrapper<IAjusteFinancieroSolicitudDefaults, contract::AjusteFinancieroSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_gasto(long Indice, IGastosolicitud** Value) override {
    return cachedChild<TGastosolicitud>(Indice, Value, gasto_, "gasto", &Wrapped::gasto,
                                        &Wrapped::SetSpecified_gasto);
  }
  // Has its own cache next to that of gasto, because the elements implement different interfaces:
  // the same Indice on the two properties names unrelated elements.
  HRESULT STDMETHODCALLTYPE Get_tributo(long Indice, ITributoSolicitud** Value) override {
    return cachedChild<TTributoSolicitud>(Indice, Value, tributo_, "tributo", &Wrapped::tributo,
                                          &Wrapped::SetSpecified_tributo);
  }

 private:
  ListCache<IGastosolicitud> gasto_;
  ListCache<ITributoSolicitud> tributo_;
};

// The root of an adjustment request. Its members reach the message's
// solicitud; only the entry object's send fills the message's auth.
class TGenerarAjusteReq final
    : public Wrapper<IGenerarAjusteReqDefaults, contract::GenerarAjusteSolicitud> {
 public:
  // Declaring the constructor below suppresses the implicit default one, so it is requested
  // explicitly. Unlike the other wrappers here, this class does not inherit Wrapper's
  // constructors, because it starts from the whole message and not from the part it wraps.
  TGenerarAjusteReq() = default;
  // A root over `message`, whose ownership it shares.
  explicit TGenerarAjusteReq(std::shared_ptr<contract::GenerarAjusteReq> message);

  // A root over a new message with an empty auth and solicitud; `*message`
  // receives the message, for the entry object to send.
  static ComPtr<IGenerarAjusteReq> createNew(std::shared_ptr<contract::GenerarAjusteReq>* message);

  // By COM's rules for out parameters, the client owns the returned BSTR and frees it with
  // SysFreeString.
  HRESULT STDMETHODCALLTYPE Get_tipoAjuste(BSTR* Value) override {
    return get(Value, &Wrapped::tipoAjuste);
  }
  // The incoming BSTR stays the client's under COM's rules, so nothing on this path may free it.
  HRESULT STDMETHODCALLTYPE Set_tipoAjuste(BSTR Value) override {
    return put(&Wrapped::tipoAjuste, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaComprobante(BSTR* Value) override {
    return get(Value, &Wrapped::fechaComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_fechaComprobante(BSTR Value) override {
    return put(&Wrapped::fechaComprobante, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_emisor(IEmisorAjusteSolicitud** Value) override {
    return createdChild<TEmisorAjusteSolicitud>(Value, emisor_, &Wrapped::emisor);
  }
  HRESULT STDMETHODCALLTYPE
  Get_itemDetalleAjusteLiquidacion(long Indice, IItemDetalleAjusteSolicitud** Value) override {
    return cachedChild<TItemDetalleAjusteSolicitud>(
        Indice, Value, itemDetalleAjusteLiquidacion_, "itemDetalleAjusteLiquidacion",
        &Wrapped::itemDetalleAjusteLiquidacion,
        &Wrapped::SetSpecified_itemDetalleAjusteLiquidacion);
  }
  HRESULT STDMETHODCALLTYPE Get_ajusteFinanciero(IAjusteFinancieroSolicitud** Value) override {
    return createdChild<TAjusteFinancieroSolicitud>(Value, ajusteFinanciero_,
                                                    &Wrapped::SetSpecified_ajusteFinanciero);
  }
  HRESULT STDMETHODCALLTYPE Get_datosAdicionales(BSTR* Value) override {
    return get(Value, &Wrapped::datosAdicionales);
  }
  // The only text put of the root that goes through a setter; tipoAjuste and fechaComprobante name
  // their fields directly.
  HRESULT STDMETHODCALLTYPE Set_datosAdicionales(BSTR Value) override {
    return put(&Wrapped::SetSpecified_datosAdicionales, Value);
  }

 private:
  ComPtr<IAjusteFinancieroSolicitud> ajusteFinanciero_;
  ComPtr<IEmisorAjusteSolicitud> emisor_;
  ListCache<IItemDetalleAjusteSolicitud> itemDetalleAjusteLiquidacion_;
};

}  // namespace corvel::com
