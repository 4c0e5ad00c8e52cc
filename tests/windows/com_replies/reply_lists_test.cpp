// Reply lists: reading past the end grows the reply itself; a new wrapper per get.
#include "reply_support.h"

using namespace corvel;
using namespace corvel::com;
using namespace corvel::test;

namespace {

using Reply = ReplyTest;

TEST_F(Reply, ReadingPastTheEndGrowsTheReply) {
  auto message = readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default");
  contract::LiquidacionDetalleRespuesta& data = *message->respuesta;
  auto root = rootOf(message);
  using L = ILiquidacionDetalleRespuesta;
  ASSERT_EQ(2u, data.guia.size());

  // Two gets of one position: two wrappers over the same guide.
  auto a = at(root.get(), &L::Get_guia, 0);
  auto b = at(root.get(), &L::Get_guia, 0);
  EXPECT_FALSE(sameObject(a, b));
  EXPECT_EQ(get(a.get(), &IGuiaRespuesta::Get_nroGuia), get(b.get(), &IGuiaRespuesta::Get_nroGuia));

  // One past the end: an empty guide that stays in the reply.
  EXPECT_EQ(L"", get(at(root.get(), &L::Get_guia, 2).get(), &IGuiaRespuesta::Get_nroGuia));
  ASSERT_EQ(3u, data.guia.size());
  contract::GuiaRespuesta* appended = data.guia[2].get();
  at(root.get(), &L::Get_guia, 2);
  EXPECT_EQ(3u, data.guia.size());
  EXPECT_EQ(appended, data.guia[2].get());

  // Further out: the positions between stay empty and read as nothing.
  at(root.get(), &L::Get_guia, 5);
  ASSERT_EQ(6u, data.guia.size());
  EXPECT_EQ(nullptr, data.guia[3]);
  EXPECT_EQ(kNoElement,
            failure(at(root.get(), &L::Get_guia, 4).get(), &IGuiaRespuesta::Get_nroGuia));

  // Refused positions change nothing.
  EXPECT_THAT(failureAt(root.get(), &L::Get_guia, -1), testing::HasSubstr(L"-1"));
  EXPECT_THAT(failureAt(root.get(), &L::Get_dte, 2147483647), testing::HasSubstr(L"2147483647"));
  EXPECT_THAT(failureAt(root.get(), &L::Get_dte, 2147483646), testing::HasSubstr(L"2147483646"));
  EXPECT_EQ(6u, data.guia.size());
  EXPECT_EQ(1u, data.dte.size());

  // A list the reply lacks is made present by its first get.
  auto bare = std::make_shared<contract::GenerarLiquidacionResp>();
  bare->respuesta = std::make_unique<contract::LiquidacionDetalleRespuesta>();
  auto bareRoot = rootOf(bare);
  at(bareRoot.get(), &L::Get_tributo, 0);
  EXPECT_TRUE(bare->respuesta->tributo_Specified);
  EXPECT_EQ(1u, bare->respuesta->tributo.size());
}

TEST_F(Reply, AnAppendedItemReadsEmptyAndGrowsItsOwnList) {
  auto message = readReply<contract::GenerarLiquidacionResp>("generarLiquidacion", "default");
  auto root = rootOf(message);
  using I = IItemDetalleLiquidacionRespuesta;
  auto item = at(root.get(), &ILiquidacionDetalleRespuesta::Get_itemDetalleLiquidacion, 2);
  EXPECT_EQ(0, get(item.get(), &I::Get_nroItem));
  EXPECT_EQ(0.0, get(item.get(), &I::Get_cuitCliente));
  EXPECT_EQ(0.0, get(item.get(), &I::Get_alicuotaIVA));
  EXPECT_EQ(L"", get(item.get(), &I::Get_unidadMedida));
  EXPECT_EQ(kNoValue, failure(item.get(), &I::Get_importeTotal));
  auto raza = child(item.get(), &I::Get_Raza);
  EXPECT_TRUE(sameObject(raza, child(item.get(), &I::Get_Raza)));
  EXPECT_NE(L"", failure(raza.get(), &IRaza::Get_codRaza));  // over nothing

  auto lca = at(item.get(), &I::Get_LiquidacionCompraAsociada, 3);
  EXPECT_EQ(0, get(lca.get(), &ILiquidacionCompraAsociada::Get_cantidadAsociada));
  contract::ItemDetalleLiquidacionRespuesta& data = *message->respuesta->itemDetalleLiquidacion[2];
  EXPECT_EQ(4u, data.liquidacionCompraAsociada.size());
  EXPECT_TRUE(data.liquidacionCompraAsociada_Specified);
  EXPECT_NE(L"", failure(at(item.get(), &I::Get_LiquidacionCompraAsociada, 2).get(),
                         &ILiquidacionCompraAsociada::Get_cantidadAsociada));
  failureAt(item.get(), &I::Get_LiquidacionCompraAsociada, -1);
  EXPECT_EQ(4u, data.liquidacionCompraAsociada.size());

  // Entries of a received list: a new wrapper per get, over the one entry.
  auto first = at(root.get(), &ILiquidacionDetalleRespuesta::Get_itemDetalleLiquidacion, 0);
  EXPECT_FALSE(sameObject(at(first.get(), &I::Get_LiquidacionCompraAsociada, 0),
                          at(first.get(), &I::Get_LiquidacionCompraAsociada, 0)));
}

}  // namespace
