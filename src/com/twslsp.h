// Twslsp, the entry object clients create: login, environment, CUIT, the
// captured exchange, debug files and the four WSLSP calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "automation/entry.h"
#include "com/ansi_code_page.h"
#include "com/defaults.h"
#include "contract/lsp_service.h"
#include "soap/soap_client.h"

namespace corvel::com {

class Twslsp final : public IwslspDefaults {
 public:
  Twslsp();

  HRESULT STDMETHODCALLTYPE login(BSTR Certificado, BSTR ClavePrivada,
                                  VARIANT_BOOL* Resultado) override;
  HRESULT STDMETHODCALLTYPE Get_modoProduccion(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE Set_modoProduccion(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE Get_ErrorCode(long* Value) override;
  HRESULT STDMETHODCALLTYPE Get_ErrorDesc(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_CUIT(double* Value) override;
  HRESULT STDMETHODCALLTYPE Set_CUIT(double Value) override;
  HRESULT STDMETHODCALLTYPE Get_XMLRequest(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_XMLResponse(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE Get_Depurar(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE Set_Depurar(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE nuevaLiquidacion(IGenerarLiquidacionReq** Resultado) override;
  // Its only parameter is the result, so the input has to be the request kept in
  // FGenerarLiquidacionReq.
  HRESULT STDMETHODCALLTYPE generarLiquidacion(IGenerarLiquidacionResp** Resultado) override;
  HRESULT STDMETHODCALLTYPE consultarUltimoNroComprobantePorPtoVta(
      long puntoVenta, long tipoComprobante,
      IConsultarUltimoNroComprobantePorPtoVtaResp** Resultado) override;
  HRESULT STDMETHODCALLTYPE nuevoAjuste(IGenerarAjusteReq** Resultado) override;
  HRESULT STDMETHODCALLTYPE generarAjuste(IGenerarAjusteResp** Resultado) override;
  HRESULT STDMETHODCALLTYPE consultarLiquidacionPorNroComprobante(
      long puntoVenta, long tipoComprobante, long nroComprobante,
      IConsultarLiquidacionPorNroComprobanteResp** ConsultarLiquidacionPorNroComprobanteResp)
      override;

 private:
  // A request root as the entry object keeps it: the client's wrapper and the
  // message that wrapper fills, which is what gets sent.
  template <class Interface, class Message>
  struct KeptRequest {
    // Puts through this wrapper land directly in the message below, with no copy back. Replace
    // both together, or the client would fill one message while another is sent.
    ComPtr<Interface> wrapper;
    std::shared_ptr<Message> message;
  };

  // A new request root of wrapper class T, in the place of the one kept
  // before; the client gets its wrapper.
  template <class T, class Root, class Message>
  HRESULT newRequest(Root** out, KeptRequest<Root, Message>& kept);
  // Sends the kept request through `operation` with the ticket as its auth,
  // and keeps the reply's wrapper (class T) in `reply` for the client; fails
  // with `noRequest` when no request was made.
  template <class T, class Root, class Message, class Reply>
  HRESULT sendRequest(typename T::Interface** out, KeptRequest<Root, Message>& kept,
                      const char* noRequest,
                      std::unique_ptr<Reply> (contract::LspPortType::*operation)(const Message&),
                      ComPtr<typename T::Interface>& reply);
  void doLogin(BSTR certificado, BSTR clavePrivada, VARIANT_BOOL* resultado);
  void FillAuth(contract::Auth& auth) const;
  void HTTPRIOBeforeExecute(std::string_view request);
  void HTTPRIOAfterExecute(std::string_view reply);
  void GuardarArchivo(const char* fileName, const std::string& content) const;

  bool FModoProduccion = false;
  int32_t FErrorCode = 0;
  std::u16string FErrorDesc;
  // A whole number, although the property is a double: an 11-digit CUIT lies far below 2^53, so
  // the conversion loses no digit.
  int64_t FCUIT = 0;
  std::u16string FXmlRequest;
  std::u16string FxmlResponse;
  automation::AccessTicket ticket_;  // FToken and FSign
  // Shared because GetLspPortType binds the port to the client it is given and sets that client's
  // options and address in place.
  std::shared_ptr<soap::SoapClient> FHTTPRIO;
  std::shared_ptr<contract::LspPortType> Fwslsp;
  bool FDepurar = false;
  KeptRequest<IGenerarLiquidacionReq, contract::GenerarLiquidacionReq> FGenerarLiquidacionReq;
  ComPtr<IGenerarLiquidacionResp> FResponse;
  ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> FConsultarUltimoNroComprobantePorPtoVtaResp;
  KeptRequest<IGenerarAjusteReq, contract::GenerarAjusteReq> FGenerarAjusteReq;
  ComPtr<IGenerarAjusteResp> FGenerarAjusteResponse;
  ComPtr<IConsultarLiquidacionPorNroComprobanteResp> FConsultarLiquidacionPorNroComprobanteResp;
  AnsiCodePage codePage_;
};

}  // namespace corvel::com
