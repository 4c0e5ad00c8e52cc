// The last-voucher answer: its number as a double, its error text and metadata.
#include "reply_support.h"

using namespace corvel;
using namespace corvel::com;
using namespace corvel::test;

namespace {

using Reply = ReplyTest;

// Runs the same checks on both fixtures: the number, no error text, and child objects that keep
// their identity.
TEST_F(Reply, LastVoucherAnswer) {
  struct Case {
    const char* fixture;
    double nroComprobante;
    std::wstring errores;
  } cases[] = {
      {"default", 0, L""}, {"grande", 4294967321.0, L""},  // above 2^32, exact
  };
  for (const auto& c : cases) {
    // The message is parsed from the fixture and then wrapped, so this covers the path from the
    // reply's XML to the COM getters.
    auto message = readReply<contract::ConsultarUltimoNroComprobantePorPtoVtaResp>(
        "consultarUltimoNroComprobantePorPtoVta", c.fixture);
    auto envelope = makeObject<TConsultarUltimoNroComprobantePorPtoVtaResp>(message);
    using Q = IConsultarUltNroComprobantePorPtoVtaRespuesta;
    auto answer =
        child(envelope.get(), &IConsultarUltimoNroComprobantePorPtoVtaResp::Get_respuesta);
    // Asking twice must give the same object; a getter that built a new wrapper each time would
    // fail here.
    EXPECT_TRUE(sameObject(
        answer,
        child(envelope.get(), &IConsultarUltimoNroComprobantePorPtoVtaResp::Get_respuesta)));
    EXPECT_EQ(c.nroComprobante, get(answer.get(), &Q::Get_nroComprobante)) << c.fixture;
    EXPECT_EQ(c.errores, get(answer.get(), &Q::Get_errores)) << c.fixture;
    EXPECT_EQ(VARIANT_FALSE, get(answer.get(), &Q::Get_hayErrores)) << c.fixture;
    auto md = child(answer.get(), &Q::Get_Metadata);
    EXPECT_TRUE(sameObject(md, child(answer.get(), &Q::Get_Metadata)));
  }
}

// The message is built by hand and changed between reads, so the getters must compute their
// answers from its current content.
TEST_F(Reply, LastVoucherErrors) {
  auto message = std::make_shared<contract::ConsultarUltimoNroComprobantePorPtoVtaResp>();
  message->respuesta = std::make_unique<contract::ConsultarUltNroComprobantePorPtoVtaRespuesta>();
  // The envelope object is a temporary released at the end of this statement, so the answer must
  // stay usable without it.
  auto answer = child(makeObject<TConsultarUltimoNroComprobantePorPtoVtaResp>(message).get(),
                      &IConsultarUltimoNroComprobantePorPtoVtaResp::Get_respuesta);
  using Q = IConsultarUltNroComprobantePorPtoVtaRespuesta;
  // A reference into the message that the COM object wraps; changes made through it are what the
  // getters see next.
  auto& respuesta = *message->respuesta;
  // The list is present but holds no entries, which must read the same as having no errors.
  respuesta.SetSpecified_errores(std::make_unique<contract::Errores>());
  EXPECT_EQ(L"", get(answer.get(), &Q::Get_errores));  // an empty list
  EXPECT_EQ(VARIANT_FALSE, get(answer.get(), &Q::Get_hayErrores));

  auto error = std::make_unique<contract::CodigoDescripcion>();
  error->codigo = u"1";
  error->descripcion = u"a";
  respuesta.errores->error.push_back(std::move(error));
  // An entry is written as code, comma, description.
  EXPECT_EQ(L"1,a", get(answer.get(), &Q::Get_errores));
  EXPECT_EQ(VARIANT_TRUE, get(answer.get(), &Q::Get_hayErrores));

  respuesta.errores->error.push_back(std::make_unique<contract::CodigoDescripcion>());
  // Entries are joined by a line feed with none at the end: "1,a", then the break, then an empty
  // code and an empty description around their comma.
  EXPECT_EQ(L"1,a\n,", get(answer.get(), &Q::Get_errores));  // a blank entry gives a lone comma

  // An envelope without an answer still hands out a child object; the failure comes only when that
  // object's properties are read.
  auto bare = makeObject<TConsultarUltimoNroComprobantePorPtoVtaResp>(
      std::make_shared<contract::ConsultarUltimoNroComprobantePorPtoVtaResp>());
  auto nothing = child(bare.get(), &IConsultarUltimoNroComprobantePorPtoVtaResp::Get_respuesta);
  EXPECT_EQ(kNoElement, failure(nothing.get(), &Q::Get_nroComprobante));
  EXPECT_EQ(kNoElement, failure(nothing.get(), &Q::Get_hayErrores));
}

}  // namespace
