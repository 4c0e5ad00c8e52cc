/*
 * Implements the COM entry object: it logs in for a ticket, sends requests to the service through
 * one shared SOAP client and keeps the text of the latest exchange. The CUIT and the environment
 * must be set before login, which uses both; the ticket it yields is then copied, with the CUIT,
 * into the auth of each outgoing request. Callbacks that the constructor installs on the client
 * capture the request and reply texts and, in debug mode, write them to files. Liquidations and
 * adjustments take two steps, a nueva/nuevo call that makes the request and a generar call that
 * sends it, while the queries build and send theirs at once. The COM methods run their bodies
 * inside call, so the code below reports failure by throwing.
 */
#include "com/twslsp.h"

#include <windows.h>

#include "automation/integers.h"
#include "base/error.h"
#include "base/utf.h"
#include "com/classes.h"
#include "com/wrapper.h"
#include "win/system_error.h"
#include "win/wininet_transport.h"
#include "win/wsaa/system.h"
#include "win/wsaa/twsaa.h"

namespace corvel::com {
namespace {

using automation::GetWsaaURL;
using automation::GetWslspURL;

constexpr uint32_t kTimeoutMs = 120000;

// Owns a BSTR for the length of a call into the login object.
class Bstr {
 public:
  // The length is passed explicitly, so a NUL inside the text does not cut it short.
  explicit Bstr(std::u16string_view text)
      : b_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()))) {
    // A null BSTR counts as empty text by COM convention, so only a lost non-empty text is an
    // error.
    if (!b_ && !text.empty()) throw std::bad_alloc();
  }
  Bstr() = default;
  // A copy would free the same BSTR twice.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(b_); }
  BSTR get() const { return b_; }
  // For a callee to fill. What is already held is not freed first, so use it only on an empty
  // Bstr, and once.
  BSTR* put() { return &b_; }
  // SysStringLen is 0 for a null BSTR, so an object that was never filled gives empty text.
  std::u16string text() const {
    return std::u16string(reinterpret_cast<const char16_t*>(b_), SysStringLen(b_));
  }

 private:
  BSTR b_ = nullptr;
};

// A failing HRESULT of the login object stops the login with that HRESULT
// and the description the object left as error information.
void check(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  std::string description;
  ComPtr<IErrorInfo> info;
  // GetErrorInfo hands over the thread's error object and clears it, so this must run straight
  // after the failing call, before other COM calls can replace it.
  if (GetErrorInfo(0, info.put()) == S_OK && info) {
    Bstr text;
    if (SUCCEEDED(info->GetDescription(text.put()))) description = toUtf8(text.text());
  }
  // With no error information the description stays empty and the HRESULT alone tells the cause.
  throw Error(description, hr);
}

