// Wrappers of the line elements of a request: guides, DTE entries, items with
// their breed and associated purchases, expense and tax lines. The breed,
// associated-purchase, expense and tax wrappers also serve the reply and the
// adjustment's financial part.
#pragma once

#include "com/defaults.h"
#include "com/wrapper.h"
#include "contract/lsp_service.h"

namespace corvel::com {

// Exposes one guide line to automation clients. The pattern holds for the wrappers below too: the
// class keeps no property values itself, and each accessor passes get or put a pointer to a member
// of the wrapped contract object, so what a client sets ends up in that object. Where a setter
// names a SetSpecified_ member it has to keep doing so, because writing the plain member would
// bypass that step.
class TGuiaSolicitud final : public Wrapper<IGuiaSolicitudDefaults, contract::GuiaSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_nroGuia(BSTR* Value) override {
    return get(Value, &Wrapped::nroGuia);
  }
  HRESULT STDMETHODCALLTYPE Set_nroGuia(BSTR Value) override {
    return put(&Wrapped::nroGuia, Value);
  }
};

// The two numbers take different routes: nroDTE is written directly, nroRenspa through its
// SetSpecified_ member. The getters do not reveal this, since both read the plain member.
class TDteSolicitud final : public Wrapper<IDteSolicitudDefaults, contract::DTESolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_nroDTE(BSTR* Value) override {
    return get(Value, &Wrapped::nroDTE);
  }
  HRESULT STDMETHODCALLTYPE Set_nroDTE(BSTR Value) override { return put(&Wrapped::nroDTE, Value); }
  HRESULT STDMETHODCALLTYPE Get_nroRenspa(BSTR* Value) override {
    return get(Value, &Wrapped::nroRenspa);
  }
  HRESULT STDMETHODCALLTYPE Set_nroRenspa(BSTR Value) override {
    return put(&Wrapped::SetSpecified_nroRenspa, Value);
  }
};

