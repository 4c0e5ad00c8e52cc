// The request wrappers as a client fills them: the member patterns, list
// growth with holes, lazy children, failures, wrappers over nothing, late
// binding, and what the filled message sends.
#include <cmath>
#include <limits>
#include <string>

#include "com/classes.h"
#include "com/module.h"
#include "com_test_support.h"
#include "contract/lsp_service.h"
#include "fake_transport.h"

// TearDown asks this export whether the module could be unloaded, which must be so once a test has
// released its objects.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow();

using namespace corvel;
using namespace corvel::com;
using namespace corvel::test;

namespace {

// Runs once for the whole program, not once per test, so the module handle set here serves every
// late bound call in the run.
class Environment : public ComEnvironment {
 public:
  void SetUp() override {
    ComEnvironment::SetUp();
    // IDispatch answers from the type library embedded in the built DLL.
    setModuleHandle(LoadLibraryW(dllPath().c_str()));
  }
};
// Registered while globals are initialised, because the framework has to know its environments
// before the tests start. It takes ownership of the object and deletes it, so nothing here may.
testing::Environment* const kCom = testing::AddGlobalTestEnvironment(new Environment);

// The tests compare whole texts, so these two must match the library's messages exactly. This one
// means that the element behind the wrapper is missing, the next that the element is there but the
// field has no value.
const std::wstring kNoElement =
    L"El objeto no contiene datos: la posici\u00f3n de la lista est\u00e1 vac\u00eda o la "
    L"respuesta "
    L"no trae este elemento";
const std::wstring kNoValue = L"El dato no tiene valor: no fue asignado o no vino en la respuesta";

// A BSTR argument, freed at the end of the statement's scope.
struct Bstr {
  explicit Bstr(const wchar_t* text) : b(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(b); }
  // A copy would hold the same pointer and free it a second time.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // Lends the string without giving it away. A temporary Bstr in a call is freed when the
  // statement ends, so a setter has to make its own copy of the text.
  operator BSTR() const { return b; }
  BSTR b;
};

// Reads a BSTR get into a wstring.
template <class I>
std::wstring textOf(I* object, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*)) {
  // Starts as null so that freeing it is harmless if the get fails and writes nothing. The text is
  // copied out before the BSTR goes.
  BSTR b = nullptr;
  EXPECT_EQ(S_OK, (object->*get)(&b));
  std::wstring t = text(b);
  SysFreeString(b);
  return t;
}

// The request body that sending `message` writes.
template <class Req>
std::string sentBody(const Req& message) {
  // The message goes through the real client and serializer, with only the transport replaced, so
  // the returned body is what would be sent. Request types other than GenerarLiquidacionReq take
  // the generarAjuste branch.
  auto transport = std::make_shared<soap::testing::FakeTransport>();
  auto client = std::make_shared<soap::SoapClient>(transport);
  client->setOptions(soap::soDocument | soap::soUTF8InHeader | soap::soDontSendEmptyNodes);
  auto port = contract::GetLspPortType(false, "", client);
  try {
    if constexpr (std::is_same_v<Req, contract::GenerarLiquidacionReq>)
      port->generarLiquidacion(message);
    else
      port->generarAjuste(message);
  } catch (const std::exception&) {
    // The fake's empty reply fails to parse; the request was recorded.
  }
  return transport->last.body;
}

// The search goes on one character after each hit, so overlapping matches count as well. A bare
// element name matches both its opening and its closing tag, which is why checks for an exact
// number pass the angle brackets too.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each test starts and ends with no object alive.
class Requests : public testing::Test {
 protected:
  // A leftover object stops the test here, so a leak is not blamed on a test that merely runs
  // later.
  void SetUp() override { ASSERT_EQ(0, liveObjects()); }
  // The fixture's own references go first, or the count could not reach zero. Pointers local to a
  // test body are already released by then, so whatever is still counted has leaked.
  void TearDown() override {
    liqMessage.reset();
    ajMessage.reset();
    liq.reset();
    aj.reset();
    EXPECT_EQ(0, liveObjects());
    EXPECT_EQ(S_OK, DllCanUnloadNow());
  }
  // createNew returns the wrapper and also hands out the message beneath it. Tests act through the
  // wrapper and look at the message to see which fields and presence flags a call really changed.
  void newLiquidacion() { liq = TGenerarLiquidacionReq::createNew(&liqMessage); }
  void newAjuste() { aj = TGenerarAjusteReq::createNew(&ajMessage); }
  // Valid only after newLiquidacion and before liqMessage is reset; otherwise it dereferences a
  // null pointer.
  contract::GenerarLiquidacionSolicitud& solicitud() { return *liqMessage->solicitud; }

  ComPtr<IGenerarLiquidacionReq> liq;
  std::shared_ptr<contract::GenerarLiquidacionReq> liqMessage;
  ComPtr<IGenerarAjusteReq> aj;
  std::shared_ptr<contract::GenerarAjusteReq> ajMessage;
};

