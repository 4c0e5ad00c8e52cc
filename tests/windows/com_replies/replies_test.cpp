// The liquidation reply wrappers over replies as the stand-in sends them and
// over replies built in the test: every member of a full reply, absent
// elements and values, the error text, the lifetime of the reply, and the
// same members late bound.
#include "reply_support.h"

using namespace corvel;
using namespace corvel::com;
using namespace corvel::test;

namespace {

using Reply = ReplyTest;

// Each get also asserts S_OK, so a line checks both the call and the value. rootOf releases the
// envelope before it returns, so everything here is read through a root that has outlived it.
TEST_F(Reply, EveryMemberOfAFullLiquidation) {
  auto root = rootOf(readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default"));
  using L = ILiquidacionDetalleRespuesta;

  auto cab = child(root.get(), &L::Get_cabecera);
  EXPECT_EQ(1101, get(cab.get(), &ICabeceraLiquidacionRespuesta::Get_codOperacion));
  // The number comes back as a double. Fourteen digits lie below 2^53, where a double holds every
  // whole number exactly, so comparing with == is sound here and for the eleven-digit CUITs below.
  EXPECT_EQ(75123456789012.0, get(cab.get(), &ICabeceraLiquidacionRespuesta::Get_cae));
  EXPECT_EQ(L"2026-10-12", get(cab.get(), &ICabeceraLiquidacionRespuesta::Get_fechaVencimientoCae));
  // This one stays text because its 37 digits are far more than a double can hold exactly.
  EXPECT_EQ(L"2012345678918675123456789012202610124",
            get(cab.get(), &ICabeceraLiquidacionRespuesta::Get_nroCodigoBarras));
  EXPECT_EQ(L"2026-10-02", get(cab.get(), &ICabeceraLiquidacionRespuesta::Get_fechaProcesoAFIP));

  using E = IEmisorRespuesta;
  auto em = child(root.get(), &L::Get_emisor);
  EXPECT_EQ(3, get(em.get(), &E::Get_puntoVenta));
  EXPECT_EQ(186, get(em.get(), &E::Get_tipoComprobante));
  EXPECT_EQ(42, get(em.get(), &E::Get_nroComprobante));
  EXPECT_EQ(5, get(em.get(), &E::Get_codCaracter));
  EXPECT_EQ(L"2001-03-15", get(em.get(), &E::Get_fechaInicioActividades));
  EXPECT_EQ(L"FRIGORIFICO LA PAMPA S.A.", get(em.get(), &E::Get_razonSocial));
  EXPECT_EQ(L"901-123456-7", get(em.get(), &E::Get_iibb));
  EXPECT_EQ(L"Ruta 5 Km 12, Trenque Lauquen", get(em.get(), &E::Get_domicilioPuntoVenta));
  EXPECT_EQ(L"IVA Responsable Inscripto", get(em.get(), &E::Get_situacionIVA));
  EXPECT_EQ(10234, get(em.get(), &E::Get_nroRUCA));
  EXPECT_EQ(L"01.123.0.12345/01", get(em.get(), &E::Get_nroRenspa));
  EXPECT_EQ(20111111112.0, get(em.get(), &E::Get_cuitAutorizado));
  EXPECT_EQ(L"PEREZ JUAN", get(em.get(), &E::Get_nombreAutorizado));

  using R = IReceptorRespuesta;
  auto re = child(root.get(), &L::Get_receptor);
  // 30712345678 does not fit in 32 bits, so this get fails the test if the value is narrowed to a
  // long on its way out.
  EXPECT_EQ(30712345678.0, get(re.get(), &R::Get_CUIT));
  EXPECT_EQ(L"ESTANCIA EL OMBU S.R.L.", get(re.get(), &R::Get_nombre));
  EXPECT_EQ(1, get(re.get(), &R::Get_codCaracter));
  EXPECT_EQ(L"902-654321-0", get(re.get(), &R::Get_iibb));
  EXPECT_EQ(L"1998-07-01", get(re.get(), &R::Get_fechaInicioActividades));
  EXPECT_EQ(L"01.456.0.54321/02", get(re.get(), &R::Get_nroRenspa));
  EXPECT_EQ(20456, get(re.get(), &R::Get_nroRUCA));
  EXPECT_EQ(20222222223.0, get(re.get(), &R::Get_cuitAutorizado));
  EXPECT_EQ(L"GOMEZ MARIA", get(re.get(), &R::Get_nombreAutorizado));
  EXPECT_EQ(L"IVA Responsable Inscripto", get(re.get(), &R::Get_situacionIVA));
  EXPECT_EQ(L"Calle 9 N 1234", get(re.get(), &R::Get_domicilio));
  EXPECT_EQ(L"PEHUAJO", get(re.get(), &R::Get_nombreLocalidad));
  EXPECT_EQ(1, get(re.get(), &R::Get_codProvincia));
  EXPECT_EQ(6450, get(re.get(), &R::Get_codigoPostal));

  using D = IDatosLiquidacionRespuesta;
  auto dl = child(root.get(), &L::Get_datosLiquidacion);
  EXPECT_EQ(L"2026-10-02", get(dl.get(), &D::Get_fechaComprobante));
  EXPECT_EQ(L"2026-09-30", get(dl.get(), &D::Get_fechaOperacion));
  EXPECT_EQ(L"Planta Trenque Lauquen", get(dl.get(), &D::Get_lugarRealizacion));
  EXPECT_EQ(6, get(dl.get(), &D::Get_codMotivo));
  EXPECT_EQ(L"2026-09-30", get(dl.get(), &D::Get_fechaRecepcion));
  EXPECT_EQ(L"2026-10-01", get(dl.get(), &D::Get_fechaFaena));
  auto fr = child(dl.get(), &D::Get_frigorifico);
  EXPECT_EQ(30698765432.0, get(fr.get(), &IFrigorificoRespuesta::Get_CUIT));
  EXPECT_EQ(L"FRIGORIFICO LA PAMPA S.A.", get(fr.get(), &IFrigorificoRespuesta::Get_razonSocial));
  EXPECT_EQ(2114, get(fr.get(), &IFrigorificoRespuesta::Get_nroPlanta));

  // List gets count from zero. The wrapper that at() returns is a temporary that lives until the
  // end of the full expression, long enough for the inner get to run on its raw pointer.
  EXPECT_EQ(L"10-123456-7",
            get(at(root.get(), &L::Get_guia, 0).get(), &IGuiaRespuesta::Get_nroGuia));
  EXPECT_EQ(L"10-123457-5",
            get(at(root.get(), &L::Get_guia, 1).get(), &IGuiaRespuesta::Get_nroGuia));
  auto dte = at(root.get(), &L::Get_dte, 0);
  EXPECT_EQ(L"12345678-9", get(dte.get(), &IDTERespuesta::Get_nroDTE));
  EXPECT_EQ(L"01.456.0.54321/02", get(dte.get(), &IDTERespuesta::Get_nroRenspa));

  using I = IItemDetalleLiquidacionRespuesta;
  // Index 1 is the entry whose own nroItem is 2: the argument is the position in the list, not the
  // number the entry carries.
  auto it = at(root.get(), &L::Get_itemDetalleLiquidacion, 1);
  EXPECT_EQ(2, get(it.get(), &I::Get_nroItem));
  EXPECT_EQ(30712345678.0, get(it.get(), &I::Get_cuitCliente));
  EXPECT_EQ(12, get(it.get(), &I::Get_codCategoria));
  EXPECT_EQ(1, get(it.get(), &I::Get_cantidad));
  EXPECT_EQ(1, get(it.get(), &I::Get_cantidadCabezas));
  auto raza = child(it.get(), &I::Get_Raza);
  EXPECT_EQ(99, get(raza.get(), &IRaza::Get_codRaza));
  EXPECT_EQ(L"Cruza", get(raza.get(), &IRaza::Get_detalle));
  EXPECT_EQ(2, get(it.get(), &I::Get_tipoLiquidacion));
  EXPECT_EQ(20.0, get(it.get(), &I::Get_precioUnitario));
  EXPECT_EQ(21.0, get(it.get(), &I::Get_alicuotaIVA));
  EXPECT_EQ(4322.0, get(it.get(), &I::Get_nroTropa));
  EXPECT_EQ(480.0, get(it.get(), &I::Get_cantidadKgVivo));
  EXPECT_EQ(1.75, get(it.get(), &I::Get_precioRecupero));
  EXPECT_EQ(3, get(it.get(), &I::Get_codCorte));
  EXPECT_EQ(L"Kg", get(it.get(), &I::Get_unidadMedida));
  // The figures of this entry agree with each other, which helps when the fixture changes: 480 kg
  // at 20.0 gives 9600, 21 % of that is 2016, and the two add up to 11616.
  EXPECT_EQ(9600.0, get(it.get(), &I::Get_importeBruto));
  EXPECT_EQ(2016.0, get(it.get(), &I::Get_importeIVA));
  EXPECT_EQ(480.0, get(it.get(), &I::Get_promedioKgVivo));
  EXPECT_EQ(240.0, get(it.get(), &I::Get_promedioUM));
  EXPECT_EQ(0.5, get(it.get(), &I::Get_rinde));
  EXPECT_EQ(20.0, get(it.get(), &I::Get_precioKgVivo));
  EXPECT_EQ(11616.0, get(it.get(), &I::Get_importeTotal));

  // The associated purchases are read from the entry at index 0, so a list nested inside a list
  // entry is reached through two indexed gets.
  auto first = at(root.get(), &L::Get_itemDetalleLiquidacion, 0);
  EXPECT_EQ(10.5, get(first.get(), &I::Get_alicuotaIVA));
  auto lca = at(first.get(), &I::Get_LiquidacionCompraAsociada, 0);
  EXPECT_EQ(186, get(lca.get(), &ILiquidacionCompraAsociada::Get_tipoComprobante));
  EXPECT_EQ(3, get(lca.get(), &ILiquidacionCompraAsociada::Get_puntoVenta));
  EXPECT_EQ(40, get(lca.get(), &ILiquidacionCompraAsociada::Get_nroComprobante));
  EXPECT_EQ(1, get(lca.get(), &ILiquidacionCompraAsociada::Get_nroItem));
  EXPECT_EQ(20, get(lca.get(), &ILiquidacionCompraAsociada::Get_cantidadAsociada));

  using G = IGastoRespuesta;
  // 3 % of 27450 is 823.5, and 21 % of 823.5 is 172.935, which the reply carries as 172.94. The
  // literals have to be the decimals in the fixture, not a product worked out here.
  auto ga = at(root.get(), &L::Get_gasto, 0);
  EXPECT_EQ(4, get(ga.get(), &G::Get_codGasto));
  EXPECT_EQ(L"Comision", get(ga.get(), &G::Get_descripcion));
  EXPECT_EQ(27450.0, get(ga.get(), &G::Get_baseImponible));
  EXPECT_EQ(3.0, get(ga.get(), &G::Get_alicuota));
  EXPECT_EQ(823.5, get(ga.get(), &G::Get_importe));
  EXPECT_EQ(21.0, get(ga.get(), &G::Get_alicuotaIVA));
  EXPECT_EQ(172.94, get(ga.get(), &G::Get_importeIVA));

  using T = ITributoRespuesta;
  auto tr = at(root.get(), &L::Get_tributo, 0);
  EXPECT_EQ(1, get(tr.get(), &T::Get_codTributo));
  EXPECT_EQ(L"Ingresos Brutos", get(tr.get(), &T::Get_descripcion));
  EXPECT_EQ(27450.0, get(tr.get(), &T::Get_baseImponible));
  EXPECT_EQ(2.5, get(tr.get(), &T::Get_alicuota));
  EXPECT_EQ(686.25, get(tr.get(), &T::Get_importe));

  EXPECT_EQ(L"Entrega en planta; pago a 30 dias", get(root.get(), &L::Get_datosAdicionales));

  using S = IResumenTotalesRespuesta;
  auto rt = child(root.get(), &L::Get_resumenTotales);
  // The tax on the gross amount covers both entries: 2016 from the one at 21 %, plus 10.5 % of the
  // remaining 17850, which is 1874.25, gives 3890.25.
  EXPECT_EQ(27450.0, get(rt.get(), &S::Get_importeBruto));
  EXPECT_EQ(3890.25, get(rt.get(), &S::Get_importeIVASobreBruto));
  EXPECT_EQ(2323.5, get(rt.get(), &S::Get_importeTotalGastos));
  EXPECT_EQ(172.94, get(rt.get(), &S::Get_importeIVASobreGastos));
  EXPECT_EQ(686.25, get(rt.get(), &S::Get_importeTotalTributos));
  EXPECT_EQ(15252.32, get(rt.get(), &S::Get_importeTotalNeto));

  // The contract keeps fechaHora as a date with a time, while the wrapper hands out the date part
  // alone.
  auto md = child(root.get(), &L::Get_Metadata);
  EXPECT_EQ(L"linux11b", get(md.get(), &IMetadata::Get_servidor));
  EXPECT_EQ(L"2026-10-02", get(md.get(), &IMetadata::Get_fechaHora));

  // A reply without errors still answers both members with S_OK: an empty text and VARIANT_FALSE.
  // A caller can therefore ask for them after every operation without handling a failure.
  EXPECT_EQ(L"", get(root.get(), &L::Get_errores));
  EXPECT_EQ(VARIANT_FALSE, get(root.get(), &L::Get_hayErrores));
}

// The field is a single and the get returns a double. The single nearest to 10.7 is
// 10.699999809265137 when widened, and that is what must come out, not a value rounded back to
// 10.7. The rates in the full reply, 10.5 and 21, are exact in both types and cannot show the
// difference.
TEST_F(Reply, SingleRatesWidenExactly) {
  auto item = std::make_shared<contract::ItemDetalleLiquidacionRespuesta>();
  item->SetSpecified_alicuotaIVA(10.7f);
  auto wrapper = makeObject<TItemDetalleLiquidacionRespuesta>(item);
  EXPECT_EQ(10.699999809265137,
            get(wrapper.get(), &IItemDetalleLiquidacionRespuesta::Get_alicuotaIVA));
}

// Both wrappers of a comparison are temporaries that live until the expression ends, so two equal
// pointers mean one object and not an address used again after a release. sameObject compares
// IUnknown pointers because COM defines identity by that interface alone.
TEST_F(Reply, ChildrenAreMadeOnceAndEnvelopesToo) {
  auto envelope = makeObject<TGenerarAjusteResp>(
      readReply<contract::GenerarAjusteResp>("generarAjuste", "default"));
  auto root = child(envelope.get(), &IGenerarAjusteResp::Get_respuesta);
  EXPECT_TRUE(sameObject(root, child(envelope.get(), &IGenerarAjusteResp::Get_respuesta)));
  using L = ILiquidacionDetalleRespuesta;
  EXPECT_TRUE(sameObject(child(root.get(), &L::Get_cabecera), child(root.get(), &L::Get_cabecera)));
  EXPECT_TRUE(sameObject(child(root.get(), &L::Get_ajuste), child(root.get(), &L::Get_ajuste)));
  EXPECT_TRUE(sameObject(child(root.get(), &L::Get_Metadata), child(root.get(), &L::Get_Metadata)));
  auto dl = child(root.get(), &L::Get_datosLiquidacion);
  EXPECT_TRUE(sameObject(child(dl.get(), &IDatosLiquidacionRespuesta::Get_frigorifico),
                         child(dl.get(), &IDatosLiquidacionRespuesta::Get_frigorifico)));
}

// The message is put together by hand from the inside out: voucher, adjustment, reply. Each part
// is filled before it is moved into its owner, because the local pointer must not be used after
// the move.
TEST_F(Reply, AdjustmentDataAndTheAdjustedVoucher) {
  auto message = std::make_shared<contract::GenerarAjusteResp>();
  message->respuesta = std::make_unique<contract::LiquidacionDetalleRespuesta>();
  auto ajuste = std::make_unique<contract::AjusteRespuesta>();
  ajuste->SetSpecified_tipoAjuste(u"Credito");
  ajuste->SetSpecified_modoAjuste(u"Fisico");
  auto voucher = std::make_unique<contract::ComprobanteAAjustar>();
  voucher->tipoComprobante = 186;
  voucher->puntoVenta = 3;
  voucher->nroComprobante = 42;
  ajuste->SetSpecified_comprobanteAjustado(std::move(voucher));
  message->respuesta->SetSpecified_ajuste(std::move(ajuste));

  auto envelope = makeObject<TGenerarAjusteResp>(message);
  auto root = child(envelope.get(), &IGenerarAjusteResp::Get_respuesta);
  auto aj = child(root.get(), &ILiquidacionDetalleRespuesta::Get_ajuste);
  EXPECT_EQ(L"Credito", get(aj.get(), &IAjusteRespuesta::Get_tipoAjuste));
  EXPECT_EQ(L"Fisico", get(aj.get(), &IAjusteRespuesta::Get_modoAjuste));
  auto adjusted = child(aj.get(), &IAjusteRespuesta::Get_comprobanteAjustado);
  // The adjusted voucher sits two levels below the root and is still made once, like the children
  // directly under it.
  EXPECT_TRUE(sameObject(adjusted, child(aj.get(), &IAjusteRespuesta::Get_comprobanteAjustado)));
  EXPECT_EQ(186, get(adjusted.get(), &IComprobanteAAjustar::Get_tipoComprobante));
  EXPECT_EQ(3, get(adjusted.get(), &IComprobanteAAjustar::Get_puntoVenta));
  EXPECT_EQ(42, get(adjusted.get(), &IComprobanteAAjustar::Get_nroComprobante));
}

TEST_F(Reply, AbsentElementsAreWrappersOverNothing) {
  // errores.xml carries only errores and metadata.
  auto envelope = makeObject<TConsultarLiquidacionPorNroComprobanteResp>(
      readReply<contract::ConsultarLiquidacionPorNroComprobanteResp>("generarLiquidacion",
                                                                     "errores"));
  // A missing child element does not fail at this step. The root returns S_OK and a real wrapper,
  // the same one on each get as checked below, and the failure comes only when a member of that
  // wrapper is read.
  auto root = child(envelope.get(), &IConsultarLiquidacionPorNroComprobanteResp::Get_respuesta);
  using L = ILiquidacionDetalleRespuesta;

  auto cab = child(root.get(), &L::Get_cabecera);
  EXPECT_TRUE(sameObject(cab, child(root.get(), &L::Get_cabecera)));
  // failure() fills the out value with a marker first and expects it emptied afterwards, so a get
  // that returned an error but left the caller's variable alone would be caught.
  EXPECT_EQ(kNoElement, failure(cab.get(), &ICabeceraLiquidacionRespuesta::Get_codOperacion));
  EXPECT_EQ(kNoElement, failure(cab.get(), &ICabeceraLiquidacionRespuesta::Get_cae));
  EXPECT_EQ(kNoElement, failure(cab.get(), &ICabeceraLiquidacionRespuesta::Get_nroCodigoBarras));
  // On a wrapper over nothing even a get for a child object fails, unlike the same kind of get on
  // the root, which has data behind it and hands out an empty child.
  EXPECT_EQ(kNoElement, failure(child(root.get(), &L::Get_ajuste).get(),
                                &IAjusteRespuesta::Get_comprobanteAjustado));
  EXPECT_EQ(kNoElement,
            failure(child(root.get(), &L::Get_emisor).get(), &IEmisorRespuesta::Get_razonSocial));
  EXPECT_EQ(kNoElement,
            failure(child(root.get(), &L::Get_receptor).get(), &IReceptorRespuesta::Get_CUIT));
  EXPECT_EQ(kNoElement, failure(child(root.get(), &L::Get_datosLiquidacion).get(),
                                &IDatosLiquidacionRespuesta::Get_frigorifico));
  EXPECT_EQ(kNoElement, failure(child(root.get(), &L::Get_resumenTotales).get(),
                                &IResumenTotalesRespuesta::Get_importeTotalNeto));
  // The root itself has data, so a text it lacks reads as an empty string and is not an error.
  EXPECT_EQ(L"", get(root.get(), &L::Get_datosAdicionales));

  // Each error becomes a line of code, comma and description. Lines are separated by a newline,
  // with none after the last, so two errors give exactly one newline.
  EXPECT_EQ(
      L"1405,El punto de venta 3 no se encuentra habilitado para el tipo de comprobante 186.\n"
      L"cvc-complex-type.2.4.a,Invalid content was found starting with element 'cantidadKgVivo'. "
      L"One of '{codCategoria}' is expected.",
      get(root.get(), &L::Get_errores));
  EXPECT_EQ(VARIANT_TRUE, get(root.get(), &L::Get_hayErrores));

  // An envelope without respuesta: the root itself wraps nothing.
  auto bare =
      makeObject<TGenerarLiquidacionResp>(std::make_shared<contract::GenerarLiquidacionResp>());
  // With no respuesta at all, the root cannot even say that there were no errors: errores and
  // hayErrores fail too. A caller must not take that failure for a reply free of errors.
  auto empty = child(bare.get(), &IGenerarLiquidacionResp::Get_respuesta);
  EXPECT_EQ(kNoElement, failure(empty.get(), &L::Get_errores));
  EXPECT_EQ(kNoElement, failure(empty.get(), &L::Get_hayErrores));
  // There is no list to grow here, so the indexed get fails, whereas on a root with data it would
  // add an entry.
  EXPECT_EQ(kNoElement, failureAt(empty.get(), &L::Get_guia, 0));
  // The missing data is reported although the file name is null as well. guardarPDF is not a get,
  // so its error text is fetched by hand right after the call.
  EXPECT_EQ(E_UNEXPECTED, empty->guardarPDF(nullptr));
  EXPECT_EQ(kNoElement, takeErrorInfo().description);
}

// Inside an element that is present, the kind of the missing value decides: dates and decimals
// fail with kNoValue, while texts read as empty and plain numbers as 0.
TEST_F(Reply, AbsentValuesInAPresentElement) {
  auto datos = std::make_shared<contract::DatosLiquidacionRespuesta>();
  datos->SetSpecified_fechaComprobante(
      std::make_unique<soap::XSDate>(*soap::XSDate::parse("2017-03-15")));
  auto dl = makeObject<TDatosLiquidacionRespuesta>(datos);
  using D = IDatosLiquidacionRespuesta;
  EXPECT_EQ(L"2017-03-15", get(dl.get(), &D::Get_fechaComprobante));
  EXPECT_EQ(kNoValue, failure(dl.get(), &D::Get_fechaFaena));
  EXPECT_EQ(L"", get(dl.get(), &D::Get_lugarRealizacion));
  EXPECT_EQ(0, get(dl.get(), &D::Get_codMotivo));
  // A missing child element behaves as it does under the root: one lasting wrapper whose members
  // fail with kNoElement, not with kNoValue.
  auto fr = child(dl.get(), &D::Get_frigorifico);
  EXPECT_TRUE(sameObject(fr, child(dl.get(), &D::Get_frigorifico)));
  EXPECT_EQ(kNoElement, failure(fr.get(), &IFrigorificoRespuesta::Get_CUIT));

  auto gasto = std::make_shared<contract::GastoRespuesta>();
  auto ga = makeObject<TGastoRespuesta>(gasto);
  EXPECT_EQ(kNoValue, failure(ga.get(), &IGastoRespuesta::Get_importe));
  // The test still holds the data and changes it beneath the living wrapper. The next get returns
  // 1234.56, so the wrapper reads the field on each call and keeps no copy from the first one.
  gasto->SetSpecified_importe(std::make_unique<contract::BigDecimal>("1234.56"));
  EXPECT_EQ(1234.56, get(ga.get(), &IGastoRespuesta::Get_importe));
  // BigDecimal takes this text without complaint. The comma is refused only when the get turns it
  // into a double, so a malformed amount in a reply surfaces at the read and not while the reply
  // is built.
  gasto->SetSpecified_importe(std::make_unique<contract::BigDecimal>("12,5"));
  EXPECT_EQ(L"'12,5' is not a valid floating point value",
            failure(ga.get(), &IGastoRespuesta::Get_importe));

  // The same rule on another element: the number reads 0 and the name is empty, but the date fails
  // because there is no empty date to return.
  auto receptor = makeObject<TReceptorRespuesta>(std::make_shared<contract::ReceptorRespuesta>());
  EXPECT_EQ(0.0, get(receptor.get(), &IReceptorRespuesta::Get_CUIT));
  EXPECT_EQ(L"", get(receptor.get(), &IReceptorRespuesta::Get_nombre));
  EXPECT_EQ(kNoValue, failure(receptor.get(), &IReceptorRespuesta::Get_fechaInicioActividades));

  auto metadata = makeObject<TMetadata>(std::make_shared<contract::Metadata>());
  EXPECT_EQ(kNoValue, failure(metadata.get(), &IMetadata::Get_fechaHora));
}

// The three years lie inside, before and after the range Windows time functions handle, which
// begins in 1601 and ends in 30827. The last case also shows that a five-digit year is neither cut
// nor refused.
TEST_F(Reply, TimeStampsShowTheirDateOnly) {
  // Noon UTC is the same day in every time zone of less than twelve hours,
  // also outside the years the system converts.
  const std::pair<const char*, std::wstring> stamps[] = {
      {"2024-03-05T12:00:00Z", L"2024-03-05"},
      {"1500-03-05T12:00:00Z", L"1500-03-05"},
      {"99999-03-05T12:00:00Z", L"99999-03-05"},
  };
  for (const auto& [stamp, date] : stamps) {
    auto metadata = std::make_shared<contract::Metadata>();
    metadata->SetSpecified_fechaHora(
        std::make_unique<soap::XSDateTime>(*soap::XSDateTime::parse(stamp)));
    // The wrapper is a temporary that lasts for the whole statement, so its raw pointer stays
    // valid during the get.
    EXPECT_EQ(date, get(makeObject<TMetadata>(metadata).get(), &IMetadata::Get_fechaHora)) << stamp;
  }
}

TEST_F(Reply, AWrapperKeepsItsReplyAliveAfterTheEnvelopeGoes) {
  auto message = readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default");
  // A weak pointer sees the reply without keeping it alive, which lets the end of the test tell
  // when the last wrapper has let go.
  std::weak_ptr<contract::GenerarLiquidacionResp> watch = message;
  ComPtr<IMetadata> metadata;
  ComPtr<IGuiaRespuesta> guia;
  {
    // The message has to be moved in. A strong pointer left in the test would keep the reply
    // alive, and the expiry check at the end would fail.
    auto envelope = makeObject<TGenerarLiquidacionResp>(std::move(message));
    auto root = child(envelope.get(), &IGenerarLiquidacionResp::Get_respuesta);
    metadata = child(root.get(), &ILiquidacionDetalleRespuesta::Get_Metadata);
    guia = at(root.get(), &ILiquidacionDetalleRespuesta::Get_guia, 1);
  }
  // The two survivors are metadata and guia. The envelope and the root are gone, so a child holds
  // the reply data itself and not its parent wrapper.
  EXPECT_EQ(2, liveObjects());
  EXPECT_EQ(S_FALSE, DllCanUnloadNow());
  EXPECT_EQ(L"linux11b", get(metadata.get(), &IMetadata::Get_servidor));
  EXPECT_EQ(L"10-123457-5", get(guia.get(), &IGuiaRespuesta::Get_nroGuia));
  // One entry of one list is enough to keep the entire message in memory. With guia left the reply
  // is still there, and it goes when guia goes.
  metadata.reset();
  EXPECT_FALSE(watch.expired());
  guia.reset();
  EXPECT_TRUE(watch.expired());
}

// These objects are made the way a client creates a coclass, with no reply behind them. They
// report kWrapsNothing, so they can be told apart from a wrapper that came from a reply lacking
// the element.
TEST_F(Reply, ClientCreatedCoclassesWrapNothing) {
  ComPtr<IGuiaRespuesta> guia;
  ASSERT_EQ(S_OK, createInstance<TGuiaRespuesta>(nullptr, IID_IGuiaRespuesta,
                                                 reinterpret_cast<void**>(guia.put())));
  EXPECT_EQ(kWrapsNothing, failure(guia.get(), &IGuiaRespuesta::Get_nroGuia));
  ComPtr<ILiquidacionDetalleRespuesta> root;
  ASSERT_EQ(S_OK,
            createInstance<TLiquidacionDetalleRespuesta>(nullptr, IID_ILiquidacionDetalleRespuesta,
                                                         reinterpret_cast<void**>(root.put())));
  // Here the get for the child fails at once. A root that came from a reply would have returned an
  // empty wrapper.
  EXPECT_EQ(kWrapsNothing, failure(root.get(), &ILiquidacionDetalleRespuesta::Get_cabecera));
  EXPECT_EQ(kWrapsNothing, failure(root.get(), &ILiquidacionDetalleRespuesta::Get_errores));
}

TEST_F(Reply, LateBoundIndexedGet) {
  auto root = rootOf(readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default"));
  VARIANT index, result;
  VariantInit(&index);
  VariantInit(&result);
  index.vt = VT_I4;
  index.lVal = 1;
  // One positional argument and no named ones: for an indexed property get the index travels as an
  // ordinary argument.
  DISPPARAMS args = {&index, nullptr, 1, 0};
  ASSERT_EQ(S_OK,
            root->Invoke(206, IID_NULL, 0, DISPATCH_PROPERTYGET, &args, &result, nullptr, nullptr));
  ASSERT_EQ(VT_DISPATCH, result.vt);
  // The result owns one reference, and adopt takes it over without adding another. Calling
  // VariantClear on result as well would release the object twice.
  auto guia =
      ComPtr<IDispatch>::adopt(result.pdispVal).tryQuery<IGuiaRespuesta>(IID_IGuiaRespuesta);
  ASSERT_TRUE(guia);
  EXPECT_EQ(L"10-123457-5", get(guia.get(), &IGuiaRespuesta::Get_nroGuia));
}

// The fixture's number is 4294967321, which is 2^32 + 25. Narrowed to 32 bits it would read 25, so
// the late bound result has to arrive as VT_R8.
TEST_F(Reply, LateBoundReadsAndRefusedPuts) {
  auto message = readReply<contract::ConsultarUltimoNroComprobantePorPtoVtaResp>(
      "consultarUltimoNroComprobantePorPtoVta", "grande");
  // The envelope is a temporary that is released at the end of this statement; answer goes on
  // without it.
  auto answer = child(makeObject<TConsultarUltimoNroComprobantePorPtoVtaResp>(message).get(),
                      &IConsultarUltimoNroComprobantePorPtoVtaResp::Get_respuesta);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"nroComprobante");
  ASSERT_EQ(S_OK, answer->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
  EXPECT_EQ(201, id);
  DISPPARAMS none = {};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(S_OK, answer->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr));
  EXPECT_EQ(VT_R8, result.vt);
  EXPECT_EQ(4294967321.0, result.dblVal);

  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R8;
  value.dblVal = 1;
  // A property put must name its value argument DISPID_PROPERTYPUT. With the call well formed, the
  // refusal below can only mean that the member has no put.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put = {&value, &named, 1, 1};
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
            answer->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr));
}

}  // namespace
