// The construction of the two request roots, which the generated wrapper
// classes only declare.
#include "com/wrapper_classes.h"

namespace corvel::com {
namespace {

// A new request message of class M with an empty auth and solicitud, and a
// root of class Root over it.
template <class Root, class M>
ComPtr<typename Root::Interface> newRoot(std::shared_ptr<M>* message) {
  auto made = std::make_shared<M>();
  made->auth = std::make_unique<contract::Auth>();
  made->solicitud = std::make_unique<typename decltype(made->solicitud)::element_type>();
  auto root = makeObject<Root>(made);
  if (message) *message = std::move(made);
  return root;
}

}  // namespace

TGenerarLiquidacionReq::TGenerarLiquidacionReq(
    std::shared_ptr<contract::GenerarLiquidacionReq> message)
    : Wrapper(shareSolicitud(message)) {}

ComPtr<IGenerarLiquidacionReq> TGenerarLiquidacionReq::createNew(
    std::shared_ptr<contract::GenerarLiquidacionReq>* message) {
  return newRoot<TGenerarLiquidacionReq>(message);
}

TGenerarAjusteReq::TGenerarAjusteReq(std::shared_ptr<contract::GenerarAjusteReq> message)
    : Wrapper(shareSolicitud(message)) {}

ComPtr<IGenerarAjusteReq> TGenerarAjusteReq::createNew(
    std::shared_ptr<contract::GenerarAjusteReq>* message) {
  return newRoot<TGenerarAjusteReq>(message);
}

}  // namespace corvel::com
