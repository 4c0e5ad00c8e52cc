// Wrappers of a liquidation request: the root, which holds a whole
// generarLiquidacion message, and the wrappers of its parties.
#pragma once

#include "com/request_lines.h"

namespace corvel::com {

// Data of the operator inside a receptor, handed out by TReceptorSolicitud::Get_operador. CUIT is
// the one property written directly; the other four setters go through SetSpecified_ members.
class TReceptorOperadorSolicitud final
    : public Wrapper<IReceptorOperadorSolicitudDefaults, contract::ReceptorOperadorSolicitud> {
 public:
  using Wrapper::Wrapper;
  // The interface spells the property CUIT while the contract member is cuit. It travels as a
  // double because eleven digits exceed a 32-bit long: 20000000000 lies above 2147483647.
  HRESULT STDMETHODCALLTYPE Get_CUIT(double* Value) override { return get(Value, &Wrapped::cuit); }
  HRESULT STDMETHODCALLTYPE Set_CUIT(double Value) override { return put(&Wrapped::cuit, Value); }
  HRESULT STDMETHODCALLTYPE Get_iibb(BSTR* Value) override { return get(Value, &Wrapped::iibb); }
  HRESULT STDMETHODCALLTYPE Set_iibb(BSTR Value) override {
    return put(&Wrapped::SetSpecified_iibb, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRUCA(double* Value) override {
    return get(Value, &Wrapped::nroRUCA);
  }
  HRESULT STDMETHODCALLTYPE Set_nroRUCA(double Value) override {
    return put(&Wrapped::SetSpecified_nroRUCA, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRenspa(BSTR* Value) override {
    return get(Value, &Wrapped::nroRenspa);
  }
  HRESULT STDMETHODCALLTYPE Set_nroRenspa(BSTR Value) override {
    return put(&Wrapped::SetSpecified_nroRenspa, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cuitAutorizado(double* Value) override {
    return get(Value, &Wrapped::cuitAutorizado);
  }
  HRESULT STDMETHODCALLTYPE Set_cuitAutorizado(double Value) override {
    return put(&Wrapped::SetSpecified_cuitAutorizado, Value);
  }
};

// Both properties are written directly. The SetSpecified_ step is taken one level up, where
// TDatosLiquidacionSolicitud passes SetSpecified_frigorifico when it hands out this child.
class TFrigorificoSolicitud final
    : public Wrapper<IFrigorificoSolicitudDefaults, contract::FrigorificoSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_CUIT(double* Value) override { return get(Value, &Wrapped::cuit); }
  HRESULT STDMETHODCALLTYPE Set_CUIT(double Value) override { return put(&Wrapped::cuit, Value); }
  HRESULT STDMETHODCALLTYPE Get_nroPlanta(long* Value) override {
    return get(Value, &Wrapped::nroPlanta);
  }
  HRESULT STDMETHODCALLTYPE Set_nroPlanta(long Value) override {
    return put(&Wrapped::nroPlanta, Value);
  }
};

// Combines the numbers that identify the voucher with data of the issuer. The first five
// properties, puntoVenta to fechaInicioActividades, are written directly; the last four, iibb to
// cuitAutorizado, go through SetSpecified_ members.
class TEmisorSolicitud final : public Wrapper<IEmisorSolicitudDefaults, contract::EmisorSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_puntoVenta(long* Value) override {
    return get(Value, &Wrapped::puntoVenta);
  }
  HRESULT STDMETHODCALLTYPE Set_puntoVenta(long Value) override {
    return put(&Wrapped::puntoVenta, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_tipoComprobante(long* Value) override {
    return get(Value, &Wrapped::tipoComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_tipoComprobante(long Value) override {
    return put(&Wrapped::tipoComprobante, Value);
  }
  // A double here, although puntoVenta and tipoComprobante are long. The query
  // consultarLiquidacionPorNroComprobante takes the number as a long, whose range ends at
  // 2147483647.
  HRESULT STDMETHODCALLTYPE Get_nroComprobante(double* Value) override {
    return get(Value, &Wrapped::nroComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_nroComprobante(double Value) override {
    return put(&Wrapped::nroComprobante, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_codCaracter(long* Value) override {
    return get(Value, &Wrapped::codCaracter);
  }
  HRESULT STDMETHODCALLTYPE Set_codCaracter(long Value) override {
    return put(&Wrapped::codCaracter, Value);
  }
  // Dates cross the interface as BSTR text, here and in TDatosLiquidacionSolicitud, and the
  // accessors themselves do not look at the format.
  HRESULT STDMETHODCALLTYPE Get_fechaInicioActividades(BSTR* Value) override {
    return get(Value, &Wrapped::fechaInicioActividades);
  }
  HRESULT STDMETHODCALLTYPE Set_fechaInicioActividades(BSTR Value) override {
    return put(&Wrapped::fechaInicioActividades, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_iibb(BSTR* Value) override { return get(Value, &Wrapped::iibb); }
  HRESULT STDMETHODCALLTYPE Set_iibb(BSTR Value) override {
    return put(&Wrapped::SetSpecified_iibb, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRUCA(double* Value) override {
    return get(Value, &Wrapped::nroRUCA);
  }
  HRESULT STDMETHODCALLTYPE Set_nroRUCA(double Value) override {
    return put(&Wrapped::SetSpecified_nroRUCA, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_nroRenspa(BSTR* Value) override {
    return get(Value, &Wrapped::nroRenspa);
  }
  HRESULT STDMETHODCALLTYPE Set_nroRenspa(BSTR Value) override {
    return put(&Wrapped::SetSpecified_nroRenspa, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_cuitAutorizado(double* Value) override {
    return get(Value, &Wrapped::cuitAutorizado);
  }
  HRESULT STDMETHODCALLTYPE Set_cuitAutorizado(double Value) override {
    return put(&Wrapped::SetSpecified_cuitAutorizado, Value);
  }
};

// Splits the receiving party over two levels: codCaracter sits here, while the CUIT and the
// registration numbers belong to the operador child. TEmisorSolicitud, in contrast, holds its
// registration numbers itself.
class TReceptorSolicitud final
    : public Wrapper<IReceptorSolicitudDefaults, contract::ReceptorSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_codCaracter(long* Value) override {
    return get(Value, &Wrapped::codCaracter);
  }
  HRESULT STDMETHODCALLTYPE Set_codCaracter(long Value) override {
    return put(&Wrapped::codCaracter, Value);
  }
  // There is no setter for the operator: a client gets the child and fills it in. The slot
  // operador_ and the contract member are passed together and have to describe the same child.
  HRESULT STDMETHODCALLTYPE Get_operador(IReceptorOperadorSolicitud** Value) override {
    return createdChild<TReceptorOperadorSolicitud>(Value, operador_, &Wrapped::operador);
  }

 private:
  ComPtr<IReceptorOperadorSolicitud> operador_;
};

// The voucher date, the operation date and codMotivo are written directly, while lugarRealizacion,
// fechaRecepcion and fechaFaena use SetSpecified_ members. No setter looks at another property, so
// a client may set them in any order.
class TDatosLiquidacionSolicitud final
    : public Wrapper<IDatosLiquidacionSolicitudDefaults, contract::DatosLiquidacionSolicitud> {
 public:
  using Wrapper::Wrapper;
  HRESULT STDMETHODCALLTYPE Get_fechaComprobante(BSTR* Value) override {
    return get(Value, &Wrapped::fechaComprobante);
  }
  HRESULT STDMETHODCALLTYPE Set_fechaComprobante(BSTR Value) override {
    return put(&Wrapped::fechaComprobante, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaOperacion(BSTR* Value) override {
    return get(Value, &Wrapped::fechaOperacion);
  }
  HRESULT STDMETHODCALLTYPE Set_fechaOperacion(BSTR Value) override {
    return put(&Wrapped::fechaOperacion, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_lugarRealizacion(BSTR* Value) override {
    return get(Value, &Wrapped::lugarRealizacion);
  }
  HRESULT STDMETHODCALLTYPE Set_lugarRealizacion(BSTR Value) override {
    return put(&Wrapped::SetSpecified_lugarRealizacion, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_codMotivo(long* Value) override {
    return get(Value, &Wrapped::codMotivo);
  }
  HRESULT STDMETHODCALLTYPE Set_codMotivo(long Value) override {
    return put(&Wrapped::codMotivo, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaRecepcion(BSTR* Value) override {
    return get(Value, &Wrapped::fechaRecepcion);
  }
  HRESULT STDMETHODCALLTYPE Set_fechaRecepcion(BSTR Value) override {
    return put(&Wrapped::SetSpecified_fechaRecepcion, Value);
  }
  HRESULT STDMETHODCALLTYPE Get_fechaFaena(BSTR* Value) override {
    return get(Value, &Wrapped::fechaFaena);
  }
  HRESULT STDMETHODCALLTYPE Set_fechaFaena(BSTR Value) override {
    return put(&Wrapped::SetSpecified_fechaFaena, Value);
  }
  // Stands apart from the other single children, such as emisor, receptor and operador, which pass
  // the plain member: this one passes a SetSpecified_ member. Naming plain frigorifico here would
  // bypass that setter.
  HRESULT STDMETHODCALLTYPE Get_frigorifico(IFrigorificoSolicitud** Value) override {
    return createdChild<TFrigorificoSolicitud>(Value, frigorifico_,
                                               &Wrapped::SetSpecified_frigorifico);
  }

 private:
  ComPtr<IFrigorificoSolicitud> frigorifico_;
};

// The root of a liquidation request. Its members reach the message's
// solicitud; only the entry object's send fills the message's auth.
class TGenerarLiquidacionReq final
    : public Wrapper<IGenerarLiquidacionReqDefaults, contract::GenerarLiquidacionSolicitud> {
 public:
  // Has to be declared because the constructor below suppresses the implicit default one.
  // createNew does not come through here, as it passes a message.
  TGenerarLiquidacionReq() = default;
  // A root over `message`, whose ownership it shares.
  explicit TGenerarLiquidacionReq(std::shared_ptr<contract::GenerarLiquidacionReq> message);

  // A root over a new message with an empty auth and solicitud; `*message`
  // receives the message, for the entry object to send.
  static ComPtr<IGenerarLiquidacionReq> createNew(
      std::shared_ptr<contract::GenerarLiquidacionReq>* message);

  // Written to the solicitud of the message, like the root's other properties. The entry object
  // keeps that same message, so a change made before generarLiquidacion is part of what it sends.
  HRESULT STDMETHODCALLTYPE Get_codOperacion(long* Value) override {
    return get(Value, &Wrapped::codOperacion);
  }
  HRESULT STDMETHODCALLTYPE Set_codOperacion(long Value) override {
    return put(&Wrapped::codOperacion, Value);
  }
  // emisor, receptor and datosLiquidacion follow one pattern: a slot for the wrapper, a contract
  // member and no setter. A client builds the request by fetching each child and filling it in.
  HRESULT STDMETHODCALLTYPE Get_emisor(IEmisorSolicitud** Value) override {
    return createdChild<TEmisorSolicitud>(Value, emisor_, &Wrapped::emisor);
  }
  HRESULT STDMETHODCALLTYPE Get_receptor(IReceptorSolicitud** Value) override {
    return createdChild<TReceptorSolicitud>(Value, receptor_, &Wrapped::receptor);
  }
  HRESULT STDMETHODCALLTYPE Get_datosLiquidacion(IDatosLiquidacionSolicitud** Value) override {
    return createdChild<TDatosLiquidacionSolicitud>(Value, datosLiquidacion_,
                                                    &Wrapped::datosLiquidacion);
  }
  // The cache, the list member and its SetSpecified_ member belong together and have to be changed
  // together, here guias_ with guia. The compiler can catch a wrong line type, but not a wrong
  // text label.
  HRESULT STDMETHODCALLTYPE Get_guia(long Indice, IGuiaSolicitud** Value) override {
    return cachedChild<TGuiaSolicitud>(Indice, Value, guias_, "guias", &Wrapped::guia,
                                       &Wrapped::SetSpecified_guia);
  }
  HRESULT STDMETHODCALLTYPE Get_dte(long Indice, IDteSolicitud** Value) override {
    return cachedChild<TDteSolicitud>(Indice, Value, dtes_, "dtes", &Wrapped::dte,
                                      &Wrapped::SetSpecified_dte);
  }
  HRESULT STDMETHODCALLTYPE
  Get_itemDetalleLiquidacion(long Indice, IItemDetalleLiquidacionSolicitud** Value) override {
    // Item lines are the one list stored without a SetSpecified_ member: kStoreDirectly stands in
    // the place where the other four lists pass theirs.
    return cachedChild<TItemDetalleLiquidacionSolicitud>(
        Indice, Value, itemDetalleLiquidacion_, "itemDetalleLiquidacion",
        &Wrapped::itemDetalleLiquidacion, kStoreDirectly);
  }
  // The label is the singular "gasto" although the field is gastos_, whereas guides and DTE
  // entries use plural labels. Do not derive the label from the field name.
  HRESULT STDMETHODCALLTYPE Get_gasto(long Indice, IGastosolicitud** Value) override {
    return cachedChild<TGastosolicitud>(Indice, Value, gastos_, "gasto", &Wrapped::gasto,
                                        &Wrapped::SetSpecified_gasto);
  }
  HRESULT STDMETHODCALLTYPE Get_tributo(long Indice, ITributoSolicitud** Value) override {
    return cachedChild<TTributoSolicitud>(Indice, Value, tributo_, "tributo", &Wrapped::tributo,
                                          &Wrapped::SetSpecified_tributo);
  }
  HRESULT STDMETHODCALLTYPE Get_datosAdicionales(BSTR* Value) override {
    return get(Value, &Wrapped::datosAdicionales);
  }
  // The root has two plain properties with different routes: codOperacion is written directly,
  // this one through its SetSpecified_ member.
  HRESULT STDMETHODCALLTYPE Set_datosAdicionales(BSTR Value) override {
    return put(&Wrapped::SetSpecified_datosAdicionales, Value);
  }

 private:
  // These references keep the child wrappers alive as long as the root, even after a client has
  // released its own.
  ComPtr<IDatosLiquidacionSolicitud> datosLiquidacion_;
  ComPtr<IEmisorSolicitud> emisor_;
  ComPtr<IReceptorSolicitud> receptor_;
  // One cache for each indexed getter, typed by the interface it hands out, so wrappers of
  // different line kinds cannot be mixed.
  ListCache<IDteSolicitud> dtes_;
  ListCache<IGastosolicitud> gastos_;
  ListCache<IItemDetalleLiquidacionSolicitud> itemDetalleLiquidacion_;
  ListCache<IGuiaSolicitud> guias_;
  ListCache<ITributoSolicitud> tributo_;
};

}  // namespace corvel::com
