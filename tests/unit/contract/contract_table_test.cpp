// The contract's tables against the service's published contract, written
// out here independently of the table the code is generated from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

#include "contract/lsp_service.h"

namespace corvel::contract {
namespace {

using soap::Kind;

// Bound by reference, so the tests read the registered table itself and not a copy.
const soap::InterfaceInfo& port = kLspPortTypeInfo;

// The length test must come first: with a tail longer than the string, the unsigned subtraction
// would wrap and substr would throw.
bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Classifies purely by suffix. "GenerarLiquidacionReq" counts as a message, while
// "ConsultarRazasRespuesta" and "GenerarLiquidacionSolicitud" count as data because they end
// differently. A new data class whose name ends in one of these four suffixes would be counted and
// checked as a message.
bool isMessage(std::string_view name) {
  for (auto tail : {"Request", "Response", "Req", "Resp"})
    if (endsWith(name, tail)) return true;
  return false;
}

TEST(ContractTables, InterfaceRegistration) {
  EXPECT_EQ(port.name, "LspPortType");
  EXPECT_EQ(kLspPortTypeIid, "{4DC23FC0-1FFB-D212-2BA1-05F8B25907AA}");
  EXPECT_EQ(port.targetNamespace, "http://serviciosjava.afip.gob.ar/wslsp/");
  EXPECT_EQ(port.encoding, "UTF-8");
  EXPECT_EQ(port.defaultSoapAction, "http://serviciosjava.afip.gob.ar/wslsp/%operationName%");
  // The action comes from putting the operation name in place of the %operationName% marker in the
  // default action.
  EXPECT_EQ(soap::soapActionFor(port, "generarLiquidacion"), "http://serviciosjava.afip.gob.ar/wslsp/generarLiquidacion");
  // Stops the test on a wrong size, so the two index reads below stay within the list.
  ASSERT_EQ(port.invokeOptions.size(), 2u);
  EXPECT_EQ(port.invokeOptions[0], soap::InvokeOption::ioDocument);
  EXPECT_EQ(port.invokeOptions[1], soap::InvokeOption::ioLiteral);
}

// Rows are compared by position, so swapping two operations fails even when every name is still
// there. Each row holds the operation, its request class and its response class.
TEST(ContractTables, OperationsInSlotOrder) {
  const char* expected[][3] = {
      {"dummy", "", "DummyResp"},
      {"consultarProvincias", "ConsultarProvinciasReq", "ConsultarProvinciasResp"},
      {"consultarLocalidadesPorProvincia", "ConsultarLocalidadesPorProvinciaReq", "ConsultarLocalidadesPorProvinciaResp"},
      {"consultarPuntosVenta", "ConsultarPuntosVentaReq", "ConsultarPuntosVentaResp"},
      {"consultarUltimoNroComprobantePorPtoVta", "ConsultarUltimoNroComprobantePorPtoVtaReq",
       "ConsultarUltimoNroComprobantePorPtoVtaResp"},
      {"consultarOperaciones", "ConsultarOperacionesReq", "ConsultarOperacionesResp"},
      {"consultarTiposComprobante", "ConsultarTiposComprobanteReq", "ConsultarTiposComprobanteResp"},
      {"consultarTiposLiquidacion", "ConsultarTiposLiquidacionReq", "ConsultarTiposLiquidacionResp"},
      {"consultarCaracteresParticipante", "ConsultarCaracteresParticipanteReq", "ConsultarCaracteresParticipanteResp"},
      {"consultarCategorias", "ConsultarCategoriasReq", "ConsultarCategoriasResp"},
      {"consultarMotivos", "ConsultarMotivosReq", "ConsultarMotivosResp"},
      {"consultarRazas", "ConsultarRazasReq", "ConsultarRazasResp"},
      {"consultarCortes", "ConsultarCortesReq", "ConsultarCortesResp"},
      {"consultarGastos", "ConsultarGastosReq", "ConsultarGastosResp"},
      {"consultarTributos", "ConsultarTributosReq", "ConsultarTributosResp"},
      {"generarLiquidacion", "GenerarLiquidacionReq", "GenerarLiquidacionResp"},
      {"consultarLiquidacionPorNroComprobante", "ConsultarLiquidacionPorNroComprobanteReq",
       "ConsultarLiquidacionPorNroComprobanteResp"},
      {"generarAjuste", "GenerarAjusteReq", "GenerarAjusteResp"},
  };
  // Must hold before the loop, which indexes both tables up to 17.
  ASSERT_EQ(port.operations.size(), 18u);
  for (size_t i = 0; i < 18; ++i) {
    const auto& op = port.operations[i];
    EXPECT_EQ(op.name, expected[i][0]);
    // The operation dummy has no request, so its pointer is null and is compared as an empty name.
    EXPECT_EQ(op.request ? op.request->name : "", expected[i][1]);
    // Read without a null check because each of the 18 operations has a response, dummy included.
    EXPECT_EQ(op.response->name, expected[i][2]);
  }
}

// The totals must agree with each other: 70 messages and 55 data classes make the 125
// registrations. Adding a class to the contract means changing the total, the distinct-name count
// and one of the two parts.
TEST(ContractTables, RegistrationCounts) {
  size_t messages = 0, data = 0;
  std::set<std::string_view> names;
  for (const auto& r : port.classes) {
    // The registered name has to equal the descriptor's own name, which lets the other tests
    // classify by either one.
    EXPECT_EQ(r.xmlName, r.cls->name);
    names.insert(r.xmlName);
    (isMessage(r.xmlName) ? messages : data)++;
  }
  EXPECT_EQ(port.classes.size(), 125u);
  // The set drops repeats, so a duplicate shows up here even when the plain count is still 125.
  EXPECT_EQ(names.size(), 125u) << "a class registered twice";
  EXPECT_EQ(messages, 70u);
  EXPECT_EQ(data, 55u);

  // The operation table has 17 requests and 18 responses, which gives the same 35. Only the
  // classes ending in Request or Response carry the literal option; an entry for a Req or Resp
  // class would fail the suffix check.
  EXPECT_EQ(port.serializeOptions.size(), 35u);
  for (const auto& r : port.serializeOptions) {
    EXPECT_TRUE(endsWith(r.cls->name, "Request") || endsWith(r.cls->name, "Response")) << r.cls->name;
    EXPECT_EQ(r.options, soap::xoLiteralParam);
  }

  // The four categories add up to 48 (27 + 3 + 13 + 5), so a type in some other category would
  // break the total or one of these counts.
  std::map<soap::TypeCategory, int> byCategory;
  for (const auto& t : port.types) byCategory[t.category]++;
  EXPECT_EQ(port.types.size(), 48u);
  EXPECT_EQ(byCategory[soap::TypeCategory::Simple], 27);
  EXPECT_EQ(byCategory[soap::TypeCategory::Alias], 3);
  EXPECT_EQ(byCategory[soap::TypeCategory::List], 13);
  EXPECT_EQ(byCategory[soap::TypeCategory::Decimal], 5);
}

// The flags are compared as exact numbers, so a stray bit fails too. Bit 8 is on every member, bit
// 1 marks an optional one and bit 2 a list: an optional list is 8 + 2 + 1 = 11, and a required
// list is 10.
TEST(ContractTables, SetterCountAndFlags) {
  int setters = 0;
  for (const auto& r : port.classes) {
    for (const auto& m : r.cls->members) {
      EXPECT_TRUE(m.flags & soap::kUnqualified) << r.cls->name << "." << m.name;
      if (isMessage(r.cls->name)) {
        // Message members are plain required ones, so neither the optional bit nor the list bit
        // may be set.
        EXPECT_EQ(m.flags, 8) << r.cls->name << "." << m.name;
      } else if (m.optional()) {
        // Only optional members of data classes are counted, as these are the ones with a presence
        // flag to set.
        ++setters;
        EXPECT_EQ(m.flags, m.list() ? 11 : 9) << r.cls->name << "." << m.name;
      } else {
        EXPECT_EQ(m.flags, m.list() ? 10 : 8) << r.cls->name << "." << m.name;
      }
    }
  }
  EXPECT_EQ(setters, 197);
}

// Comparing the whole vector checks two things at once: this list is required, and no other list
// is. A list that loses its optional bit appears in the failure output as class and member name.
TEST(ContractTables, TheOneRequiredList) {
  std::vector<std::string> required;
  for (const auto& r : port.classes)
    for (const auto& m : r.cls->members)
      if (m.list() && !m.optional()) required.push_back(std::string(r.cls->name) + "." + std::string(m.name));
  EXPECT_EQ(required, std::vector<std::string>{"GenerarLiquidacionSolicitud.itemDetalleLiquidacion"});
}

// name, kind, optional, registered type
struct Row {
  const char* name;
  Kind kind;
  bool optional;
  const char* type;
};

// Compares members by position, so order counts as well as content. The assertion on size returns
// from this helper only, so the caller goes on to the next class, and the trace names the class in
// each failure.
void expectMembers(const soap::ClassInfo& cls, std::initializer_list<Row> rows) {
  SCOPED_TRACE(cls.name);
  ASSERT_EQ(cls.members.size(), rows.size());
  size_t i = 0;
  for (const Row& row : rows) {
    // The index moves in step with the rows and stays in range because the sizes were found equal
    // above.
    const auto& m = cls.members[i++];
    EXPECT_EQ(m.name, row.name);
    EXPECT_EQ(m.kind, row.kind) << row.name;
    EXPECT_EQ(m.optional(), row.optional) << row.name;
    EXPECT_EQ(m.typeName, row.type) << row.name;
  }
}

// Kind and registered type are checked separately because several types share a kind: cantidad and
// cantidadKgVivo are both Int32, but one is "Cantidad" and the other "Kilogramos". Lists appear as
// Kind::Element with an "Array_Of_" type name.
TEST(ContractTables, SampleClassesMatchTheService) {
  expectMembers(ItemDetalleLiquidacionSolicitud::soapClass,
                {{"cuitCliente", Kind::Int64, true, "CUIT"},
                 {"codCategoria", Kind::Int64, false, "CodigoCategoria"},
                 {"tipoLiquidacion", Kind::Int16, false, "TipoLiquidacion"},
                 {"cantidad", Kind::Int32, false, "Cantidad"},
                 {"precioUnitario", Kind::Decimal, false, "Importe"},
                 {"alicuotaIVA", Kind::Double, true, "AlicuotaIVA"},
                 {"cantidadCabezas", Kind::Int32, true, "Cantidad"},
                 {"raza", Kind::Element, false, "Raza"},
                 {"nroTropa", Kind::Int64, true, "NroTropa"},
                 {"codCorte", Kind::Int16, true, "CodigoCorte"},
                 {"cantidadKgVivo", Kind::Int32, true, "Kilogramos"},
                 {"precioRecupero", Kind::Decimal, true, "PrecioRecupero"},
                 {"liquidacionCompraAsociada", Kind::Element, true, "Array_Of_LiquidacionCompraAsociada"}});
  expectMembers(LiquidacionCompraAsociada::soapClass, {{"tipoComprobante", Kind::Int16, false, "TipoComprobante"},
                                                       {"puntoVenta", Kind::Int32, false, "PuntoVenta"},
                                                       {"nroComprobante", Kind::Int32, false, "NroComprobante"},
                                                       {"nroItem", Kind::Int16, false, "NumeroItem"},
                                                       {"cantidadAsociada", Kind::Int32, false, "Cantidad"}});
  expectMembers(EmisorAjusteSolicitud::soapClass, {{"puntoVenta", Kind::Int32, false, "PuntoVenta"},
                                                   {"nroComprobante", Kind::Int32, false, "NroComprobante"},
                                                   {"comprobanteAAjustar", Kind::Element, false, "ComprobanteAAjustar"}});
  expectMembers(GenerarAjusteSolicitud::soapClass,
                {{"tipoAjuste", Kind::Text, false, "TipoAjuste"},
                 {"fechaComprobante", Kind::Date, false, "TXSDate"},
                 {"emisor", Kind::Element, false, "EmisorAjusteSolicitud"},
                 {"itemDetalleAjusteLiquidacion", Kind::Element, true, "Array_Of_ItemDetalleAjusteSolicitud"},
                 {"ajusteFinanciero", Kind::Element, true, "AjusteFinancieroSolicitud"},
                 {"datosAdicionales", Kind::Text, true, "Texto1000"}});
  // Here nroComprobante is 64 bits wide, while LiquidacionCompraAsociada and EmisorAjusteSolicitud
  // hold a member of the same name in 32 bits.
  expectMembers(ConsultarUltNroComprobantePorPtoVtaRespuesta::soapClass,
                {{"nroComprobante", Kind::Int64, false, "Int64"},
                 {"errores", Kind::Element, true, "Errores"},
                 {"metadata", Kind::Element, true, "Metadata"}});
  // The same member name can have another shape elsewhere: raza is a list here but a single
  // element in ItemDetalleLiquidacionSolicitud.
  expectMembers(ConsultarRazasRespuesta::soapClass, {{"raza", Kind::Element, true, "Array_Of_CodigoDescripcion"},
                                                     {"errores", Kind::Element, true, "Errores"},
                                                     {"metadata", Kind::Element, true, "Metadata"}});
  expectMembers(Metadata::soapClass,
                {{"servidor", Kind::Text, true, "string"}, {"fechaHora", Kind::DateTime, true, "TXSDateTime"}});
  expectMembers(GenerarLiquidacionReq::soapClass, {{"auth", Kind::Element, false, "Auth"},
                                                   {"solicitud", Kind::Element, false, "GenerarLiquidacionSolicitud"}});
  expectMembers(ConsultarProvinciasReq::soapClass, {{"auth", Kind::Element, false, "Auth"}});
  expectMembers(DummyResp::soapClass, {{"respuesta", Kind::Element, false, "DummyRespuesta"}});
}

// Request and reply classes can give one member name different types, so a value can't be assumed
// to fit when it is carried from one to the other. The type checks below run at compile time, so a
// changed width stops the build before any test runs.
TEST(ContractTables, ReplyWidthsDifferFromRequestWidths) {
  EXPECT_EQ(LiquidacionDetalleRespuesta::soapClass.members.size(), 15u);
  EXPECT_EQ(ItemDetalleLiquidacionRespuesta::soapClass.members.size(), 22u);
  EXPECT_EQ(ReceptorRespuesta::soapClass.members.size(), 14u);
  EXPECT_EQ(EmisorRespuesta::soapClass.members.size(), 13u);
  // The reply is the wider side here: 40000 fits its int32_t but not the request's int16_t.
  static_assert(std::is_same_v<decltype(EmisorRespuesta::tipoComprobante), int32_t>);
  static_assert(std::is_same_v<decltype(EmisorSolicitud::tipoComprobante), int16_t>);
  // For nroRUCA the widths go the other way, with the request wider than the reply.
  static_assert(std::is_same_v<decltype(EmisorRespuesta::nroRUCA), int32_t>);
  static_assert(std::is_same_v<decltype(EmisorSolicitud::nroRUCA), int64_t>);
  static_assert(std::is_same_v<decltype(ItemDetalleLiquidacionRespuesta::codCategoria), int32_t>);
  static_assert(std::is_same_v<decltype(ItemDetalleLiquidacionRespuesta::alicuotaIVA), float>);
  static_assert(std::is_same_v<decltype(GastoRespuesta::alicuota), float>);
  // The request holds this rate as an owned object that can be null, the reply as a plain float
  // that can't.
  static_assert(std::is_same_v<decltype(GastoSolicitud::alicuota), std::unique_ptr<AlicuotaGasto>>);
  static_assert(std::is_same_v<decltype(CabeceraLiquidacionRespuesta::cae), int64_t>);
  static_assert(std::is_same_v<decltype(LiquidacionDetalleRespuesta::pdf), std::vector<uint8_t>>);
  static_assert(std::is_same_v<decltype(GenerarLiquidacionSolicitud::codOperacion), int32_t>);
  // The element class derives from the message class, so code written for the base type accepts
  // either one.
  static_assert(std::is_base_of_v<GenerarLiquidacionRequest, GenerarLiquidacionReq>);
  static_assert(std::is_base_of_v<ConsultarUltimoNroComprobantePorPtoVtaResponse, ConsultarUltimoNroComprobantePorPtoVtaResp>);
}

}  // namespace
}  // namespace corvel::contract
