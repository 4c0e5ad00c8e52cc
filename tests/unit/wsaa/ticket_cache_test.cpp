/*
 * Checks how login tickets are kept in an ini-style text file: the file and section names, what
 * save writes, when load returns a ticket, and the line editing underneath. The fixture's fake
 * files, protector and clock are shared by the caches a test creates, so a saved ticket reaches a
 * later load through the file text. Tests either save and load, or store hand-written text and
 * load it. An unusable entry gives nullopt, while a failed save throws.
 */
#include "wsaa/ticket_cache.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "wsaa/ini.h"

namespace corvel::wsaa {
namespace {

using testing::FakeClock;
using testing::FakeFiles;
using testing::FakeProtector;

const std::string kPath = "C:\\lib\\CORVEL.cache";
// CUIT, a dot, the service and the URL, with nothing between service and URL.
const std::string kSection = "20123456789.wslsphttps://wsaahomo.afip.gov.ar/ws/services/LoginCms";

// The first ".dll" is cut out wherever it stands, the ASCII letters are upper-cased and ".cache"
// is added. So "a.dllx.dll" becomes "ax.dll" and then "AX.DLL.cache", while ".DLL" is not matched
// and stays. The UTF-8 bytes of accented letters are left alone.
TEST(CacheFileName, RemovesTheFirstLowerCaseDll) {
  struct Case {
    const char* library;
    const char* cache;
  } cases[] = {
      {"Corvel.dll", "CORVEL.cache"},
      {"Corvel.DLL", "CORVEL.DLL.cache"},
      {"my.dll.dll", "MY.DLL.cache"},
      {"a.dllx.dll", "AX.DLL.cache"},
      {"\xC3\xB1"
       "and\xC3\xBA.dll",
       "\xC3\xB1"
       "AND\xC3\xBA.cache"},
      {"Corvel", "CORVEL.cache"},
  };
  for (const Case& c : cases) EXPECT_EQ(cacheFileName(c.library), c.cache) << c.library;
}

// The CUIT arrives as a double and must be written without decimals or exponent. Spaces around the
// URL are kept, so they make a different section.
TEST(CacheSection, RunsCuitServiceAndUrlTogether) {
  EXPECT_EQ(cacheSection(20123456789.0, "wslsp",
                         "https://wsaahomo.afip.gov.ar/ws/services/LoginCms", kLoginFormatSettings),
            kSection);
  EXPECT_EQ(cacheSection(0, "wslsp", " https://x ", kLoginFormatSettings), "0.wslsp https://x ");
}

class TicketCacheTest : public ::testing::Test {
 protected:
  TicketCache cache() { return TicketCache(kPath, files, protector, clock, kLoginFormatSettings); }
  // Stores a section written by hand, as an older version or another process left it.
  void store(const std::string& text) { files.files[kPath] = text; }
  // The date is a day number whose fraction is the time of day, written with the login format's
  // decimal comma. The default token and sign are values the fake protector accepts.
  std::string entry(double day, std::string token = "DPAPI:c2VhbGVkKFQp",
                    std::string sign = "DPAPI:c2VhbGVkKFMp") {
    return "[" + kSection + "]\r\ntoken=" + token + "\r\nsign=" + sign +
           "\r\ndate=" + formatFloat(day, kLoginFormatSettings) + "\r\n";
  }
  // A negative age gives a moment in the future.
  double dayAgo(int64_t ms) { return dayNumberFromMs(clock.now().localMs - ms); }

