// Requests as the service receives them: golden envelopes byte for byte,
// the edge cases of what is written, and every request against the schema.
#include <gtest/gtest.h>

#include <functional>

#include "../soap/comma_locale.h"
#include "filler.h"
#include "harness.h"
#include "samples.h"

namespace corvel::contract {
namespace {

using testing::Harness;

// The request sent for `call`, compared with a golden file (the actual text
// is left beside the build for inspection when they differ).
void expectGolden(const std::string& name, const std::function<void(Harness&)>& call) {
  Harness h;
  // The reply's element name matches no operation; it only has to let the call finish, since the
  // request is what gets compared.
  h.replyEmpty("AnyResp");
  call(h);
  // Files are compared with no normalising, so white space, attribute order and a trailing newline
  // in the golden file all count.
  std::string expected = testing::readFile(testing::dataDir() / "requests" / (name + ".xml"));
  if (h.transport->last.body != expected) {
    // Binary mode keeps line ends as they were sent, so the file left behind can be compared with
    // the golden one byte for byte. It lands in the working directory of the test run.
    std::ofstream(name + ".actual.xml", std::ios::binary) << h.transport->last.body;
    ADD_FAILURE() << name << " differs; sent:\n" << h.transport->last.body;
  }
}

// Returned by value although it owns its parts through unique_ptr: the request is moved out or
// built in place, not copied.
ConsultarUltimoNroComprobantePorPtoVtaReq ultimoRequest() {
  ConsultarUltimoNroComprobantePorPtoVtaReq req;
  req.auth = testing::sampleAuth();
  req.solicitud = std::make_unique<ConsultarUltNroComprobantePorPtoVtaSolicitud>();
  req.solicitud->puntoVenta = 3;
  req.solicitud->tipoComprobante = 186;
  return req;
}

TEST(RequestGolden, Dummy) {
  expectGolden("dummy", [](Harness& h) { h.port->dummy(); });
}

TEST(RequestGolden, LastVoucherNumber) {
  expectGolden("ultimo-nro", [](Harness& h) { h.port->consultarUltimoNroComprobantePorPtoVta(ultimoRequest()); });
}

// auth stays null here, which covers a request sent with no credentials set.
TEST(RequestGolden, CatalogueWithoutAuth) {
  expectGolden("provincias-sin-auth", [](Harness& h) { h.port->consultarProvincias(ConsultarProvinciasReq{}); });
}

TEST(RequestGolden, Liquidation) {
  expectGolden("liquidacion", [](Harness& h) { h.port->generarLiquidacion(*testing::sampleLiquidacion(2)); });
}

// Uses the same golden file as the test above, so the process locale must leave no trace. The
// sample holds 1520.125 and 10.5; a formatter that followed the locale would write 10,5.
TEST(RequestGolden, LiquidationUnderACommaLocale) {
  corvel::testing::CommaLocale locale;
  // Fatal on purpose: if the system cannot provide the locale, the comparison would pass without
  // having tested anything.
  ASSERT_TRUE(locale.active());
  expectGolden("liquidacion", [](Harness& h) { h.port->generarLiquidacion(*testing::sampleLiquidacion(2)); });
}

// Holes, empty texts, empty decimals, dates without value, zeros.
TEST(RequestGolden, EdgeShapes) {
  expectGolden("liquidacion-bordes", [](Harness& h) {
    GenerarLiquidacionReq req;
    req.auth = std::make_unique<Auth>();
    req.auth->sign = u"s";  // empty token: no token element
    req.solicitud = std::make_unique<GenerarLiquidacionSolicitud>();
    auto& s = *req.solicitud;
    s.emisor = std::make_unique<EmisorSolicitud>();
    // A date object with no value set, which differs from a null pointer: the object exists, so
    // the writer has something to write.
    s.emisor->fechaInicioActividades = std::make_unique<soap::XSDate>();
    // The setter also marks the member present, which is what sets a deliberate 0 apart from a
    // number nobody filled in.
    s.emisor->SetSpecified_nroRUCA(0);
    s.itemDetalleLiquidacion.resize(3);  // grown by three, filled in the middle only
    s.itemDetalleLiquidacion[1] = std::make_unique<ItemDetalleLiquidacionSolicitud>();
    // The amount exists but has no decimal text, the third kind of emptiness beside a null pointer
    // and an empty string.
    s.itemDetalleLiquidacion[1]->precioUnitario = std::make_unique<Importe>();
    // Marked present with an empty text, so flag and content disagree and the golden file settles
    // which one wins.
    s.SetSpecified_datosAdicionales(u"");
    h.port->generarLiquidacion(req);
  });
}

TEST(RequestGolden, Adjustment) {
  expectGolden("ajuste", [](Harness& h) {
    GenerarAjusteReq req;
    req.auth = testing::sampleAuth();
    req.solicitud = std::make_unique<GenerarAjusteSolicitud>();
    auto& s = *req.solicitud;
    s.tipoAjuste = u"D";
    s.fechaComprobante = testing::date(2024, 3, 6);
    s.emisor = std::make_unique<EmisorAjusteSolicitud>();
    s.emisor->puntoVenta = 3;
    s.emisor->nroComprobante = 1543;
    s.emisor->comprobanteAAjustar = std::make_unique<ComprobanteAAjustar>();
    s.emisor->comprobanteAAjustar->tipoComprobante = 186;
    s.emisor->comprobanteAAjustar->puntoVenta = 3;
    s.emisor->comprobanteAAjustar->nroComprobante = 1542;
    // The list is built apart and then moved in through the setter, which marks it present as
    // well; its unique_ptr entries cannot be copied.
    std::vector<std::unique_ptr<ItemDetalleAjusteSolicitud>> items;
    items.push_back(std::make_unique<ItemDetalleAjusteSolicitud>());
    items[0]->nroItemAjustar = 1;
    auto fisico = std::make_unique<AjusteFisicoSolicitud>();
    // Adjustments may be negative, so both quantities have to be signed. This one is assigned
    // directly, while the kilograms go through the setter that also marks them present.
    fisico->cantidad = -2;
    fisico->SetSpecified_cantidadKgVivo(-900);
    items[0]->SetSpecified_ajusteFisico(std::move(fisico));
    s.SetSpecified_itemDetalleAjusteLiquidacion(std::move(items));
    h.port->generarAjuste(req);
  });
}

TEST(Request, HttpShape) {
  Harness h;
  h.replyEmpty("GenerarLiquidacionResp");
  h.port->generarLiquidacion(*testing::sampleLiquidacion(1));
  // The port number is spelled out although 443 is the default for https, and the comparison is
  // exact, so dropping it would fail here.
  EXPECT_EQ(h.transport->last.url, "https://fwshomo.afip.gov.ar:443/wslsp/LspService");
  // The action is the contract namespace followed by the operation name, the same rule the schema
  // test applies to each row of kCalls.
  EXPECT_EQ(h.transport->last.soapAction, "http://serviciosjava.afip.gob.ar/wslsp/generarLiquidacion");
  EXPECT_EQ(h.transport->last.contentType, "text/xml; charset=utf-8");
}

// Every operation with an argument, called through its port method.
struct Call {
  const char* name;
  // With all false only the required members are filled, with true the optional ones too.
  std::function<void(LspPortType&, bool all)> send;
};

// Request and response types are deduced from the method pointer, so a row cannot pair a method
// with the wrong request class. A method without argument does not fit this signature, which is
// why dummy is not in the table.
template <class Req, class Resp>
Call call(const char* name, std::unique_ptr<Resp> (LspPortType::*method)(const Req&)) {
  // The pointer is captured by value because the lambda outlives this function. Each send builds a
  // fresh request, so nothing filled for one run reaches the next.
  return {name, [method](LspPortType& port, bool all) {
            Req req;
            testing::fill(req, all);
            (port.*method)(req);
          }};
}

// The name does double duty: it labels failures and is appended to the namespace to form the
// expected SOAPAction, so it must be spelled exactly as the operation.
const Call kCalls[] = {
    call("consultarProvincias", &LspPortType::consultarProvincias),
    call("consultarLocalidadesPorProvincia", &LspPortType::consultarLocalidadesPorProvincia),
    call("consultarPuntosVenta", &LspPortType::consultarPuntosVenta),
    call("consultarUltimoNroComprobantePorPtoVta", &LspPortType::consultarUltimoNroComprobantePorPtoVta),
    call("consultarOperaciones", &LspPortType::consultarOperaciones),
    call("consultarTiposComprobante", &LspPortType::consultarTiposComprobante),
    call("consultarTiposLiquidacion", &LspPortType::consultarTiposLiquidacion),
    call("consultarCaracteresParticipante", &LspPortType::consultarCaracteresParticipante),
    call("consultarCategorias", &LspPortType::consultarCategorias),
    call("consultarMotivos", &LspPortType::consultarMotivos),
    call("consultarRazas", &LspPortType::consultarRazas),
    call("consultarCortes", &LspPortType::consultarCortes),
    call("consultarGastos", &LspPortType::consultarGastos),
    call("consultarTributos", &LspPortType::consultarTributos),
    call("generarLiquidacion", &LspPortType::generarLiquidacion),
    call("consultarLiquidacionPorNroComprobante", &LspPortType::consultarLiquidacionPorNroComprobante),
    call("generarAjuste", &LspPortType::generarAjuste),
};

TEST(RequestSchema, EveryRequestValidatesWithItsRequiredMembers) {
  for (const Call& c : kCalls) {
    Harness h;
    h.replyEmpty("AnyResp");
    c.send(*h.port, false);
    // Checked beside the schema because a body can be valid for one operation and still be sent
    // under the action of another.
    EXPECT_EQ(h.transport->last.soapAction, std::string(testing::kNs) + c.name);
    // Only the element inside the Body is validated; the envelope around it belongs to another
    // schema.
    EXPECT_EQ(testing::schemaErrors(testing::bodyElement(h.transport->last.body)), "") << c.name;
  }
}

// Filling the optional members as well exposes wrong element order or names that the required-only
// run cannot reach.
TEST(RequestSchema, FullyFilledRequestsValidate) {
  for (const Call& c : kCalls) {
    Harness h;
    h.replyEmpty("AnyResp");
    c.send(*h.port, true);
    EXPECT_EQ(testing::schemaErrors(testing::bodyElement(h.transport->last.body)), "") << c.name;
  }
}

// The filler's values are generic; this checks the hand-built sample that the golden tests rely
// on, with three items so that repetition is covered too.
TEST(RequestSchema, SampleLiquidationValidates) {
  Harness h;
  h.replyEmpty("GenerarLiquidacionResp");
  h.port->generarLiquidacion(*testing::sampleLiquidacion(3));
  EXPECT_EQ(testing::schemaErrors(testing::bodyElement(h.transport->last.body)), "");
}

}  // namespace
}  // namespace corvel::contract