TEST_F(Requests, AFreshRootReadsEmptyAndSendsOnlyWhatWasSet) {
  newLiquidacion();
  // These two parts exist from the start, unlike children such as emisor, which appear at their
  // first get.
  ASSERT_TRUE(liqMessage && liqMessage->auth && liqMessage->solicitud);
  // Starts at -1 so that the 0 checked below must have been written by the get.
  long cod = -1;
  EXPECT_EQ(S_OK, liq->Get_codOperacion(&cod));
  EXPECT_EQ(0, cod);
  EXPECT_EQ(L"", textOf(liq.get(), &IGenerarLiquidacionReq::Get_datosAdicionales));
  // Reading an unset text leaves it absent, so looking at a request does not change what is sent.
  EXPECT_FALSE(solicitud().datosAdicionales_Specified);
  EXPECT_EQ(0u, count(sentBody(*liqMessage), "datosAdicionales"));

  // An empty text that was put counts as set, which the flag records. The value alone could not
  // tell it from a text never assigned.
  EXPECT_EQ(S_OK, liq->Set_datosAdicionales(Bstr(L"")));
  EXPECT_TRUE(solicitud().datosAdicionales_Specified);
  EXPECT_EQ(S_OK, liq->Set_codOperacion(7));
  EXPECT_EQ(S_OK, liq->Get_codOperacion(&cod));
  EXPECT_EQ(7, cod);

  newAjuste();
  ASSERT_TRUE(ajMessage && ajMessage->auth && ajMessage->solicitud);
  // Searching for bare names rules out every form of the element, including an empty or a nil one.
  std::string body = sentBody(*ajMessage);
  for (const char* absent : {"emisor", "itemDetalleAjusteLiquidacion", "ajusteFinanciero"})
    EXPECT_EQ(0u, count(body, absent)) << absent << " in " << body;
}

// A first get of a child creates both the wrapper and the element in the message; later gets
// return that same wrapper. For optional elements it also sets the presence flag, so merely asking
// for one changes the request.
TEST_F(Requests, LazyChildrenAreMadeOnceAndMarkOptionalElementsPresent) {
  newLiquidacion();
  ComPtr<IEmisorSolicitud> e1, e2;
  ASSERT_EQ(S_OK, liq->Get_emisor(e1.put()));
  ASSERT_EQ(S_OK, liq->Get_emisor(e2.put()));
  EXPECT_EQ(e1.get(), e2.get());
  EXPECT_TRUE(solicitud().emisor);

  ComPtr<IReceptorSolicitud> receptor;
  ComPtr<IReceptorOperadorSolicitud> o1, o2;
  ASSERT_EQ(S_OK, liq->Get_receptor(receptor.put()));
  ASSERT_EQ(S_OK, receptor->Get_operador(o1.put()));
  ASSERT_EQ(S_OK, receptor->Get_operador(o2.put()));
  EXPECT_EQ(o1.get(), o2.get());

  ComPtr<IDatosLiquidacionSolicitud> datos, datos2;
  ComPtr<IFrigorificoSolicitud> f1, f2;
  ASSERT_EQ(S_OK, liq->Get_datosLiquidacion(datos.put()));
  ASSERT_EQ(S_OK, liq->Get_datosLiquidacion(datos2.put()));
  EXPECT_EQ(datos.get(), datos2.get());
  // Getting datosLiquidacion does not bring its optional child along. The flag turns true only
  // with the get of frigorifico below.
  EXPECT_FALSE(solicitud().datosLiquidacion->frigorifico_Specified);
  ASSERT_EQ(S_OK, datos->Get_frigorifico(f1.put()));
  ASSERT_EQ(S_OK, datos->Get_frigorifico(f2.put()));
  EXPECT_EQ(f1.get(), f2.get());
  EXPECT_TRUE(solicitud().datosLiquidacion->frigorifico_Specified);
  // No member of frigorifico was set, yet the element is sent because it was asked for, and once
  // although it was asked for twice.
  EXPECT_EQ(1u, count(sentBody(*liqMessage), "<frigorifico>"));

  newAjuste();
  ComPtr<IAjusteFinancieroSolicitud> fin1, fin2;
  ASSERT_EQ(S_OK, aj->Get_ajusteFinanciero(fin1.put()));
  ASSERT_EQ(S_OK, aj->Get_ajusteFinanciero(fin2.put()));
  EXPECT_EQ(fin1.get(), fin2.get());
  EXPECT_TRUE(ajMessage->solicitud->ajusteFinanciero_Specified);
  ComPtr<IItemDetalleAjusteSolicitud> item;
  ComPtr<IAjusteFisicoSolicitud> fisico;
  ComPtr<IAjusteMonetarioSolicitud> monetario;
  ASSERT_EQ(S_OK, aj->Get_itemDetalleAjusteLiquidacion(0, item.put()));
  ASSERT_EQ(S_OK, item->Get_ajusteFisico(fisico.put()));
  ASSERT_EQ(S_OK, item->Get_ajusteMonetario(monetario.put()));
  auto& adjusted = *ajMessage->solicitud->itemDetalleAjusteLiquidacion[0];
  // The flag and the pointer are checked together, since an element marked present also needs an
  // object behind it.
  EXPECT_TRUE(adjusted.ajusteFisico_Specified && adjusted.ajusteFisico);
  EXPECT_TRUE(adjusted.ajusteMonetario_Specified && adjusted.ajusteMonetario);

  ComPtr<IItemDetalleLiquidacionSolicitud> liqItem;
  ComPtr<IRaza> r1, r2;
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(0, liqItem.put()));
  // A list entry starts without its raza; the first Get_Raza below creates it.
  EXPECT_FALSE(solicitud().itemDetalleLiquidacion[0]->raza);
  ASSERT_EQ(S_OK, liqItem->Get_Raza(r1.put()));
  ASSERT_EQ(S_OK, liqItem->Get_Raza(r2.put()));
  EXPECT_EQ(r1.get(), r2.get());
  EXPECT_TRUE(solicitud().itemDetalleLiquidacion[0]->raza);
}