// Closes the file on the throwing paths of GuardarArchivo too. CreateFileW reports failure as
// INVALID_HANDLE_VALUE, not null, hence the test.
struct FileHandle {
  HANDLE h;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

Twslsp::Twslsp() {
  FHTTPRIO = std::make_shared<soap::SoapClient>(std::make_shared<win::WinInetTransport>());
  // The flags are added to the client's own options, which stay in force.
  FHTTPRIO->setOptions(FHTTPRIO->options() | soap::soDocument | soap::soUTF8InHeader |
                       soap::soDontSendEmptyNodes);
  // Both callbacks hold a bare `this`, so the client must not run an exchange once this object is
  // gone.
  FHTTPRIO->setOnBeforeExecute(
      [this](std::string_view, std::string_view request) { HTTPRIOBeforeExecute(request); });
  FHTTPRIO->setOnAfterExecute(
      [this](std::string_view, std::string_view reply) { HTTPRIOAfterExecute(reply); });
  soap::TransportOptions& transport = FHTTPRIO->transportOptions();
  transport.sendTimeoutMs = transport.receiveTimeoutMs = transport.connectTimeoutMs = kTimeoutMs;
  // The port sends through this same client, so later changes to it, such as the URL set by
  // Set_modoProduccion, reach the calls made through Fwslsp.
  Fwslsp = contract::GetLspPortType(false, {}, FHTTPRIO);
}

// Properties

HRESULT Twslsp::Get_modoProduccion(VARIANT_BOOL* Value) {
  return call([&] {
    clearOut(Value);
    setOut(Value, FModoProduccion);
  });
}

HRESULT Twslsp::Set_modoProduccion(VARIANT_BOOL Value) {
  return call([&] {
    // Any nonzero value is true, so a client passing 1 instead of VARIANT_TRUE (-1) is understood.
    // The service URL changes at once; the login URL is worked out from the flag at each login.
    FModoProduccion = Value != 0;
    FHTTPRIO->setUrl(GetWslspURL(FModoProduccion));
  });
}

// Only doLogin writes the code and its description; the service calls leave them alone.
HRESULT Twslsp::Get_ErrorCode(long* Value) {
  return call([&] {
    clearOut(Value);
    setOut(Value, FErrorCode);
  });
}

HRESULT Twslsp::Get_ErrorDesc(BSTR* Value) {
  return call([&] {
    clearOut(Value);
    setOut(Value, FErrorDesc);
  });
}

HRESULT Twslsp::Get_CUIT(double* Value) {
  return call([&] {
    clearOut(Value);
    // A double holds whole numbers exactly up to 2^53, about 9.007e15, so an eleven-digit CUIT
    // comes back unchanged.
    setOut(Value, static_cast<double>(FCUIT));
  });
}

HRESULT Twslsp::Set_CUIT(double Value) {
  // A fraction is dropped, not rounded: 12.9 becomes 12.
  return call([&] { FCUIT = automation::truncateToInt64(Value); });
}

HRESULT Twslsp::Get_XMLRequest(BSTR* Value) {
  return call([&] {
    clearOut(Value);
    setOut(Value, FXmlRequest);
  });
}

HRESULT Twslsp::Get_XMLResponse(BSTR* Value) {
  return call([&] {
    clearOut(Value);
    setOut(Value, FxmlResponse);
  });
}

HRESULT Twslsp::Get_Depurar(VARIANT_BOOL* Value) {
  return call([&] {
    clearOut(Value);
    setOut(Value, FDepurar);
  });
}

HRESULT Twslsp::Set_Depurar(VARIANT_BOOL Value) {
  return call([&] { FDepurar = Value != 0; });
}

// Login

HRESULT Twslsp::login(BSTR Certificado, BSTR ClavePrivada, VARIANT_BOOL* Resultado) {
  return call([&] { doLogin(Certificado, ClavePrivada, Resultado); });
}

// The login object keeps its own explicit date and number formats, so no
// process-wide format settings are switched around the call.
void Twslsp::doLogin(BSTR certificado, BSTR clavePrivada, VARIANT_BOOL* resultado) {
  clearOut(resultado);
  ComPtr<win::Iwsaa> wsaa;
  check(win::Twsaa::create(wsaa.put()));
  // The temporary Bstr lives until the end of the full expression, so its text stays valid
  // throughout the call.
  check(wsaa->Set_CUIT(Bstr(automation::cuitText(FCUIT)).get()));

  // Separate from the HRESULT: the call may succeed and still leave this false, and then the
  // exchange and the error are read but no ticket.
  VARIANT_BOOL ok = VARIANT_FALSE;
  const std::string url = GetWsaaURL(FModoProduccion);
  check(
      wsaa->login(certificado, clavePrivada, Bstr(fromUtf8(url)).get(), Bstr(u"wslsp").get(), &ok));

  Bstr request, reply, token, sign, desc;
  LONG code = 0;
  check(wsaa->Get_XMLRequest(request.put()));
  check(wsaa->Get_XMLResponse(reply.put()));
  if (ok) {
    check(wsaa->Get_Token(token.put()));
    check(wsaa->Get_Sign(sign.put()));
  }
  // A ticket that could not be cached comes with the reason as its text.
  check(wsaa->Get_ErrorCode(&code));
  check(wsaa->Get_ErrorDesc(desc.put()));

  // Every call succeeded: only now does the entry object change.
  FXmlRequest = request.text();
  FxmlResponse = reply.text();
  // A refused login leaves the previous ticket in place.
  if (ok) ticket_ = {token.text(), sign.text()};
  // Recorded for a refused login, and for a successful one that comes with a text. A success
  // without text leaves both fields as they were.
  if (!ok || SysStringLen(desc.get()) != 0) {
    FErrorCode = code;
    FErrorDesc = desc.text();
  }
  *resultado = ok;
}

// Exchange capture

void Twslsp::FillAuth(contract::Auth& auth) const {
  automation::FillAuth(auth, ticket_, FCUIT);
}

void Twslsp::HTTPRIOBeforeExecute(std::string_view request) {
  // The edit touches only the copy: the client sends `request` as serialised.
  FXmlRequest = automation::captureRequestText(codePage_, request);
  // A new exchange: until its reply arrives there is none to show.
  FxmlResponse.clear();
  // Unlike in HTTPRIOAfterExecute, an Error from writing the file is not caught here. FXmlRequest
  // is already set by then.
  if (FDepurar)
    GuardarArchivo("Request.xml", automation::debugRequestBytes(codePage_, FXmlRequest,
                                                                ticket_.token, ticket_.sign));
}

void Twslsp::HTTPRIOAfterExecute(std::string_view reply) {
  // Decoded before the debug test, so XMLResponse is filled in either mode.
  FxmlResponse = codePage_.decode(reply);
  if (!FDepurar) return;
  // The agency has answered: failing now would hide an issued voucher from
  // the client, and a retry would send it again. So a debug copy that cannot
  // be written is left out.
  try {
    GuardarArchivo("Response.xml", codePage_.encode(FxmlResponse));
  } catch (const Error&) {
  }
}

void Twslsp::GuardarArchivo(const char* fileName, const std::string& content) const {
  // The name is appended without a separator, so the folder must end in one. Each exchange
  // replaces the file of the one before.
  const std::string path = win::currentModuleLocation().folder + fileName;
  FileHandle file{CreateFileW(win::widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE)
    throw Error(format(automation::messages::kCannotCreateFile,
                       {path, win::systemErrorText(GetLastError())}));
  size_t done = 0;
  // Empty content skips the loop and leaves an empty file.
  while (done < content.size()) {
    // WriteFile takes a 32-bit count, so large content goes in pieces of at most 1 GiB: 2.5 GiB is
    // written as 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
    DWORD written = 0;
    // A write that succeeds with zero bytes counts as a failure, since the loop would otherwise
    // never advance.
    if (!WriteFile(file.h, content.data() + done, chunk, &written, nullptr) || written == 0)
      throw Error(format(automation::messages::kCannotWriteFile,
                         {path, win::systemErrorText(GetLastError())}));
    done += written;
  }
}

// Queries

HRESULT Twslsp::consultarUltimoNroComprobantePorPtoVta(
    long puntoVenta, long tipoComprobante,
    IConsultarUltimoNroComprobantePorPtoVtaResp** Resultado) {
  return call([&] {
    clearOut(Resultado);
    auto request = automation::newUltimoNroComprobanteReq(puntoVenta, tipoComprobante);
    FillAuth(*request->auth);
    // The reply becomes a shared_ptr so that wrappers of its inner objects can share ownership of
    // the whole tree.
    std::shared_ptr<contract::ConsultarUltimoNroComprobantePorPtoVtaResp> reply =
        Fwslsp->consultarUltimoNroComprobantePorPtoVta(*request);
    // Reached only when the call succeeded, so a failure keeps the previous reply. The member
    // holds one reference and copyTo gives the client its own.
    FConsultarUltimoNroComprobantePorPtoVtaResp =
        makeObject<TConsultarUltimoNroComprobantePorPtoVtaResp>(std::move(reply));
    FConsultarUltimoNroComprobantePorPtoVtaResp.copyTo(Resultado);
  });
}

HRESULT Twslsp::consultarLiquidacionPorNroComprobante(
    long puntoVenta, long tipoComprobante, long nroComprobante,
    IConsultarLiquidacionPorNroComprobanteResp** ConsultarLiquidacionPorNroComprobanteResp) {
  return call([&] {
    clearOut(ConsultarLiquidacionPorNroComprobanteResp);
    auto request = automation::newLiquidacionPorNroReq(puntoVenta, tipoComprobante, nroComprobante);
    FillAuth(*request->auth);
    std::shared_ptr<contract::ConsultarLiquidacionPorNroComprobanteResp> reply =
        Fwslsp->consultarLiquidacionPorNroComprobante(*request);
    FConsultarLiquidacionPorNroComprobanteResp =
        makeObject<TConsultarLiquidacionPorNroComprobanteResp>(std::move(reply));
    FConsultarLiquidacionPorNroComprobanteResp.copyTo(ConsultarLiquidacionPorNroComprobanteResp);
  });
}

// Liquidation and adjustment

template <class T, class Root, class Message>
HRESULT Twslsp::newRequest(Root** out, KeptRequest<Root, Message>& kept) {
  return call([&] {
    clearOut(out);
    // Built aside first: if creation throws, the request kept before survives whole, and wrapper
    // and message are replaced together, never mixed.
    KeptRequest<Root, Message> created;
    created.wrapper = T::createNew(&created.message);
    kept = std::move(created);
    kept.wrapper.copyTo(out);
  });
}

template <class T, class Root, class Message, class Reply>
HRESULT Twslsp::sendRequest(
    typename T::Interface** out, KeptRequest<Root, Message>& kept, const char* noRequest,
    std::unique_ptr<Reply> (contract::LspPortType::*operation)(const Message&),
    ComPtr<typename T::Interface>& reply) {
  return call([&] {
    clearOut(out);
    Message* message = kept.message.get();
    // Null until newRequest has run for this kind of request.
    if (!message) throw Error(noRequest);
    if (!message->auth) message->auth = std::make_unique<contract::Auth>();
    // Filled at every send, so a request made before a new login goes out with the current ticket.
    // The request stays kept afterwards, and another call sends the same message again.
    FillAuth(*message->auth);
    std::shared_ptr<Reply> replied = (Fwslsp.get()->*operation)(*message);
    reply = makeObject<T>(std::move(replied));
    reply.copyTo(out);
  });
}

HRESULT Twslsp::nuevaLiquidacion(IGenerarLiquidacionReq** Resultado) {
  return newRequest<TGenerarLiquidacionReq>(Resultado, FGenerarLiquidacionReq);
}

HRESULT Twslsp::generarLiquidacion(IGenerarLiquidacionResp** Resultado) {
  // Only the reply's wrapper class is named; the message and reply types are deduced from the kept
  // request and the operation, so a mismatched pair does not compile.
  return sendRequest<TGenerarLiquidacionResp>(
      Resultado, FGenerarLiquidacionReq, automation::messages::kNoLiquidacion,
      &contract::LspPortType::generarLiquidacion, FResponse);
}

HRESULT Twslsp::nuevoAjuste(IGenerarAjusteReq** Resultado) {
  return newRequest<TGenerarAjusteReq>(Resultado, FGenerarAjusteReq);
}

HRESULT Twslsp::generarAjuste(IGenerarAjusteResp** Resultado) {
  return sendRequest<TGenerarAjusteResp>(
      Resultado, FGenerarAjusteReq, automation::messages::kNoAjuste,
      &contract::LspPortType::generarAjuste, FGenerarAjusteResponse);
}

}  // namespace corvel::com