// Child of an item line: TItemDetalleLiquidacionSolicitud hands it out from Get_Raza and keeps a
// reference to it. The code is written directly, the text through its SetSpecified_ member.
class TRaza final : public Wrapper<IRazaDefaults, contract::Raza> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_codRaza(long* Value) override {
    return get(Value, &Wrapped::codRaza);
  }
  HRESULT STDMETHODCALLTYPE Set_codRaza(long Value) override {
    return put(&Wrapped::codRaza, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_detalle(BSTR* Value) override {
    return get(Value, &Wrapped::detalle);
  }
  HRESULT STDMETHODCALLTYPE Set_detalle(BSTR Value) override {
    return put(&Wrapped::SetSpecified_detalle, Value);
  }
};

// Reached by index through the item's Get_LiquidacionCompraAsociada, which makes a new wrapper
// each time. Several wrappers can therefore exist for one index, so state has to stay in the
// contract object and not in fields added to this class.
class TLiquidacionCompraAsociada final
    : public Wrapper<ILiquidacionCompraAsociadaDefaults, contract::LiquidacionCompraAsociada> {
 public:
  using Wrapper::Wrapper;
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
  // A long is 32 bits on Windows, so the highest number that passes here is 2147483647. The
  // property of the same name in TEmisorSolicitud is a double, so a value taken from there may not
  // fit.
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(long* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_nroComprobante(long Value) override {
    return put(&Wrapped::nroComprobante, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroItem(long* Value) override {
    return get(Value, &Wrapped::nroItem);
  }
  HRESULT STDMETHODCALLTYPE Set_nroItem(long Value) override {
    return put(&Wrapped::nroItem, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidadAsociada(long* Value) override {
    return get(Value, &Wrapped::cantidadAsociada);
  }
  HRESULT STDMETHODCALLTYPE Set_cantidadAsociada(long Value) override {
    return put(&Wrapped::cantidadAsociada, Value);
  }
};

// Only codGasto is written directly; the other five setters go through SetSpecified_ members. The
// lower-case s in the class name follows IGastosolicitud.
class TGastosolicitud final : public Wrapper<IGastosolicitudDefaults, contract::GastoSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_codGasto(long* Value) override {
    return get(Value, &Wrapped::codGasto);
  }
  HRESULT STDMETHODCALLTYPE Set_codGasto(long Value) override {
    return put(&Wrapped::codGasto, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_descripcion(BSTR* Value) override {
    return get(Value, &Wrapped::descripcion);
  }
  HRESULT STDMETHODCALLTYPE Set_descripcion(BSTR Value) override {
    return put(&Wrapped::SetSpecified_descripcion, Value);
  }
  // No accessor here derives one amount from another: after setting baseImponible to 1000 and
  // alicuota to 10, a client still sets importe in a call of its own.
  HRESULT STDMETHODCALLTYPE Get_baseImponible(double* Value) override {
    return get(Value, &Wrapped::baseImponible);
  }
  HRESULT STDMETHODCALLTYPE Set_baseImponible(double Value) override {
    return put(&Wrapped::SetSpecified_baseImponible, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuota(double* Value) override {
    return get(Value, &Wrapped::alicuota);
  }
  HRESULT STDMETHODCALLTYPE Set_alicuota(double Value) override {
    return put(&Wrapped::SetSpecified_alicuota, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_importe(double* Value) override {
    return get(Value, &Wrapped::importe);
  }
  HRESULT STDMETHODCALLTYPE Set_importe(double Value) override {
    return put(&Wrapped::SetSpecified_importe, Value);
  }
  // Apart from the code, this is the one property that TTributoSolicitud does not have.
  HRESULT STDMETHODCALLTYPE Get_alicuotaIVA(double* Value) override {
    return get(Value, &Wrapped::alicuotaIVA);
  }
  HRESULT STDMETHODCALLTYPE Set_alicuotaIVA(double Value) override {
    return put(&Wrapped::SetSpecified_alicuotaIVA, Value);
  }
};

// Follows TGastosolicitud without alicuotaIVA and with the same split: the code directly, the rest
// through SetSpecified_ members. A change to how amounts are stored in one class usually concerns
// the other.
class TTributoSolicitud final
    : public Wrapper<ITributoSolicitudDefaults, contract::TributoSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_codTributo(long* Value) override {
    return get(Value, &Wrapped::codTributo);
  }
  HRESULT STDMETHODCALLTYPE Set_codTributo(long Value) override {
    return put(&Wrapped::codTributo, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_descripcion(BSTR* Value) override {
    return get(Value, &Wrapped::descripcion);
  }
  HRESULT STDMETHODCALLTYPE Set_descripcion(BSTR Value) override {
    return put(&Wrapped::SetSpecified_descripcion, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_baseImponible(double* Value) override {
    return get(Value, &Wrapped::baseImponible);
  }
  HRESULT STDMETHODCALLTYPE Set_baseImponible(double Value) override {
    return put(&Wrapped::SetSpecified_baseImponible, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuota(double* Value) override {
    return get(Value, &Wrapped::alicuota);
  }
  HRESULT STDMETHODCALLTYPE Set_alicuota(double Value) override {
    return put(&Wrapped::SetSpecified_alicuota, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_importe(double* Value) override {
    return get(Value, &Wrapped::importe);
  }
  HRESULT STDMETHODCALLTYPE Set_importe(double Value) override {
    return put(&Wrapped::SetSpecified_importe, Value);
  }
};

// Joins plain properties with two kinds of child: one breed, whose wrapper is kept in raza_, and
// an indexed list of associated purchases, whose wrappers are not kept. Four properties are
// written directly, namely codCategoria, tipoLiquidacion, cantidad and precioUnitario; the other
// setters use SetSpecified_ members.
class TItemDetalleLiquidacionSolicitud final
    : public Wrapper<IItemDetalleLiquidacionSolicitudDefaults,
                     contract::ItemDetalleLiquidacionSolicitud> {
 public:
  using Wrapper::Wrapper;
  // A long ends at 2147483647 and could not carry eleven digits. A double holds whole numbers
  // exactly up to 9007199254740992, so 20000000000 passes unchanged.
  HRESULT STDMETHODCALLTYPE Get_cuitCliente(double* Value) override {
    return get(Value, &Wrapped::cuitCliente);
  }
  HRESULT STDMETHODCALLTYPE Set_cuitCliente(double Value) override {
    return put(&Wrapped::SetSpecified_cuitCliente, Value);
  }
  // Travels as a double although tipoLiquidacion and codCorte are long. The type comes from the
  // interface, so it cannot be changed in this override alone.
  HRESULT STDMETHODCALLTYPE Get_codCategoria(double* Value) override {
    return get(Value, &Wrapped::codCategoria);
  }
  HRESULT STDMETHODCALLTYPE Set_codCategoria(double Value) override {
    return put(&Wrapped::codCategoria, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_tipoLiquidacion(long* Value) override {
    return get(Value, &Wrapped::tipoLiquidacion);
  }
  HRESULT STDMETHODCALLTYPE Set_tipoLiquidacion(long Value) override {
    return put(&Wrapped::tipoLiquidacion, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidad(long* Value) override {
    return get(Value, &Wrapped::cantidad);
  }
  HRESULT STDMETHODCALLTYPE Set_cantidad(long Value) override {
    return put(&Wrapped::cantidad, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_precioUnitario(double* Value) override {
    return get(Value, &Wrapped::precioUnitario);
  }
  HRESULT STDMETHODCALLTYPE Set_precioUnitario(double Value) override {
    return put(&Wrapped::precioUnitario, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_alicuotaIVA(double* Value) override {
    return get(Value, &Wrapped::alicuotaIVA);
  }
  HRESULT STDMETHODCALLTYPE Set_alicuotaIVA(double Value) override {
    return put(&Wrapped::SetSpecified_alicuotaIVA, Value);
  }
  // Independent of cantidad: neither setter touches the other value, and only this one goes
  // through a SetSpecified_ member.
  HRESULT STDMETHODCALLTYPE Get_cantidadCabezas(long* Value) override {
    return get(Value, &Wrapped::cantidadCabezas);
  }
  HRESULT STDMETHODCALLTYPE Set_cantidadCabezas(long Value) override {
    return put(&Wrapped::SetSpecified_cantidadCabezas, Value);
  }
  // The breed has no setter. A client fetches this wrapper and edits its properties, and since the
  // wrapper works on the raza member of this item's contract object, the edits become part of the
  // item.
  HRESULT STDMETHODCALLTYPE Get_Raza(IRaza** Value) override {
    return createdChild<TRaza>(Value, raza_, &Wrapped::raza);
  }
  HRESULT STDMETHODCALLTYPE Get_nroTropa(double* Value) override {
    return get(Value, &Wrapped::nroTropa);
  }
  HRESULT STDMETHODCALLTYPE Set_nroTropa(double Value) override {
    return put(&Wrapped::SetSpecified_nroTropa, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_codCorte(long* Value) override {
    return get(Value, &Wrapped::codCorte);
  }
  HRESULT STDMETHODCALLTYPE Set_codCorte(long Value) override {
    return put(&Wrapped::SetSpecified_codCorte, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cantidadKgVivo(long* Value) override {
    return get(Value, &Wrapped::cantidadKgVivo);
  }
  HRESULT STDMETHODCALLTYPE Set_cantidadKgVivo(long Value) override {
    return put(&Wrapped::SetSpecified_cantidadKgVivo, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_precioRecupero(double* Value) override {
    return get(Value, &Wrapped::precioRecupero);
  }
  HRESULT STDMETHODCALLTYPE Set_precioRecupero(double Value) override {
    return put(&Wrapped::SetSpecified_precioRecupero, Value);
  }
  // A new wrapper on every get: the item keeps none of them.
  HRESULT STDMETHODCALLTYPE
  Get_LiquidacionCompraAsociada(long Indice, ILiquidacionCompraAsociada** Value) override {
    // No cache is passed, unlike in the cachedChild calls of TGenerarLiquidacionReq. A client that
    // sets several properties of one purchase does better to keep the pointer it got than to ask
    // for it again.
    return uncachedChild<TLiquidacionCompraAsociada>(
        Indice, Value, &Wrapped::liquidacionCompraAsociada,
        &Wrapped::SetSpecified_liquidacionCompraAsociada);
  }

 private:
  // The item's own reference to the breed wrapper, released with the item; a client's reference is
  // counted separately.
  ComPtr<IRaza> raza_;
};

}  // namespace corvel::com