TEST_F(Requests, CachedListsGrowWithHolesThatAreSentAsNil) {
  newLiquidacion();
  ComPtr<IGuiaSolicitud> at2, again2, at0, at5;
  // Asking for index 2 of an empty list makes it three long. Only the requested position gets an
  // element; 0 and 1 stay null as holes.
  ASSERT_EQ(S_OK, liq->Get_guia(2, at2.put()));
  ASSERT_EQ(3u, solicitud().guia.size());
  EXPECT_TRUE(solicitud().guia_Specified);
  EXPECT_FALSE(solicitud().guia[0]);
  EXPECT_FALSE(solicitud().guia[1]);
  contract::GuiaSolicitud* element2 = solicitud().guia[2].get();
  ASSERT_TRUE(element2);
  ASSERT_EQ(S_OK, liq->Get_guia(2, again2.put()));
  // Lists such as this one keep their wrappers by position, so a second get returns the very same
  // object.
  EXPECT_EQ(at2.get(), again2.get());

  // An empty position: a wrapper over nothing.
  ASSERT_EQ(S_OK, liq->Get_guia(0, at0.put()));
  ASSERT_TRUE(at0);
  // A deliberately wrong pointer: the failing get must replace it with null, or a caller that
  // frees its BSTR would free garbage.
  BSTR b = reinterpret_cast<BSTR>(0x1234);
  EXPECT_EQ(E_UNEXPECTED, at0->Get_nroGuia(&b));
  EXPECT_EQ(nullptr, b);
  EXPECT_EQ(kNoElement, takeErrorInfo().description);
  // Writing to a hole fails as well and does not fill it. Positions 0 and 1 are still null further
  // down.
  EXPECT_EQ(E_UNEXPECTED, at0->Set_nroGuia(Bstr(L"x")));

  ASSERT_EQ(S_OK, at2->Set_nroGuia(Bstr(L"G-2")));
  // Growth from three to six must not disturb the wrapper already handed out for index 2, which
  // still reads its text through the element it had.
  ASSERT_EQ(S_OK, liq->Get_guia(5, at5.put()));
  ASSERT_EQ(6u, solicitud().guia.size());
  EXPECT_EQ(element2, solicitud().guia[2].get());  // kept at its address
  EXPECT_EQ(L"G-2", textOf(at2.get(), &IGuiaSolicitud::Get_nroGuia));
  for (int i : {0, 1, 3, 4}) EXPECT_FALSE(solicitud().guia[i]) << i;

  // guia and dte are two lists.
  ComPtr<IDteSolicitud> dte0;
  ASSERT_EQ(S_OK, liq->Get_dte(0, dte0.put()));
  EXPECT_EQ(1u, solicitud().dte.size());
  EXPECT_NE(static_cast<IUnknown*>(dte0.get()), static_cast<IUnknown*>(at0.get()));

  std::string body = sentBody(*liqMessage);
  // Positions 0, 1, 3 and 4 are the holes, which gives four nil elements. They are sent so that
  // the entries keep their positions. Index 5 has an element, though an empty one, and is not
  // among them.
  EXPECT_EQ(4u, count(body, "<guia xsi:nil=\"true\"/>")) << body;
  EXPECT_EQ(1u, count(body, "<guia><nroGuia>G-2</nroGuia></guia>")) << body;
}

