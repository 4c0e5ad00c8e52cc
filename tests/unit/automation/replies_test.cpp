// Reply-side logic without COM: the error text and list growth.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "automation/errores.h"
#include "automation/lists.h"
#include "base/utf.h"

namespace corvel::automation {
namespace {

// Assigns the fields directly and takes both strings by value, so literals and temporaries move
// in.
std::unique_ptr<contract::CodigoDescripcion> entry(std::u16string codigo,
                                                   std::u16string descripcion) {
  auto e = std::make_unique<contract::CodigoDescripcion>();
  e->codigo = std::move(codigo);
  e->descripcion = std::move(descripcion);
  return e;
}

// A null object and an empty list both give empty text, and the newline stands only between
// entries, with none after the last.
TEST(ErroresText, OneLinePerEntry) {
  EXPECT_EQ(erroresText(nullptr), u"");
  contract::Errores none;
  EXPECT_EQ(erroresText(&none), u"");

  contract::Errores one;
  one.error.push_back(entry(u"1", u"a"));
  EXPECT_EQ(erroresText(&one), u"1,a");

  contract::Errores two;
  two.error.push_back(entry(u"1", u"a"));
  two.error.push_back(entry(u"2", u"b"));
  EXPECT_EQ(erroresText(&two), u"1,a\n2,b");

  contract::Errores blanks;
  // An entry with two blank fields still yields its comma, which keeps it distinct from having no
  // entries.
  blanks.error.push_back(entry(u"", u""));
  EXPECT_EQ(erroresText(&blanks), u",");

  contract::Errores holes;  // a nil entry in the reply
  holes.error.push_back(entry(u"1601", u"La CUIT del receptor no es válida, verifique"));
  // The nil entry keeps its line as a bare comma, so later entries stay on the line that matches
  // their position. The comma inside the first description is passed through unescaped.
  holes.error.push_back(nullptr);
  holes.error.push_back(entry(u"7", u"x"));
  EXPECT_EQ(erroresText(&holes), u"1601,La CUIT del receptor no es válida, verifique\n,\n7,x");
}

using Guias = std::vector<std::unique_ptr<contract::GuiaRespuesta>>;

struct Grown {
  contract::LiquidacionDetalleRespuesta reply;
  int stores = 0;
  // Hands elementAt the current list plus a callback that stores a grown one through the setter.
  // Counting the callback's runs lets the tests tell growth from a plain read.
  contract::GuiaRespuesta* at(int32_t index) {
    return elementAt(reply.guia, index, [&](Guias list) {
      ++stores;
      reply.SetSpecified_guia(std::move(list));
    });
  }
};

// Asking for index 2 of an empty list makes three positions, and only the requested one gets an
// object.
TEST(ElementAt, GrowsPastTheEndWithEmptyPositionsBetween) {
  Grown g;
  contract::GuiaRespuesta* second = g.at(2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(g.reply.guia_Specified);
  ASSERT_EQ(g.reply.guia.size(), 3u);
  EXPECT_EQ(g.reply.guia[0], nullptr);
  EXPECT_EQ(g.reply.guia[1], nullptr);
  EXPECT_EQ(second->nroGuia, u"");
  EXPECT_FALSE(second->nroGuia_Specified);

  EXPECT_EQ(g.at(2), second);  // no further growth
  // A null position inside the list is returned as null; only growth creates an element.
  EXPECT_EQ(g.at(0), nullptr);
  EXPECT_EQ(g.stores, 1);

  // Growing from 3 to 6 positions stores the list once more, however many positions are added.
  contract::GuiaRespuesta* fifth = g.at(5);
  ASSERT_EQ(g.reply.guia.size(), 6u);
  EXPECT_EQ(g.reply.guia[2].get(), second);  // elements keep their addresses
  EXPECT_EQ(g.reply.guia[3], nullptr);
  EXPECT_EQ(g.reply.guia[5].get(), fifth);
  EXPECT_EQ(g.stores, 2);
}

TEST(ElementAt, ReadsExistingElementsWithoutGrowing) {
  Grown g;
  // Pushing straight into the vector bypasses the setter, so the presence flag stays false unless
  // elementAt stores the list.
  g.reply.guia.push_back(std::make_unique<contract::GuiaRespuesta>());
  g.reply.guia[0]->nroGuia = u"G-1";
  EXPECT_EQ(g.at(0)->nroGuia, u"G-1");
  EXPECT_EQ(g.stores, 0);
  EXPECT_FALSE(g.reply.guia_Specified);
}

// Index 2147483647 would need 2147483648 positions, one more than int32_t can count, so it gets a
// different message from the negative indexes.
TEST(ElementAt, RefusedIndexesChangeNothing) {
  struct Case {
    int32_t index;
    const char* message;
  } cases[] = {
      {-1, "Índice fuera de rango: -1 (debe ser 0 o mayor)"},
      {INT32_MIN, "Índice fuera de rango: -2147483648 (debe ser 0 o mayor)"},
      {INT32_MAX, "Índice fuera de rango: 2147483647 (la lista no puede crecer tanto)"},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps one failure from affecting the next.
    Grown g;
    g.reply.guia.push_back(std::make_unique<contract::GuiaRespuesta>());
    contract::GuiaRespuesta* first = g.reply.guia[0].get();
    try {
      g.at(c.index);
      ADD_FAILURE() << c.index;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refusal must come before the list is touched: same size, same element, no store and no
    // flag.
    EXPECT_EQ(g.reply.guia.size(), 1u) << c.index;
    EXPECT_EQ(g.reply.guia[0].get(), first);
    EXPECT_EQ(g.stores, 0);
    EXPECT_FALSE(g.reply.guia_Specified);
  }
}

}  // namespace
}  // namespace corvel::automation
