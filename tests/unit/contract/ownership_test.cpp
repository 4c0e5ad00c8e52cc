// Who owns what: trees free everything (ASan/LSan watch these), setters free
// what they replace, lists keep their entries where they are when they grow.
#include <gtest/gtest.h>

#include "contract/contract_error.h"
#include "contract/lsp_service.h"
#include "filler.h"
#include "presence.h"

namespace corvel::contract {
namespace {

// The inner block ends the life of all three trees inside the test, so their destructors run over
// every nested child and list entry. Lists hold three entries at each level.
TEST(Ownership, FullyFilledTreesFreeEverything) {
  {
    GenerarLiquidacionReq req;
    testing::fill(req, true, 3);
    GenerarAjusteReq ajuste;
    testing::fill(ajuste, true, 3);
    GenerarLiquidacionResp resp;
    testing::fill(resp, true, 3);
    ASSERT_EQ(resp.respuesta->itemDetalleLiquidacion.size(), 3u);
    // Looks at the last entry and a child inside it, to prove the tree was filled to that depth
    // before it is freed.
    ASSERT_TRUE(resp.respuesta->itemDetalleLiquidacion[2]->raza);
  }
  ConsultarProvinciasReq empty;  // never filled: frees nothing and does not fail
  EXPECT_FALSE(empty.auth);
}

// A new object reports no optional member as present. The contract requires precioUnitario, yet it
// is null until someone assigns it, while plain numbers start at zero.
TEST(Ownership, FreshObjectsHaveNothingPresent) {
  GenerarLiquidacionSolicitud s;
  EXPECT_EQ(testing::flagged(GenerarLiquidacionSolicitud::soapClass, &s), std::vector<std::string>{});
  ItemDetalleLiquidacionSolicitud item;
  EXPECT_FALSE(item.raza);
  EXPECT_FALSE(item.precioUnitario);
  EXPECT_EQ(item.cantidad, 0);
}

// Presence is kept apart from the value: an empty string or a 0 that was set counts as present,
// unlike one that was never set.
TEST(Ownership, SettersMarkPresentEvenForEmptyOrZero) {
  DatosLiquidacionSolicitud d;
  d.SetSpecified_lugarRealizacion(u"");
  EXPECT_TRUE(d.lugarRealizacion_Specified);
  ItemDetalleLiquidacionSolicitud item;
  item.SetSpecified_codCorte(0);
  EXPECT_TRUE(item.codCorte_Specified);
}

TEST(Ownership, ReplacingAChildFreesThePreviousOne) {
  DatosLiquidacionSolicitud d;
  d.SetSpecified_frigorifico(std::make_unique<FrigorificoSolicitud>());
  auto second = std::make_unique<FrigorificoSolicitud>();
  second->nroPlanta = 7;
  d.SetSpecified_frigorifico(std::move(second));  // the first is freed, not leaked
  EXPECT_EQ(d.frigorifico->nroPlanta, 7);
  EXPECT_TRUE(d.frigorifico_Specified);
}

// The vector holds owning pointers, so growth moves the pointers while the objects stay put, and
// raw pointers to entries remain valid.
TEST(Ownership, GrowingAListKeepsEntriesAtTheirAddresses) {
  LiquidacionDetalleRespuesta r;
  std::vector<std::unique_ptr<GastoRespuesta>> list;
  list.push_back(std::make_unique<GastoRespuesta>());
  list.push_back(std::make_unique<GastoRespuesta>());
  r.SetSpecified_gasto(std::move(list));
  const GastoRespuesta* first = r.gasto[0].get();
  const GastoRespuesta* second = r.gasto[1].get();

  // The wrappers' growth: take the list, lengthen it, hand it back, fill the new slot.
  auto grown = std::move(r.gasto);
  // Going from 2 to 6 adds four null pointers, not four objects.
  grown.resize(6);
  r.SetSpecified_gasto(std::move(grown));
  // The slot can be filled directly because the setter has already marked the list present.
  r.gasto[5] = std::make_unique<GastoRespuesta>();

  ASSERT_EQ(r.gasto.size(), 6u);
  EXPECT_EQ(r.gasto[0].get(), first);
  EXPECT_EQ(r.gasto[1].get(), second);
  for (size_t i = 2; i < 5; ++i) EXPECT_FALSE(r.gasto[i]);
  EXPECT_EQ(testing::flagged(GastoRespuesta::soapClass, r.gasto[5].get()), std::vector<std::string>{});
}

// Valid indexes run from 0 to length - 1. Storing never extends the list, so the length has to be
// set first, and the new slots hold null until they are filled.
TEST(Errores, AccessorsAndRangeErrors) {
  Errores e;
  EXPECT_EQ(e.GetCodigoDescripcionArrayLength(), 0);
  EXPECT_THROW(e.GetCodigoDescripcionArray(0), RangeError);
  EXPECT_THROW(e.SetCodigoDescripcionArray(0, std::make_unique<CodigoDescripcion>()), RangeError);

  e.SetCodigoDescripcionArrayLength(2);
  EXPECT_FALSE(e.error_Specified) << "setting the length leaves the flag";
  EXPECT_EQ(e.GetCodigoDescripcionArray(1), nullptr);
  auto item = std::make_unique<CodigoDescripcion>();
  item->codigo = u"7";
  // Taken before the move, which leaves the local pointer null.
  const CodigoDescripcion* stored = item.get();
  e.SetCodigoDescripcionArray(1, std::move(item));
  EXPECT_EQ(e.GetCodigoDescripcionArray(1), stored);
  e.SetCodigoDescripcionArray(1, std::make_unique<CodigoDescripcion>());  // frees the one replaced
  EXPECT_THROW(e.GetCodigoDescripcionArray(2), RangeError);
  EXPECT_THROW(e.GetCodigoDescripcionArray(-1), RangeError);
  EXPECT_THROW(e.SetCodigoDescripcionArrayLength(-1), RangeError);
  EXPECT_EQ(e.GetCodigoDescripcionArrayLength(), 2) << "a refused length leaves the list";
  e.SetCodigoDescripcionArrayLength(0);  // frees the dropped entries
  EXPECT_EQ(e.GetCodigoDescripcionArrayLength(), 0);
}

TEST(Errores, RangeErrorNamesTheIndex) {
  Errores e;
  try {
    e.GetCodigoDescripcionArray(3);
    FAIL();
  } catch (const RangeError& error) {
    EXPECT_STREQ(error.what(), "Index 3 out of range");
  }
}

}  // namespace
}  // namespace corvel::contract