TEST_F(Requests, RefusedIndexesLeaveTheListAsItWas) {
  newLiquidacion();
  ComPtr<IGastosolicitud> gasto;
  ASSERT_EQ(S_OK, liq->Get_gasto(1, gasto.put()));
  // Too large for any document the reader accepts: refused at once.
  for (long bad : {-1L, static_cast<long>(std::numeric_limits<int32_t>::min()),
                   static_cast<long>(std::numeric_limits<int32_t>::max()), 2147483646L,
                   static_cast<long>(automation::maxListLength("gasto"))}) {
    IGastosolicitud* out = reinterpret_cast<IGastosolicitud*>(0x1234);
    EXPECT_EQ(E_UNEXPECTED, liq->Get_gasto(bad, &out)) << bad;
    EXPECT_EQ(nullptr, out);
    EXPECT_NE(L"", takeErrorInfo().description);
    EXPECT_EQ(2u, solicitud().gasto.size()) << bad;
  }
  // Large but possible: grows.
  ASSERT_EQ(S_OK, liq->Get_gasto(100000, gasto.put()));
  EXPECT_EQ(100001u, solicitud().gasto.size());
  ComPtr<ITributoSolicitud> tributo;
  EXPECT_EQ(E_UNEXPECTED, liq->Get_tributo(-1, tributo.put()));
  EXPECT_FALSE(solicitud().tributo_Specified);
  ComPtr<IItemDetalleLiquidacionSolicitud> item;
  ComPtr<ILiquidacionCompraAsociada> asociada;
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(0, item.put()));
  EXPECT_EQ(E_UNEXPECTED, item->Get_LiquidacionCompraAsociada(-1, asociada.put()));
  EXPECT_FALSE(solicitud().itemDetalleLiquidacion[0]->liquidacionCompraAsociada_Specified);
}

// Two kinds of list meet here. The entries of itemDetalleLiquidacion are cached like guides, while
// the purchases inside an entry get a fresh wrapper each time. Identity must not be relied on for
// the latter, only the shared element.
TEST_F(Requests, UncachedListGivesANewWrapperOverTheSameElement) {
  newLiquidacion();
  ComPtr<IItemDetalleLiquidacionSolicitud> item, item2;
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(1, item.put()));
  EXPECT_EQ(2u, solicitud().itemDetalleLiquidacion.size());
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(1, item2.put()));
  EXPECT_EQ(item.get(), item2.get());

  ComPtr<ILiquidacionCompraAsociada> a, b, hole, beyond;
  ASSERT_EQ(S_OK, item->Get_LiquidacionCompraAsociada(2, a.put()));
  ASSERT_EQ(S_OK, item->Get_LiquidacionCompraAsociada(2, b.put()));
  // Both wrappers are alive at this point, so different addresses really mean two objects.
  EXPECT_NE(a.get(), b.get());
  // A reference to the list itself, so the size checks after later gets see its growth.
  auto& list = solicitud().itemDetalleLiquidacion[1]->liquidacionCompraAsociada;
  EXPECT_EQ(3u, list.size());
  EXPECT_TRUE(solicitud().itemDetalleLiquidacion[1]->liquidacionCompraAsociada_Specified);
  // Written through one wrapper and read through the other, which shows that neither keeps a copy
  // of the value.
  ASSERT_EQ(S_OK, a->Set_cantidadAsociada(12));
  long got = 0;
  ASSERT_EQ(S_OK, b->Get_cantidadAsociada(&got));
  EXPECT_EQ(12, got);
  ASSERT_EQ(S_OK, item->Get_LiquidacionCompraAsociada(1, hole.put()));
  EXPECT_EQ(E_UNEXPECTED, hole->Get_cantidadAsociada(&got));
  // The list grows from three to six, and the element at index 2 keeps its value of 12.
  ASSERT_EQ(S_OK, item->Get_LiquidacionCompraAsociada(5, beyond.put()));
  EXPECT_EQ(6u, list.size());
  EXPECT_TRUE(list[2]);
  EXPECT_EQ(12, list[2]->cantidadAsociada);

  // The adjustment's item list starts with a hole too.
  newAjuste();
  ComPtr<IItemDetalleAjusteSolicitud> adj1, adj0;
  ASSERT_EQ(S_OK, aj->Get_itemDetalleAjusteLiquidacion(1, adj1.put()));
  ASSERT_EQ(S_OK, aj->Get_itemDetalleAjusteLiquidacion(0, adj0.put()));
  EXPECT_EQ(2u, ajMessage->solicitud->itemDetalleAjusteLiquidacion.size());
  // Index 1 was asked for first, so index 0 is a hole. The later get of index 0 returns a wrapper
  // but does not create the element, and the put fails.
  EXPECT_EQ(E_UNEXPECTED, adj0->Set_nroItemAjustar(1));
}

