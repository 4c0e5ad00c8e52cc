// Replies in the service's real shape read into their classes, with exactly
// the members they carry marked present.
#include <gtest/gtest.h>

#include "harness.h"
#include "presence.h"

namespace corvel::contract {
namespace {

using testing::Harness;
using Strings = std::vector<std::string>;

// Gives back the complete envelope as text, ready to be scripted as the transport's body; the
// schema test first cuts it down with bodyElement.
std::string fixture(const char* name) { return testing::readFile(testing::dataDir() / "replies" / name); }

// Guards the tests below: a fixture that strayed from the schema could make them agree with a
// shape the service does not send. schemaErrors yields an empty text for a valid element, so a
// failure prints the validator's own words beside the file name.
TEST(ReplyFixtures, AreInTheServiceShape) {
  // The names are listed by hand rather than read from the folder, so a new reply fixture is
  // checked only once it is added here.
  for (const char* name : {"liquidacion-completa.xml", "ultimo-nro-cero.xml", "ultimo-nro-grande.xml",
                           "solo-errores.xml", "catalogo-razas.xml"})
    EXPECT_EQ(testing::schemaErrors(testing::bodyElement(fixture(name))), "") << name;
}

TEST(Reply, FullLiquidationDetail) {
  Harness h;
  h.transport->reply(200, fixture("liquidacion-completa.xml"));
  GenerarLiquidacionReq req;
  auto resp = h.port->generarLiquidacion(req);
  // Both levels must exist before the reference below is taken; a fatal assertion ends the test
  // here instead of dereferencing null.
  ASSERT_TRUE(resp && resp->respuesta);
  const LiquidacionDetalleRespuesta& r = *resp->respuesta;

  // With false as third argument flagged names the members not marked present, so an empty list
  // says that each one it looks at was read.
  EXPECT_EQ(testing::flagged(LiquidacionDetalleRespuesta::soapClass, &r, false), Strings{})
      << "every member the reply carries is marked present";

  // The number does not fit in 32 bits, so a narrowed member would show here.
  EXPECT_EQ(r.cabecera->cae, 75123456789012);
  EXPECT_EQ(r.cabecera->fechaVencimientoCae->text(), "2024-03-15");
  EXPECT_EQ(r.ajuste->comprobanteAjustado->nroComprobante, 1541);
  // The expected text is UTF-16 with the accented letter as one code unit, which checks the
  // decoding of the reply's text on the way in.
  EXPECT_EQ(r.emisor->razonSocial, u"Frigor\u00edfico La Pampa S.A.");
  EXPECT_EQ(r.emisor->nroRUCA, 1234);
  // An ampersand cannot stand bare in XML text, so this also shows that escapes are resolved
  // before the value is stored.
  EXPECT_EQ(r.receptor->nombre, u"Ganadera del Sur & Cia");
  EXPECT_EQ(r.receptor->codigoPostal, 2600);
  EXPECT_EQ(r.datosLiquidacion->frigorifico->nroPlanta, 1234);
  // The size is asserted fatally before an entry is indexed; reading entry 1 of a shorter vector
  // would be undefined.
  ASSERT_EQ(r.guia.size(), 2u);
  EXPECT_EQ(r.guia[1]->nroGuia, u"G-0002");
  ASSERT_EQ(r.dte.size(), 1u);
  ASSERT_EQ(r.itemDetalleLiquidacion.size(), 1u);
  const auto& item = *r.itemDetalleLiquidacion[0];
  EXPECT_EQ(item.raza->codRaza, 4);
  EXPECT_EQ(item.raza->detalle, u"Aberdeen Angus");
  // 10.5 has an exact binary form, so comparing floats for equality is sound here.
  EXPECT_EQ(item.alicuotaIVA, 10.5f);
  // 4294967297 is 2^32 + 1; cut to 32 bits it would read as 1.
  EXPECT_EQ(item.nroTropa, 4294967297);
  // Decimals are compared as text because they keep the digits of the reply; 58.2 has no exact
  // binary form.
  EXPECT_EQ(item.rinde->decimalString(), "58.2");
  ASSERT_EQ(item.liquidacionCompraAsociada.size(), 2u);
  EXPECT_EQ(item.liquidacionCompraAsociada[1]->cantidadAsociada, 8);
  EXPECT_EQ(r.gasto[0]->alicuota, 3.0f);
  EXPECT_EQ(r.gasto[0]->descripcion, u"Comisi\u00f3n");
  EXPECT_EQ(r.tributo[0]->importe->decimalString(), "-123130.53");
  EXPECT_EQ(r.resumenTotales->importeTotalNeto->decimalString(), "-13055.64");
  std::string pdf(r.pdf.begin(), r.pdf.end());
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  // 333 bytes in all. Together with the last byte, 255, this shows that decoding neither stops
  // early nor damages values above 127.
  EXPECT_EQ(r.pdf.size(), 77u + 256u);
  EXPECT_EQ(r.pdf.back(), 255);
  ASSERT_EQ(r.errores->GetCodigoDescripcionArrayLength(), 1);
  EXPECT_EQ(r.errores->GetCodigoDescripcionArray(0)->codigo, u"1501");
  EXPECT_EQ(r.metadata->fechaHora->hour(), 23);
}

// Each number is a boundary: 0 must be read as a real answer, and 4294968838 is 2^32 + 1542, which
// a 32-bit member would turn into a believable 1542.
TEST(Reply, LastNumberZeroAndAboveThirtyTwoBits) {
  struct Case {
    const char* file;
    int64_t number;
  };
  for (const Case& c : {Case{"ultimo-nro-cero.xml", 0}, Case{"ultimo-nro-grande.xml", 4294968838}}) {
    // A new harness for each case keeps the scripted reply and the client's state from carrying
    // over.
    Harness h;
    h.transport->reply(200, fixture(c.file));
    auto resp = h.port->consultarUltimoNroComprobantePorPtoVta({});
    ASSERT_TRUE(resp->respuesta) << c.file;
    const auto& r = *resp->respuesta;
    EXPECT_EQ(r.nroComprobante, c.number);
    EXPECT_FALSE(r.errores) << "nothing unless the reply carries it";
    // nroComprobante was read but is not in the list, since flagged reports only members whose
    // presence can be told; its value is checked separately above.
    EXPECT_EQ(testing::flagged(ConsultarUltNroComprobantePorPtoVtaRespuesta::soapClass, &r),
              (Strings{"metadata", "metadata.servidor", "metadata.fechaHora"}));
    EXPECT_EQ(r.metadata->servidor, u"wslsp-homo-01");
  }
}

TEST(Reply, ErrorsOnly) {
  Harness h;
  h.transport->reply(200, fixture("solo-errores.xml"));
  // The request is left at its defaults because the reply is scripted and does not depend on what
  // was sent.
  auto resp = h.port->generarLiquidacion({});
  const auto& r = *resp->respuesta;
  // A parent comes before its nested members, which are given as dotted paths. The errors list
  // appears once although it holds two entries.
  EXPECT_EQ(testing::flagged(LiquidacionDetalleRespuesta::soapClass, &r),
            (Strings{"errores", "errores.error", "metadata", "metadata.servidor", "metadata.fechaHora"}));
  // A nested object the reply does not carry stays null, so callers have to test the pointer
  // before they use it.
  EXPECT_FALSE(r.cabecera);
  EXPECT_TRUE(r.pdf.empty());
  ASSERT_EQ(r.errores->GetCodigoDescripcionArrayLength(), 2);
  // Error codes are text: this one is no number, unlike the 1501 of the full reply, so the member
  // cannot be made an integer.
  EXPECT_EQ(r.errores->GetCodigoDescripcionArray(1)->codigo, u"cvc-complex-type.2.4.a");
  EXPECT_EQ(r.errores->GetCodigoDescripcionArray(1)->descripcion,
            u"Invalid content was found starting with element 'guia'.");
}

TEST(Reply, Catalogue) {
  Harness h;
  h.transport->reply(200, fixture("catalogo-razas.xml"));
  auto resp = h.port->consultarRazas({});
  const auto& r = *resp->respuesta;
  // Three breeds were read, yet the list is named once: presence belongs to the list as a whole.
  EXPECT_EQ(testing::flagged(ConsultarRazasRespuesta::soapClass, &r),
            (Strings{"raza", "metadata", "metadata.servidor", "metadata.fechaHora"}));
  ASSERT_EQ(r.raza.size(), 3u);
  EXPECT_EQ(r.raza[2]->descripcion, u"Cruza");
}

// Element names match by exact case. The capitalised element is passed over like an unknown one,
// so the call succeeds and respuesta stays null. Callers must therefore test respuesta even when a
// response object came back.
TEST(Reply, CapitalisedRespuestaIsNotRead) {
  Harness h;
  h.replyBody(std::string("<ns2:GenerarLiquidacionResp xmlns:ns2=\"") + testing::kNs +
              "\"><Respuesta><errores/></Respuesta></ns2:GenerarLiquidacionResp>");
  auto resp = h.port->generarLiquidacion({});
  ASSERT_TRUE(resp);
  EXPECT_FALSE(resp->respuesta);
}

// Ties each port method to its response element. The reply holds only an empty respuesta, so a
// non-null pointer proves that the element was found and its object created, whatever members the
// class has.
TEST(Reply, EveryOperationReadsItsResponseClass) {
  struct Op {
    const char* resp;
    // Tells whether respuesta was created; it dereferences the response object, which the port
    // must therefore return.
    std::function<bool(LspPortType&)> call;
  };
  // A new operation needs a row here. Response names are written out rather than derived, so a
  // wrong name in the contract tables cannot confirm itself.
  const Op ops[] = {
      {"DummyResp", [](LspPortType& p) { return p.dummy()->respuesta != nullptr; }},
      {"ConsultarProvinciasResp", [](LspPortType& p) { return p.consultarProvincias({})->respuesta != nullptr; }},
      {"ConsultarLocalidadesPorProvinciaResp",
       [](LspPortType& p) { return p.consultarLocalidadesPorProvincia({})->respuesta != nullptr; }},
      {"ConsultarPuntosVentaResp", [](LspPortType& p) { return p.consultarPuntosVenta({})->respuesta != nullptr; }},
      {"ConsultarUltimoNroComprobantePorPtoVtaResp",
       [](LspPortType& p) { return p.consultarUltimoNroComprobantePorPtoVta({})->respuesta != nullptr; }},
      {"ConsultarOperacionesResp", [](LspPortType& p) { return p.consultarOperaciones({})->respuesta != nullptr; }},
      {"ConsultarTiposComprobanteResp",
       [](LspPortType& p) { return p.consultarTiposComprobante({})->respuesta != nullptr; }},
      {"ConsultarTiposLiquidacionResp",
       [](LspPortType& p) { return p.consultarTiposLiquidacion({})->respuesta != nullptr; }},
      {"ConsultarCaracteresParticipanteResp",
       [](LspPortType& p) { return p.consultarCaracteresParticipante({})->respuesta != nullptr; }},
      {"ConsultarCategoriasResp", [](LspPortType& p) { return p.consultarCategorias({})->respuesta != nullptr; }},
      {"ConsultarMotivosResp", [](LspPortType& p) { return p.consultarMotivos({})->respuesta != nullptr; }},
      {"ConsultarRazasResp", [](LspPortType& p) { return p.consultarRazas({})->respuesta != nullptr; }},
      {"ConsultarCortesResp", [](LspPortType& p) { return p.consultarCortes({})->respuesta != nullptr; }},
      {"ConsultarGastosResp", [](LspPortType& p) { return p.consultarGastos({})->respuesta != nullptr; }},
      {"ConsultarTributosResp", [](LspPortType& p) { return p.consultarTributos({})->respuesta != nullptr; }},
      {"GenerarLiquidacionResp", [](LspPortType& p) { return p.generarLiquidacion({})->respuesta != nullptr; }},
      {"ConsultarLiquidacionPorNroComprobanteResp",
       [](LspPortType& p) { return p.consultarLiquidacionPorNroComprobante({})->respuesta != nullptr; }},
      {"GenerarAjusteResp", [](LspPortType& p) { return p.generarAjuste({})->respuesta != nullptr; }},
  };
  for (const Op& op : ops) {
    Harness h;
    // The response element is qualified through ns2 while respuesta carries no namespace, the same
    // mix as in the capitalised case above.
    h.replyBody(std::string("<ns2:") + op.resp + " xmlns:ns2=\"" + testing::kNs + "\"><respuesta/></ns2:" + op.resp + ">");
    EXPECT_TRUE(op.call(*h.port)) << op.resp;
  }
}

}  // namespace
}  // namespace corvel::contract