  FakeFiles files;
  FakeProtector protector;
  FakeClock clock;
};

TEST_F(TicketCacheTest, SavedTicketComesBackProtectedOnDisk) {
  cache().save(kSection, {"TOKEN-XYZ", "SIGN-XYZ"});
  const std::string& text = files.files[kPath];
  EXPECT_EQ(text.find("TOKEN-XYZ"), std::string::npos);
  EXPECT_EQ(text.find("SIGN-XYZ"), std::string::npos);
  EXPECT_TRUE(text.starts_with("[" + kSection + "]\r\ntoken=DPAPI:"));
  EXPECT_NE(text.find("\r\ndate=46083,"), std::string::npos) << text;  // 2026-03-02, ',' in force

  const std::optional<LoginTicket> ticket = cache().load(kSection);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->token, "TOKEN-XYZ");
  EXPECT_EQ(ticket->sign, "SIGN-XYZ");
}

// Age is counted in whole hours and without regard to sign: one millisecond short of ten hours
// counts as nine and is fresh, exactly ten is not. The same limit holds for dates ahead of the
// clock, so setting it back slightly does not discard the ticket. The written date must be precise
// enough to keep these neighbours apart.
TEST_F(TicketCacheTest, ReusesATicketForFewerThanTenWholeHours) {
  struct Case {
    const char* name;
    int64_t ageMs;
    bool fresh;
  } cases[] = {
      {"just saved", 0, true},
      {"9:59:59.999 ago", 10 * kMsPerHour - 1, true},
      {"10:00:00 ago", 10 * kMsPerHour, false},
      {"a day ago", kMsPerDay, false},
      {"9:59 ahead (clock put back)", -(10 * kMsPerHour - 60000), true},
      {"10:00:00 ahead", -10 * kMsPerHour, false},
  };
  for (const Case& c : cases) {
    store(entry(dayAgo(c.ageMs)));
    EXPECT_EQ(cache().load(kSection).has_value(), c.fresh) << c.name;
  }
}

TEST_F(TicketCacheTest, DamagedOrMissingValuesMeanANewLogin) {
  // A date one minute old, so that age cannot be the reason a case below is refused.
  const std::string fresh = formatFloat(dayAgo(60000), kLoginFormatSettings);
  std::string dotted = entry(dayAgo(60000));
  // The date is the last line of the entry, so the last comma in the text is its decimal
  // separator.
  dotted[dotted.rfind(',')] = '.';
  // The plain values T and S are readable as they stand, so in the cases with a bad date the date
  // alone causes the refusal.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no file", ""},
      {"empty section", "[" + kSection + "]\r\n"},
      {"no date", "[" + kSection + "]\r\ntoken=T\r\nsign=S\r\n"},
      {"empty date", "[" + kSection + "]\r\ntoken=T\r\nsign=S\r\ndate=\r\n"},
      {"date with '.' under ','", dotted},
      {"date not a number", "[" + kSection + "]\r\ntoken=T\r\nsign=S\r\ndate=yesterday\r\n"},
      {"date out of range", "[" + kSection + "]\r\ntoken=T\r\nsign=S\r\ndate=1E300\r\n"},
      {"no token", "[" + kSection + "]\r\nsign=S\r\ndate=" + fresh + "\r\n"},
      {"empty sign", "[" + kSection + "]\r\ntoken=T\r\nsign=\r\ndate=" + fresh + "\r\n"},
      {"another user's protection", entry(dayAgo(60000), "DPAPI:b3RoZXI=")},
      {"damaged protection", entry(dayAgo(60000), "DPAPI:***")},
  };
  for (const Case& c : cases) {
    files.files.clear();
    // Empty text stands for having no file at all, not for an empty file.
    if (!c.text.empty()) store(c.text);
    EXPECT_EQ(cache().load(kSection), std::nullopt) << c.name;
  }
}

// Values without the DPAPI: prefix are returned as they are, after blanks around them and
// enclosing double quotes are removed.
TEST_F(TicketCacheTest, ClearTextEntriesAreStillRead) {
  store("[" + kSection + "]\r\ntoken = PD94bWw= \r\nsign=\"c2lnbg==\"\r\ndate=" +
        formatFloat(dayAgo(kMsPerHour), kLoginFormatSettings) + "\r\n");
  const std::optional<LoginTicket> ticket = cache().load(kSection);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->token, "PD94bWw=");
  EXPECT_EQ(ticket->sign, "c2lnbg==");
}