TEST_F(Requests, NarrowIntegerFieldsKeepLowBitsAndTruncate) {
  newLiquidacion();
  ComPtr<IEmisorSolicitud> emisor;
  ComPtr<IDatosLiquidacionSolicitud> datos;
  ComPtr<IReceptorSolicitud> receptor;
  ComPtr<IReceptorOperadorSolicitud> operador;
  ComPtr<IItemDetalleLiquidacionSolicitud> item;
  ASSERT_EQ(S_OK, liq->Get_emisor(emisor.put()));
  ASSERT_EQ(S_OK, liq->Get_datosLiquidacion(datos.put()));
  ASSERT_EQ(S_OK, liq->Get_receptor(receptor.put()));
  ASSERT_EQ(S_OK, receptor->Get_operador(operador.put()));
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(0, item.put()));

  struct Short {
    long put, read;
  };
  // These fields hold 16 bits while the interface passes a long. The low bits are kept without any
  // error: 40000 - 65536 = -25536, 70000 - 65536 = 4464, and 65536 leaves 0.
  for (Short c : {Short{40000, -25536}, Short{70000, 4464}, Short{-1, -1}, Short{65536, 0}}) {
    long got = 0;
    ASSERT_EQ(S_OK, emisor->Set_tipoComprobante(c.put));
    ASSERT_EQ(S_OK, emisor->Get_tipoComprobante(&got));
    EXPECT_EQ(c.read, got) << c.put;
    ASSERT_EQ(S_OK, datos->Set_codMotivo(c.put));
    ASSERT_EQ(S_OK, datos->Get_codMotivo(&got));
    EXPECT_EQ(c.read, got) << c.put;
    ASSERT_EQ(S_OK, item->Set_codCorte(c.put));
    ASSERT_EQ(S_OK, item->Get_codCorte(&got));
    EXPECT_EQ(c.read, got) << c.put;
  }
  EXPECT_TRUE(solicitud().itemDetalleLiquidacion[0]->codCorte_Specified);

  using EmisorGet = HRESULT (STDMETHODCALLTYPE IEmisorSolicitud::*)(double*);
  using EmisorPut = HRESULT (STDMETHODCALLTYPE IEmisorSolicitud::*)(double);
  struct Truncated {
    EmisorPut put;
    EmisorGet get;
    double in, read;
  };
  // The fraction is dropped toward zero first, so -12.9 gives -12. A 32-bit field then keeps the
  // low bits: 4294967297 is 2^32 + 1 and reads 1, while 2147483648 is 2^31 and turns negative. A
  // 64-bit field keeps 4294967296 whole.
  for (Truncated c : {
           // 32-bit field: the low 32 bits
           Truncated{&IEmisorSolicitud::Set_nroComprobante, &IEmisorSolicitud::Get_nroComprobante,
                     12345678.9, 12345678},
           Truncated{&IEmisorSolicitud::Set_nroComprobante, &IEmisorSolicitud::Get_nroComprobante,
                     -12.9, -12},
           Truncated{&IEmisorSolicitud::Set_nroComprobante, &IEmisorSolicitud::Get_nroComprobante,
                     4294967297.0, 1},
           Truncated{&IEmisorSolicitud::Set_nroComprobante, &IEmisorSolicitud::Get_nroComprobante,
                     2147483648.0, -2147483648.0},
           // 64-bit field
           Truncated{&IEmisorSolicitud::Set_cuitAutorizado, &IEmisorSolicitud::Get_cuitAutorizado,
                     20123456789.0, 20123456789.0},
           Truncated{&IEmisorSolicitud::Set_nroRUCA, &IEmisorSolicitud::Get_nroRUCA, 4294967296.9,
                     4294967296.0},
       }) {
    double got = 0;
    ASSERT_EQ(S_OK, (emisor.get()->*c.put)(c.in));
    ASSERT_EQ(S_OK, (emisor.get()->*c.get)(&got));
    EXPECT_EQ(c.read, got) << c.in;
  }
  EXPECT_TRUE(solicitud().emisor->cuitAutorizado_Specified);

  double cuit = 0;
  ASSERT_EQ(S_OK, operador->Set_CUIT(30712345678.0));
  ASSERT_EQ(S_OK, operador->Get_CUIT(&cuit));
  EXPECT_EQ(30712345678.0, cuit);
  EXPECT_EQ(30712345678LL, solicitud().receptor->operador->cuit);
  // Truncation and not rounding down: -3.7 becomes -3, where a floor would give -4.
  ASSERT_EQ(S_OK, item->Set_codCategoria(-3.7));
  EXPECT_EQ(-3, solicitud().itemDetalleLiquidacion[0]->codCategoria);
  ASSERT_EQ(S_OK, item->Set_cuitCliente(4294967296.9));
  EXPECT_EQ(4294967296LL, solicitud().itemDetalleLiquidacion[0]->cuitCliente);
  EXPECT_TRUE(solicitud().itemDetalleLiquidacion[0]->cuitCliente_Specified);

  // No integer: refused, the field kept.
  for (double bad : {std::nan(""), 1e19, -std::numeric_limits<double>::infinity()}) {
    // NaN and infinity have no integer value, and 1e19 is beyond the 64-bit limit of about
    // 9.22e18. Such input is refused and the stored CUIT stays, unlike the too large but
    // convertible values above, which are cut silently.
    EXPECT_EQ(E_UNEXPECTED, operador->Set_CUIT(bad)) << bad;
    EXPECT_NE(L"", takeErrorInfo().description);
    EXPECT_EQ(30712345678LL, solicitud().receptor->operador->cuit);
  }

  // Optional numbers read 0 and stay absent until put.
  double iva = -1;
  long cabezas = -1;
  // These optional numbers read 0 with S_OK when unset. Decimals such as precioUnitario behave
  // differently and fail with kNoValue.
  ASSERT_EQ(S_OK, item->Get_alicuotaIVA(&iva));
  ASSERT_EQ(S_OK, item->Get_cantidadCabezas(&cabezas));
  EXPECT_EQ(0, iva);
  EXPECT_EQ(0, cabezas);
  EXPECT_FALSE(solicitud().itemDetalleLiquidacion[0]->alicuotaIVA_Specified);
}

