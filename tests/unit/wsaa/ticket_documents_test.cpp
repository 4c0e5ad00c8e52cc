/*
 * Checks the two documents of the login exchange: the request built from a service, an id and a
 * UTC time, and the response from which token and sign are read. Request text is compared exactly,
 * and must not vary with the process's time zone or locale, which the tests change and then put
 * back. One request is also validated against its schema with the external xmllint program.
 */
#include "wsaa/ticket_documents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <locale>

#include "xml/xml.h"

namespace corvel::wsaa {
namespace {

// The name gives the UTC time, 17:05:09. The extra 250 ms must vanish from the formatted text.
constexpr int64_t k2026_03_02_170509 = 1772471109250;  // 14:05:09.250 in Buenos Aires

// Both times derive from 14:05:09 local time: generation lies 2 h 24 min earlier, at 11:41:09, and
// expiration 12 h later, at 02:05:09 the next day.
const char kExpectedRequest[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<loginTicketRequest version=\"1.0\"><header><uniqueId>123456789</uniqueId>"
    "<generationTime>2026-03-02T11:41:09-03:00</generationTime>"
    "<expirationTime>2026-03-03T02:05:09-03:00</expirationTime></header>"
    "<service>wslsp</service></loginTicketRequest>\r\n";

// Sets TZ for the test's duration.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Puts back the old value, or removes TZ if it was not set, since an empty TZ is not the same as
  // none. tzset makes the C library read the variable again.
  ~ZoneScope() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Under this facet a stream would write the id 123456789 as 123.456.789, so a request built with
// the global locale's number format would fail the comparison.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(LoginTicketRequest, IsTheSameTextInEveryZoneAndLocale) {
  for (const char* zone :
       {"UTC0", "<-03>3", "<+09>-9", "America/Argentina/Buenos_Aires", "Asia/Tokyo"}) {
    ZoneScope scope(zone);
    EXPECT_EQ(buildLoginTicketRequest("wslsp", 123456789, k2026_03_02_170509), kExpectedRequest)
        << zone;
  }
  // The locale owns the facet and deletes it. A locale built from a facet this way has no name, so
  // installing it leaves the C locale alone, and setlocale is called separately.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  // setlocale changes nothing for a name that is not installed, so the last one available stays in
  // force.
  for (const char* name : {"de_DE.UTF-8", "es_AR.UTF-8", "fr_FR.UTF-8"})
    std::setlocale(LC_ALL, name);
  EXPECT_EQ(buildLoginTicketRequest("wslsp", 123456789, k2026_03_02_170509), kExpectedRequest);
  // Both locales are process-wide and would otherwise carry over into later tests.
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);
}

TEST(LoginTicketRequest, TimesAcrossMidnightAndYearEnd) {
  struct Case {
    int64_t utcMs;
    const char* text;
  } cases[] = {
      {k2026_03_02_170509, "2026-03-02T14:05:09-03:00"},
      {1767229200000, "2025-12-31T22:00:00-03:00"},  // 01:00 UTC on New Year's Day
      {1798761599999, "2026-12-31T20:59:59-03:00"},  // milliseconds are dropped, not rounded
      {0, "1969-12-31T21:00:00-03:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTicketTime(c.utcMs), c.text) << c.utcMs;

  // 22:00 on 31 December less 2 h 24 min is 19:36 the same day, and plus 12 h is 10:00 on 1
  // January, so the two times fall in different years.
  const std::string atNewYear = buildLoginTicketRequest("wslsp", 0, 1767229200000);
  EXPECT_NE(atNewYear.find("<generationTime>2025-12-31T19:36:00-03:00<"), std::string::npos);
  EXPECT_NE(atNewYear.find("<expirationTime>2026-01-01T10:00:00-03:00<"), std::string::npos);
}

TEST(LoginTicketRequest, EscapesTheServiceAndValidatesAgainstTheSchema) {
  EXPECT_NE(buildLoginTicketRequest("a<b&c", 1, 0).find("<service>a&lt;b&amp;c</service>"),
            std::string::npos);

  const std::string path = ::testing::TempDir() + "/loginTicketRequest.xml";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before xmllint opens it.
  std::ofstream(path, std::ios::binary)
      << buildLoginTicketRequest("wslsp", 2147483646, k2026_03_02_170509);
  const std::string command = "xmllint --noout --schema '" CORVEL_REFERENCE_DIR
                              "/wsaa-loginTicketRequest.xsd' '" +
                              path + "' 2>/dev/null";
  // xmllint exits with 0 when the document validates. It has to be on the PATH, as its error
  // output is discarded.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Names are matched without their prefix, the order of token and sign does not matter, and the
// first credentials element wins. A missing token, sign or credentials element gives empty
// strings, not an error. Character references are decoded, so &#43; becomes +.
TEST(LoginTicketResponse, ReadsTokenAndSign) {
  struct Case {
    const char* name;
    const char* xml;
    const char* token;
    const char* sign;
  } cases[] = {
      {"agency reply",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<loginTicketResponse version=\"1.0\"><header><source>CN=wsaahomo</source>"
       "<uniqueId>1</uniqueId><generationTime>2026-03-02T11:41:10.123-03:00</generationTime>"
       "<expirationTime>2026-03-02T23:41:10.123-03:00</expirationTime></header>"
       "<credentials><token>PD94bWwg&#43;</token><sign>c2lnbg==</sign></credentials>"
       "</loginTicketResponse>",
       "PD94bWwg+", "c2lnbg=="},
      {"empty token, no sign",
       "<loginTicketResponse><credentials><token/></credentials></loginTicketResponse>", "", ""},
      {"no credentials", "<loginTicketResponse><header/></loginTicketResponse>", "", ""},
      {"elements around credentials",
       "<loginTicketResponse><a>x</a><credentials><x/><sign>S</sign><token>T</token></credentials>"
       "<credentials><token>second</token></credentials><b/></loginTicketResponse>",
       "T", "S"},
      {"prefixed names",
       "<p:loginTicketResponse xmlns:p=\"urn:x\"><p:credentials><p:token>T</p:token>"
       "<p:sign>S</p:sign></p:credentials></p:loginTicketResponse>",
       "T", "S"},
  };
  for (const Case& c : cases) {
    const LoginTicket ticket = readLoginTicketResponse(c.xml);
    EXPECT_EQ(ticket.token, c.token) << c.name;
    EXPECT_EQ(ticket.sign, c.sign) << c.name;
  }
}

// A well-formed document with another root is an Error naming the expected node, even if it holds
// credentials. Text that is cut off or empty fails earlier, as a ParseError from the XML parser.
TEST(LoginTicketResponse, ReportsOtherDocuments) {
  try {
    readLoginTicketResponse(
        "<loginTicketRequest><credentials><token>T</token></credentials></loginTicketRequest>");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Node \"loginTicketResponse\" not found");
  }
  EXPECT_THROW(readLoginTicketResponse("<loginTicketResponse><credentials>"), xml::ParseError);
  EXPECT_THROW(readLoginTicketResponse(""), xml::ParseError);
}

}  // namespace
}  // namespace corvel::wsaa
