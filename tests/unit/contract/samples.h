// Requests built member by member through the public members and setters,
// as the COM wrappers build them.
#pragma once

#include <memory>
#include <string>

#include "contract/lsp_service.h"

namespace corvel::contract::testing {

// D is the decimal class the member expects, such as Importe. The value is given as text and does
// not pass through a double, so 1520.125 keeps exactly those digits.
template <class D>
std::unique_ptr<D> decimal(std::string text) {
  auto d = std::make_unique<D>();
  d->setDecimalString(std::move(text));
  return d;
}

// The result of fromYmd is dereferenced without a test, so the arguments must form a real calendar
// date.
inline std::unique_ptr<soap::XSDate> date(int year, int month, int day) {
  return std::make_unique<soap::XSDate>(*soap::XSDate::fromYmd(year, month, day));
}

inline std::unique_ptr<Auth> sampleAuth() {
  auto auth = std::make_unique<Auth>();
  auth->token = u"PD94bWwgdG9rZW4=";
  auth->sign = u"c2lnbg==";
  // Eleven digits do not fit in 32 bits, so the member has to be a 64-bit one.
  auth->cuit = 20123456786;
  return auth;
}

// A liquidation with `items` items, each with a breed and three associated purchases.
inline std::unique_ptr<GenerarLiquidacionReq> sampleLiquidacion(size_t items) {
  // The golden file for two items depends on each value below; changing one means changing that
  // file too.
  auto req = std::make_unique<GenerarLiquidacionReq>();
  req->auth = sampleAuth();
  auto s = std::make_unique<GenerarLiquidacionSolicitud>();
  s->codOperacion = 1;
  s->emisor = std::make_unique<EmisorSolicitud>();
  s->emisor->puntoVenta = 3;
  s->emisor->tipoComprobante = 186;
  s->emisor->nroComprobante = 1542;
  s->emisor->codCaracter = 5;
  s->emisor->fechaInicioActividades = date(2010, 4, 1);
  // Optional members go through SetSpecified_, which also marks them present; required ones are
  // assigned directly.
  s->emisor->SetSpecified_iibb(u"901-123456-7");
  s->receptor = std::make_unique<ReceptorSolicitud>();
  s->receptor->codCaracter = 3;
  s->receptor->operador = std::make_unique<ReceptorOperadorSolicitud>();
  s->receptor->operador->cuit = 30711222334;
  s->datosLiquidacion = std::make_unique<DatosLiquidacionSolicitud>();
  s->datosLiquidacion->fechaComprobante = date(2024, 3, 5);
  s->datosLiquidacion->fechaOperacion = date(2024, 3, 4);
  s->datosLiquidacion->codMotivo = 6;
  s->datosLiquidacion->SetSpecified_lugarRealizacion(u"Rosario, Santa Fe");
  for (size_t i = 0; i < items; ++i) {
    auto item = std::make_unique<ItemDetalleLiquidacionSolicitud>();
    item->codCategoria = 1001;
    item->tipoLiquidacion = 1;
    item->cantidad = 12;
    item->precioUnitario = decimal<Importe>("1520.125");
    item->SetSpecified_alicuotaIVA(10.5);
    item->SetSpecified_cantidadCabezas(12);
    item->raza = std::make_unique<Raza>();
    item->raza->codRaza = 4;
    item->raza->SetSpecified_detalle(u"Aberdeen Angus");
    // The weight grows with the index, 5400 then 5401, so items written twice or in the wrong
    // order show up in the output.
    item->SetSpecified_cantidadKgVivo(5400 + static_cast<int32_t>(i));
    std::vector<std::unique_ptr<LiquidacionCompraAsociada>> bought;
    // k gives voucher numbers 900 to 902 and item numbers 1 to 3. Four head from each of the three
    // purchases add up to the item's 12.
    for (int k = 0; k < 3; ++k) {
      auto a = std::make_unique<LiquidacionCompraAsociada>();
      a->tipoComprobante = 186;
      a->puntoVenta = 2;
      a->nroComprobante = 900 + k;
      // k + 1 is an int, so the cast makes the narrowing to the 16-bit member explicit.
      a->nroItem = static_cast<int16_t>(k + 1);
      a->cantidadAsociada = 4;
      bought.push_back(std::move(a));
    }
    item->SetSpecified_liquidacionCompraAsociada(std::move(bought));
    s->itemDetalleLiquidacion.push_back(std::move(item));
  }
  auto gasto = std::make_unique<GastoSolicitud>();
  gasto->codGasto = 1;
  gasto->SetSpecified_baseImponible(decimal<Importe>("1000"));
  gasto->SetSpecified_alicuota(decimal<AlicuotaGasto>("2.5"));
  gasto->SetSpecified_alicuotaIVA(21);
  std::vector<std::unique_ptr<GastoSolicitud>> gastos;
  gastos.push_back(std::move(gasto));
  s->SetSpecified_gasto(std::move(gastos));
  // Ownership passes to the request here, so s is empty afterwards and has to be complete before
  // this line.
  req->solicitud = std::move(s);
  return req;
}

}  // namespace corvel::contract::testing