TEST_F(Requests, DatesConvertAndABadTextKeepsThePreviousDate) {
  newLiquidacion();
  ComPtr<IEmisorSolicitud> emisor;
  ComPtr<IDatosLiquidacionSolicitud> datos;
  ASSERT_EQ(S_OK, liq->Get_emisor(emisor.put()));
  ASSERT_EQ(S_OK, liq->Get_datosLiquidacion(datos.put()));

  BSTR b = reinterpret_cast<BSTR>(0x1234);
  EXPECT_EQ(E_UNEXPECTED, emisor->Get_fechaInicioActividades(&b));
  EXPECT_EQ(nullptr, b);
  EXPECT_EQ(kNoValue, takeErrorInfo().description);

  ASSERT_EQ(S_OK, emisor->Set_fechaInicioActividades(Bstr(L"2024-05-31")));
  EXPECT_EQ(L"2024-05-31", textOf(emisor.get(), &IEmisorSolicitud::Get_fechaInicioActividades));
  // Month and day may be given with one digit. The get returns the date in its full form, not the
  // text that was put.
  ASSERT_EQ(S_OK, emisor->Set_fechaInicioActividades(Bstr(L"2024-3-5")));
  EXPECT_EQ(L"2024-03-05", textOf(emisor.get(), &IEmisorSolicitud::Get_fechaInicioActividades));
  // A day that does not exist, a word and an empty text are all refused. The text has to convert
  // before the field is replaced, so the earlier date survives, and an empty text does not clear
  // it.
  for (const wchar_t* bad : {L"2024-02-30", L"mañana", L""}) {
    EXPECT_EQ(E_UNEXPECTED, emisor->Set_fechaInicioActividades(Bstr(bad))) << bad;
    EXPECT_NE(L"", takeErrorInfo().description);
    EXPECT_EQ(L"2024-03-05", textOf(emisor.get(), &IEmisorSolicitud::Get_fechaInicioActividades));
  }

  EXPECT_FALSE(solicitud().datosLiquidacion->fechaFaena_Specified);
  ASSERT_EQ(S_OK, datos->Set_fechaFaena(Bstr(L"2024-06-01")));
  EXPECT_TRUE(solicitud().datosLiquidacion->fechaFaena_Specified);
  EXPECT_EQ(L"2024-06-01", textOf(datos.get(), &IDatosLiquidacionSolicitud::Get_fechaFaena));
  EXPECT_EQ(1u, count(sentBody(*liqMessage), "<fechaFaena>2024-06-01</fechaFaena>"));
}

