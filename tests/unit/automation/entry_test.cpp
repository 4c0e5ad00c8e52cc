/*
 * Checks the helpers around a service call: choosing addresses, building requests, filling in the
 * login data, and preparing the captured request text for display and debugging. The capture tests
 * pass a fixed one-byte code page, so their results do not depend on the system's. Requests are
 * built with an empty auth, which FillAuth overwrites in a separate step.
 */
#include "automation/entry.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/error.h"

namespace corvel::automation {
namespace {

// Latin-1 stands in for the ANSI code page: one byte, one character.
class Latin1 final : public CodePage {
 public:
  std::u16string decode(std::string_view bytes) const override {
    std::u16string text;
    // Iterating as unsigned char keeps 0xC3 as U+00C3; a signed char would widen to U+FFC3.
    for (unsigned char b : bytes) text.push_back(b);
    return text;
  }
  std::string encode(std::u16string_view text) const override {
    std::string bytes;
    // Lossy above U+00FF: such units become '?', so only Latin-1 text survives encode and decode.
    for (char16_t c : text) bytes.push_back(c < 256 ? static_cast<char>(c) : '?');
    return bytes;
  }
};

// Each address is compared whole because the hosts follow no common pattern; even the domain
// spelling differs for one of them.
TEST(EntryUrls, EachEnvironmentHasItsHosts) {
  EXPECT_EQ(GetWsaaURL(false), "https://wsaahomo.afip.gov.ar/ws/services/LoginCms");
  EXPECT_EQ(GetWslspURL(false), "https://fwshomo.afip.gov.ar/wslsp/LspService");
  EXPECT_EQ(GetWsaaURL(true), "https://wsaa.afip.gov.ar/ws/services/LoginCms");
  EXPECT_EQ(GetWslspURL(true), "https://serviciosjava.afip.gob.ar/wslsp/LspService");
}

// The lowest int64_t has no positive counterpart, so a conversion that negated first would
// overflow.
TEST(EntryCuit, TextForTheLoginObject) {
  EXPECT_EQ(cuitText(0), u"0");
  EXPECT_EQ(cuitText(20123456789), u"20123456789");
  EXPECT_EQ(cuitText(-5), u"-5");
  EXPECT_EQ(cuitText(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
}

// The name matches in either case, and exactly one preceding blank goes with it. In the join case,
// removing the middle declaration leaves two halves that form a new one, which stays because the
// scan moves on.
TEST(EntryCapture, RemovesEveryBlankPrecededEmptyDeclaration) {
  struct Case {
    std::u16string_view in, out;
  } cases[] = {
      {u"<a xmlns=\"\"><b xmlns=\"\"/><c XMLNS=\"\"/></a>", u"<a><b/><c/></a>"},
      {u"<a xmlns=\"\"/>", u"<a/>"},
      {u"<a\txmlns=\"\"/>", u"<a\txmlns=\"\"/>"},   // a tab is no blank
      {u"<axmlns=\"\"/>", u"<axmlns=\"\"/>"},       // no blank before it
      {u"<a xmlns=\"x\"/>", u"<a xmlns=\"x\"/>"},   // not empty
      {u"<a xmlns=\"\" xmlns=\"\"/>", u"<a/>"},     // back to back
      {u"<a  xmlns=\"\"/>", u"<a />"},              // only one blank goes
      {u" xm xmlns=\"\"lns=\"\"", u" xmlns=\"\""},  // a join is not searched again
      {u" xmlns=\"", u" xmlns=\""},                 // cut short
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(removeEmptyDefaultNamespaces(c.in), c.out);
}

TEST(EntryCapture, RequestTextIsTheBytesInTheCodePage) {
  // "ñ" in UTF-8 shows as its two bytes read one by one.
  EXPECT_EQ(captureRequestText(Latin1(), "<a xmlns=\"\">\xC3\xB1</a>"), u"<a>\u00C3\u00B1</a>");
}

// Each secret becomes as many asterisks as it has characters, wherever it occurs, even outside the
// auth element.
TEST(EntryCapture, DebugCopyMasksTokenAndSign) {
  const std::u16string captured = u"<auth><token>TK</token><sign>SIG=</sign></auth><x>TK</x>";
  EXPECT_EQ(debugRequestBytes(Latin1(), captured, u"TK", u"SIG="),
            "<auth><token>**</token><sign>****</sign></auth><x>**</x>");
  // Without a ticket nothing is masked.
  EXPECT_EQ(debugRequestBytes(Latin1(), captured, u"", u""), Latin1().encode(captured));
}

// In five a's the pairs at 0 and 2 are masked; the search resumes after each match, so the last a
// stays. The second text has 1,048,576 matches, enough to make quadratic work very slow, though no
// time is asserted.
TEST(EntryCapture, MaskingIsLinearAndCoversOverlaps) {
  std::u16string text = u"aaaaa";
  maskSecret(text, u"aa");
  EXPECT_EQ(text, u"****a");
  std::u16string big(1 << 20, u'x');
  maskSecret(big, u"x");
  EXPECT_EQ(big, std::u16string(1 << 20, u'*'));
}

TEST(EntryAuth, FillAuthOverwritesTheTicketAndCuit) {
  contract::Auth auth;
  auth.token = u"old";
  auth.sign = u"old";
  auth.cuit = 1;
  FillAuth(auth, {u"T", u"S"}, 20123456789);
  EXPECT_EQ(auth.token, u"T");
  EXPECT_EQ(auth.sign, u"S");
  EXPECT_EQ(auth.cuit, 20123456789);
  // An empty ticket clears the fields instead of keeping the earlier values.
  FillAuth(auth, {}, 0);
  EXPECT_EQ(auth.token, u"");
  EXPECT_EQ(auth.cuit, 0);
}

// Narrowing wraps modulo 65536 instead of failing: 40000 becomes 40000 - 65536 = -25536, and 65537
// becomes 1. Both request builders must agree.
TEST(EntryQueries, VoucherTypeKeepsItsLow16Bits) {
  struct Case {
    int32_t in;
    int16_t sent;
  } cases[] = {{65537, 1}, {40000, -25536}, {-1, -1}, {1, 1}, {65536, 0}};
  for (const Case& c : cases) {
    auto last = newUltimoNroComprobanteReq(7, c.in);
    EXPECT_EQ(last->solicitud->tipoComprobante, c.sent) << c.in;
    auto byNumber = newLiquidacionPorNroReq(7, c.in, 9);
    EXPECT_EQ(byNumber->solicitud->tipoComprobante, c.sent) << c.in;
  }
}

// The other numbers pass through unchanged, even a negative puntoVenta or the largest 32-bit
// nroComprobante.
TEST(EntryQueries, RequestsCarryTheirArgumentsAndAnEmptyAuth) {
  auto last = newUltimoNroComprobanteReq(-3, 186);
  ASSERT_TRUE(last->auth);
  EXPECT_EQ(last->auth->cuit, 0);
  EXPECT_EQ(last->solicitud->puntoVenta, -3);
  auto byNumber = newLiquidacionPorNroReq(3000, 186, 2147483647);
  ASSERT_TRUE(byNumber->auth);
  EXPECT_EQ(byNumber->solicitud->puntoVenta, 3000);
  EXPECT_EQ(byNumber->solicitud->nroComprobante, 2147483647);
}

}  // namespace
}  // namespace corvel::automation
