// Reply-side logic without COM: the error text and list growth.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "automation/errores.h"
#include "automation/lists.h"
#include "base/utf.h"

namespace corvel::automation {
namespace {

std::unique_ptr<contract::CodigoDescripcion> entry(std::u16string codigo,
                                                   std::u16string descripcion) {
  auto e = std::make_unique<contract::CodigoDescripcion>();
  e->codigo = std::move(codigo);
  e->descripcion = std::move(descripcion);
  return e;
}

// Pins the separators: a comma between code and description, a line break between entries and none
// after the last. A null reply and an empty list both give an empty text.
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
  blanks.error.push_back(entry(u"", u""));
  EXPECT_EQ(erroresText(&blanks), u",");

  contract::Errores holes;  // a nil entry in the reply
  // The description's own comma goes through unescaped. The null entry after it gives the same
  // bare comma as a blank one, so the entries that follow keep their place in the text.
  holes.error.push_back(entry(u"1601", u"La CUIT del receptor no es válida, verifique"));
  holes.error.push_back(nullptr);
  holes.error.push_back(entry(u"7", u"x"));
  EXPECT_EQ(erroresText(&holes), u"1601,La CUIT del receptor no es válida, verifique\n,\n7,x");
}

using Guias = std::vector<std::unique_ptr<contract::GuiaRespuesta>>;

// Runs elementAt on a reply's list and counts its two callbacks. Growth is stored through
// SetSpecified_guia, which also raises guia_Specified. The pointer handed out still belongs to the
// list.
struct Grown {
  contract::LiquidacionDetalleRespuesta reply;
  int stores = 0;
  int names = 0;  // how often the element name was asked for
  contract::GuiaRespuesta* at(int32_t index) {
    return elementAt(
        reply.guia, index,
        [&] {
          ++names;
          return "guia";
        },
        [&](Guias list) {
          ++stores;
          reply.SetSpecified_guia(std::move(list));
        });
  }
};

TEST(ElementAt, GrowsPastTheEndWithEmptyPositionsBetween) {
  Grown g;
  // Index 2 on an empty list gives three positions: only the requested one gets an object, 0 and 1
  // stay null.
  contract::GuiaRespuesta* second = g.at(2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(g.reply.guia_Specified);
  ASSERT_EQ(g.reply.guia.size(), 3u);
  EXPECT_EQ(g.reply.guia[0], nullptr);
  EXPECT_EQ(g.reply.guia[1], nullptr);
  EXPECT_EQ(second->nroGuia, u"");
  EXPECT_FALSE(second->nroGuia_Specified);

  EXPECT_EQ(g.at(2), second);  // no further growth
  EXPECT_EQ(g.at(0), nullptr);
  EXPECT_EQ(g.stores, 1);
  EXPECT_EQ(g.names, 1);  // asked for by the growth only

  contract::GuiaRespuesta* fifth = g.at(5);
  ASSERT_EQ(g.reply.guia.size(), 6u);
  // Growing from 3 to 6 positions moves the unique_ptrs, not the objects they own, so pointers
  // handed out earlier stay valid.
  EXPECT_EQ(g.reply.guia[2].get(), second);  // elements keep their addresses
  EXPECT_EQ(g.reply.guia[3], nullptr);
  EXPECT_EQ(g.reply.guia[5].get(), fifth);
  EXPECT_EQ(g.stores, 2);
}

TEST(ElementAt, ReadsExistingElementsWithoutGrowing) {
  Grown g;
  // Pushed directly, past SetSpecified_guia, so the flag starts false and would turn true if a
  // mere read stored the list.
  g.reply.guia.push_back(std::make_unique<contract::GuiaRespuesta>());
  g.reply.guia[0]->nroGuia = u"G-1";
  EXPECT_EQ(g.at(0)->nroGuia, u"G-1");
  EXPECT_EQ(g.stores, 0);
  EXPECT_EQ(g.names, 0);
  EXPECT_FALSE(g.reply.guia_Specified);
}

// The limit itself is refused: maxListLength("guia") is 9586980, so the last index allowed is
// 9586979.
TEST(ElementAt, RefusedIndexesChangeNothing) {
  struct Case {
    int32_t index;
    const char* message;
  } cases[] = {
      {-1, "Índice fuera de rango: -1 (debe ser 0 o mayor)"},
      {INT32_MIN, "Índice fuera de rango: -2147483648 (debe ser 0 o mayor)"},
      {INT32_MAX, "Índice fuera de rango: 2147483647 (la lista no puede crecer tanto)"},
      {2147483646, "Índice fuera de rango: 2147483646 (la lista no puede crecer tanto)"},
      // No document the reader takes holds this many "<guia/>".
      {static_cast<int32_t>(maxListLength("guia")),
       "Índice fuera de rango: 9586980 (la lista no puede crecer tanto)"},
  };
  for (const auto& c : cases) {
    Grown g;
    // One element beforehand lets the checks below notice a refusal that cleared, replaced or grew
    // the list.
    g.reply.guia.push_back(std::make_unique<contract::GuiaRespuesta>());
    contract::GuiaRespuesta* first = g.reply.guia[0].get();
    try {
      g.at(c.index);
      ADD_FAILURE() << c.index;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(g.reply.guia.size(), 1u) << c.index;
    EXPECT_EQ(g.reply.guia[0].get(), first);
    EXPECT_EQ(g.stores, 0);
    EXPECT_FALSE(g.reply.guia_Specified);
  }
}

// A list whose allocations are counted, and fail while `failing` is set.
struct Allocations {
  int count = 0;
  bool failing = false;
};

// Carries a pointer to its counter and has no default constructor, so a list can only be built
// from an allocator that already has one. Propagation on move assignment lets the store callback
// take over the grown list's buffer whole, without another allocation.
template <class T>
struct CountingAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  explicit CountingAllocator(Allocations* a) : allocations(a) {}
  template <class U>
  CountingAllocator(const CountingAllocator<U>& other) : allocations(other.allocations) {}
  T* allocate(size_t n) {
    // Thrown before the count goes up, so a refused allocation is not counted.
    if (allocations->failing) throw std::bad_alloc();
    ++allocations->count;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  bool operator==(const CountingAllocator& other) const { return allocations == other.allocations; }
  Allocations* allocations;
};

using Entry = std::unique_ptr<contract::GuiaSolicitud>;
using CountedList = std::vector<Entry, CountingAllocator<Entry>>;

// Counts the list's buffers, not the entries behind the unique_ptrs. The list's allocator points
// at this object's own allocations member, so a Counted must stay where it was made.
struct Counted {
  Allocations allocations;
  CountedList list{CountingAllocator<Entry>(&allocations)};
  int stores = 0;
  contract::GuiaSolicitud* at(int32_t index) {
    return elementAt(
        list, index, [] { return "guia"; },
        [&](CountedList grown) {
          ++stores;
          list = std::move(grown);
        });
  }
};

TEST(ElementAt, FillingPositionAfterPositionAllocatesLogarithmically) {
  Counted c;
  // With a capacity that doubles, going 1, 2, 4 and so on to 131072 makes 18 allocations, within
  // the limit of 20. Growing to the exact size each time would take 100000.
  for (int32_t i = 0; i < 100000; ++i) ASSERT_NE(c.at(i), nullptr);
  EXPECT_EQ(c.list.size(), 100000u);
  EXPECT_LE(c.allocations.count, 20);
}

TEST(ElementAt, GrowsToAnyLengthADocumentCouldHold) {
  Counted c;
  ASSERT_NE(c.at(100000), nullptr);
  EXPECT_EQ(c.list.size(), 100001u);
  // The last position a document could carry; one more is refused above.
  const auto last = static_cast<int32_t>(maxListLength("guia") - 1);
  ASSERT_NE(c.at(last), nullptr);
  EXPECT_EQ(c.list.size(), maxListLength("guia"));
  EXPECT_THROW(c.at(last + 1), Error);
}

TEST(ElementAt, RefusedIndexesAllocateNothing) {
  Counted c;
  for (int32_t index : {-1, 2147483646, static_cast<int32_t>(maxListLength("guia"))})
    EXPECT_THROW(c.at(index), Error) << index;
  // Zero shows that the index is checked before a list buffer is requested.
  EXPECT_EQ(c.allocations.count, 0);
  EXPECT_EQ(c.stores, 0);
}

TEST(ElementAt, MemoryRunningOutLeavesTheListAsItWas) {
  Counted c;
  contract::GuiaSolicitud* first = c.at(0);
  c.allocations.failing = true;
  // Growing from one position to six has to allocate, and fails. The store count stays at the 1
  // left by at(0), so a growth that fails never reaches the store callback.
  EXPECT_THROW(c.at(5), std::bad_alloc);
  ASSERT_EQ(c.list.size(), 1u);
  EXPECT_EQ(c.list[0].get(), first);
  EXPECT_EQ(c.stores, 1);
  c.allocations.failing = false;
  EXPECT_NE(c.at(5), nullptr);
  EXPECT_EQ(c.list.size(), 6u);
  EXPECT_EQ(c.list[0].get(), first);
}

}  // namespace
}  // namespace corvel::automation