TEST_F(Requests, DecimalsMakeValueObjectsOfTheirClass) {
  newLiquidacion();
  ComPtr<IItemDetalleLiquidacionSolicitud> item;
  ComPtr<IGastosolicitud> gasto;
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(0, item.put()));
  ASSERT_EQ(S_OK, liq->Get_gasto(0, gasto.put()));
  auto& line = *solicitud().itemDetalleLiquidacion[0];

  double v = -1;
  EXPECT_EQ(E_UNEXPECTED, item->Get_precioUnitario(&v));
  EXPECT_EQ(0, v);
  EXPECT_EQ(kNoValue, takeErrorInfo().description);
  ASSERT_EQ(S_OK, item->Set_precioUnitario(1234.5));
  ASSERT_EQ(S_OK, item->Get_precioUnitario(&v));
  EXPECT_EQ(1234.5, v);
  ASSERT_TRUE(line.precioUnitario);
  EXPECT_EQ("1234.5", line.precioUnitario->decimalString());
  ASSERT_EQ(S_OK, item->Set_precioUnitario(0.1));
  EXPECT_EQ("0.1", line.precioUnitario->decimalString());

  // Plain notation whatever the magnitude; each text reads back.
  struct Plain {
    double put;
    std::string text;
    double read;
  };
  for (const Plain& c : {Plain{0.00005, "0.00005", 0.00005}, Plain{1e15, "1000000000000000", 1e15},
                         Plain{-0.0, "0", 0},
                         Plain{std::numeric_limits<double>::max(),
                               "179769313486231" + std::string(294, '0'), 1.79769313486231e308}}) {
    ASSERT_EQ(S_OK, item->Set_precioUnitario(c.put)) << c.text;
    EXPECT_EQ(c.text, line.precioUnitario->decimalString());
    ASSERT_EQ(S_OK, item->Get_precioUnitario(&v)) << c.text;
    EXPECT_EQ(c.read, v) << c.text;
  }
  // Not a number: refused, the previous amount kept, also through a setter.
  ASSERT_EQ(S_OK, item->Set_precioUnitario(2.1));
  ASSERT_EQ(S_OK, gasto->Set_alicuota(10.5));
  struct Refused {
    double put;
    const wchar_t* message;
  };
  for (Refused c : {Refused{std::nan(""), L"El valor NAN no es un n\u00famero decimal finito"},
                    Refused{std::numeric_limits<double>::infinity(),
                            L"El valor INF no es un n\u00famero decimal finito"},
                    Refused{-std::numeric_limits<double>::infinity(),
                            L"El valor -INF no es un n\u00famero decimal finito"}}) {
    EXPECT_EQ(E_UNEXPECTED, item->Set_precioUnitario(c.put));
    EXPECT_EQ(c.message, takeErrorInfo().description);
    EXPECT_EQ("2.1", line.precioUnitario->decimalString());
    EXPECT_EQ(E_UNEXPECTED, gasto->Set_alicuota(c.put));
    EXPECT_EQ(c.message, takeErrorInfo().description);
  }
  EXPECT_EQ("10.5", solicitud().gasto[0]->alicuota->decimalString());

  ASSERT_EQ(S_OK, gasto->Set_alicuota(10.5));
  ASSERT_EQ(S_OK, gasto->Get_alicuota(&v));
  EXPECT_EQ(10.5, v);
  EXPECT_TRUE(solicitud().gasto[0]->alicuota_Specified);
  EXPECT_EQ(E_UNEXPECTED, gasto->Get_importe(&v));

  newAjuste();
  ComPtr<IItemDetalleAjusteSolicitud> adj;
  ComPtr<IAjusteMonetarioSolicitud> monetario;
  ASSERT_EQ(S_OK, aj->Get_itemDetalleAjusteLiquidacion(0, adj.put()));
  ASSERT_EQ(S_OK, adj->Get_ajusteMonetario(monetario.put()));
  EXPECT_EQ(E_UNEXPECTED, monetario->Get_precioRecupero(&v));
  ASSERT_EQ(S_OK, monetario->Set_precioRecupero(12.5));
  ASSERT_EQ(S_OK, monetario->Get_precioRecupero(&v));
  EXPECT_EQ(12.5, v);
  EXPECT_TRUE(ajMessage->solicitud->itemDetalleAjusteLiquidacion[0]
                  ->ajusteMonetario->precioRecupero_Specified);
}

TEST_F(Requests, WrappersOverNothingFailEveryMember) {
  // Made without data, as when a client creates the class on its own. Every member has to fail in
  // an orderly way, puts and child gets included, and none may create data on demand.
  auto root = makeObject<TGenerarLiquidacionReq>();
  auto emisor = makeObject<TEmisorSolicitud>();
  auto ajuste = makeObject<TGenerarAjusteReq>();
  auto financiero = makeObject<TAjusteFinancieroSolicitud>();
  long l = 5;
  EXPECT_EQ(E_UNEXPECTED, root->Get_codOperacion(&l));
  EXPECT_EQ(0, l);
  EXPECT_EQ(kWrapsNothing, takeErrorInfo().description);
  EXPECT_EQ(E_UNEXPECTED, root->Set_codOperacion(1));
  ComPtr<IEmisorSolicitud> child;
  EXPECT_EQ(E_UNEXPECTED, root->Get_emisor(child.put()));
  EXPECT_FALSE(child);
  ComPtr<IGuiaSolicitud> guia;
  EXPECT_EQ(E_UNEXPECTED, root->Get_guia(0, guia.put()));
  // The text is no date either, but the error names the missing data, so that check comes before
  // the conversion.
  EXPECT_EQ(E_UNEXPECTED, emisor->Set_fechaInicioActividades(Bstr(L"no es fecha")));
  EXPECT_EQ(kWrapsNothing, takeErrorInfo().description);
  EXPECT_EQ(E_UNEXPECTED, emisor->Set_nroComprobante(1));
  EXPECT_EQ(E_UNEXPECTED, ajuste->Set_tipoAjuste(Bstr(L"C")));
  ComPtr<IGastosolicitud> gasto;
  EXPECT_EQ(E_UNEXPECTED, financiero->Get_gasto(0, gasto.put()));
  EXPECT_EQ(kWrapsNothing, takeErrorInfo().description);
  // The null out pointer is reported first, although this wrapper has no data either.
  EXPECT_EQ(E_POINTER, emisor->Get_puntoVenta(nullptr));
}