TEST_F(TicketCacheTest, LongValuesAreReadWhole) {
  const std::string token(6000, 'T');
  cache().save(kSection, {token, "S"});
  EXPECT_EQ(cache().load(kSection)->token, token);
}

TEST_F(TicketCacheTest, SectionsAreKeptApartAndOthersStayByteForByte) {
  // Mixes line endings, a comment and sections that differ from the saved ones in just the URL or
  // the CUIT, so any rewriting or loose matching would show.
  const std::string others =
      "; written by hand\n[20123456789.wslsphttps://other]\ntoken=a\nsign=b\ndate=1\n\n"
      "[30111111118.wslsphttps://wsaahomo.afip.gov.ar/ws/services/LoginCms]\r\ntoken=c\r\n";
  store(others);
  const std::string production = "20123456789.wslsphttps://wsaa.afip.gov.ar/ws/services/LoginCms";
  cache().save(kSection, {"H1", "HS1"});
  cache().save(production, {"P1", "PS1"});
  // A copy, not a reference, because the later save changes the file and the sizes are compared
  // afterwards.
  const std::string text = files.files[kPath];
  EXPECT_TRUE(text.starts_with(others)) << text;
  EXPECT_EQ(cache().load(kSection)->token, "H1");
  EXPECT_EQ(cache().load(production)->token, "P1");

  // Saving again replaces the values in place, names compared without case.
  cache().save("20123456789.WSLSPhttps://WSAAHOMO.afip.gov.ar/ws/services/LoginCms", {"H2", "HS2"});
  EXPECT_EQ(cache().load(kSection)->token, "H2");
  // The new values are as long as the old ones, so an unchanged size shows that no second section
  // was appended.
  EXPECT_EQ(files.files[kPath].size(), text.size());
  EXPECT_TRUE(files.files[kPath].starts_with(others));
}

// The "]" and line break would end the header early and begin a section of their own. save then
// writes nothing and does not throw, and load finds nothing.
TEST_F(TicketCacheTest, NamesThatCannotStandInTheFileAreNotCached) {
  const std::string injected = kSection + "]\r\n[x";
  cache().save(injected, {"T", "S"});
  EXPECT_EQ(files.files.count(kPath), 0u);
  EXPECT_EQ(cache().load(injected), std::nullopt);
}

TEST_F(TicketCacheTest, WriteFailuresReachTheCaller) {
  files.failWrites = true;
  EXPECT_THROW(cache().save(kSection, {"T", "S"}), Error);
  // Writes work again from here, so the second exception can come only from the protector.
  files.failWrites = false;
  protector.fail = true;
  EXPECT_THROW(cache().save(kSection, {"T", "S"}), Error);
  EXPECT_EQ(files.files.count(kPath), 0u);
}

// A new key goes right after the section's last entry, before the blank line. Replacing y=2
// rewrites that whole line with the caller's spelling, Y=4. An unknown section is appended at the
// end. Lines that set() writes end in \r\n, and the others keep their own endings.
TEST(IniDocument, EditsTouchOnlyTheirLine) {
  IniDocument ini("[a]\nx=1\n\n; c\n[b]\ny=2");
  ini.set("A", "z", "3");
  ini.set("b", "Y", "4");
  ini.set("c", "k", "v");
  EXPECT_EQ(ini.text(), "[a]\nx=1\nz=3\r\n\n; c\n[b]\nY=4\r\n[c]\r\nk=v\r\n");
  EXPECT_EQ(ini.get("a", "X"), "1");
  EXPECT_EQ(ini.get("a", "nope"), std::nullopt);
  // A comment does not count as an entry.
  EXPECT_FALSE(IniDocument("[a]\n; only a comment\n").hasEntries("a"));
}

}  // namespace
}  // namespace corvel::wsaa