TEST_F(Requests, AChildOutlivesItsReleasedRoot) {
  newLiquidacion();
  ComPtr<IItemDetalleLiquidacionSolicitud> item;
  ComPtr<IRaza> raza;
  ASSERT_EQ(S_OK, liq->Get_itemDetalleLiquidacion(0, item.put()));
  ASSERT_EQ(S_OK, item->Get_Raza(raza.put()));
  // Dropping the root wrapper and the test's message leaves item and raza as the only holders.
  // Both must keep the data alive by themselves.
  liq.reset();
  liqMessage.reset();
  ASSERT_EQ(S_OK, item->Set_cantidad(40));
  long got = 0;
  ASSERT_EQ(S_OK, item->Get_cantidad(&got));
  EXPECT_EQ(40, got);
  ASSERT_EQ(S_OK, raza->Set_detalle(Bstr(L"Aberdeen Angus")));
  EXPECT_EQ(L"Aberdeen Angus", textOf(raza.get(), &IRaza::Get_detalle));
  ComPtr<ILiquidacionCompraAsociada> asociada;
  ASSERT_EQ(S_OK, item->Get_LiquidacionCompraAsociada(0, asociada.put()));
  // The same one level down: asociada is used after the entry it came from is released. 40000
  // reads back as -25536 because nroItem is a 16-bit field too.
  item.reset();
  ASSERT_EQ(S_OK, asociada->Set_nroItem(40000));
  ASSERT_EQ(S_OK, asociada->Get_nroItem(&got));
  EXPECT_EQ(-25536, got);
}

// Late binding, as VBScript calls.
struct Late {
  // The caller must clear result when it holds an object, or the reference in it counts as a leak
  // in TearDown.
  HRESULT hr;
  VARIANT result;
};

// Looks the name up and then calls by its id, so a failed lookup returns early with that error.
// Arguments go to Invoke in the order given, and Invoke expects them last first, which matters as
// soon as a call passes more than one.
Late invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args) {
  Late out{E_FAIL, {}};
  VariantInit(&out.result);
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  out.hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(out.hr)) return out;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  // A put needs its value marked with this named argument. It also has no result, so none is
  // passed below.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception{};
  UINT argError = 0;
  out.hr =
      object->Invoke(id, IID_NULL, 0, flags, &params,
                     (flags & DISPATCH_PROPERTYPUT) ? nullptr : &out.result, &exception, &argError);
  // Invoke may fill these strings on failure, and the caller owns them. They start as null, which
  // SysFreeString accepts.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return out;
}

VARIANT i4(long v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}

TEST_F(Requests, LateBoundCallsFindMembersInAnyCase) {
  newLiquidacion();
  Late put = invoke(liq.get(), L"CODOPERACION", DISPATCH_PROPERTYPUT, {i4(42)});
  EXPECT_EQ(S_OK, put.hr);
  EXPECT_EQ(42, solicitud().codOperacion);
  Late got = invoke(liq.get(), L"codoperacion", DISPATCH_PROPERTYGET, {});
  EXPECT_EQ(S_OK, got.hr);
  EXPECT_EQ(VT_I4, got.result.vt);
  EXPECT_EQ(42, got.result.lVal);

  // An indexed child by late binding: the same wrapper as early binding gives.
  Late guia = invoke(liq.get(), L"Guia", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {i4(1)});
  ASSERT_EQ(S_OK, guia.hr);
  ASSERT_EQ(VT_DISPATCH, guia.result.vt);
  ComPtr<IGuiaSolicitud> early;
  ASSERT_EQ(S_OK, liq->Get_guia(1, early.put()));
  EXPECT_EQ(static_cast<IDispatch*>(early.get()), guia.result.pdispVal);
  // Releases the reference the late bound call returned; the cached wrapper lives on through the
  // other holders.
  VariantClear(&guia.result);

  // emisor has no put.
  VARIANT other;
  VariantInit(&other);
  other.vt = VT_DISPATCH;
  // Borrowed from early without a further reference, so this VARIANT must not be cleared.
  other.pdispVal = early.get();
  Late refused = invoke(liq.get(), L"emisor", DISPATCH_PROPERTYPUT, {other});
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, refused.hr);
  // The refused put must not create the child as a get would.
  EXPECT_FALSE(solicitud().emisor);
}

}  // namespace
