/*
 * Checks the Windows locale calls at three levels. Tables of C library strings exercise the two
 * translators on their own, then a fake source with predictable answers sits behind GetLocaleInfo
 * to test overrides, refusals and buffer sizes, and finally real locales are compared with what
 * the locale command prints. The tests that read or write items create a temporary registry first,
 * because SetLocaleInfo stores its overrides under HKEY_CURRENT_USER and reads look there before
 * asking the source.
 */
#include <gtest/gtest.h>

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "CodePage.h"
#include "RegTestDir.h"
#include "WinNls.h"

namespace {

// Id becomes part of the test name, so it has to be unique within its suite and made of letters,
// digits or underscores.
struct TPair {
  const char* Id;
  const char* In;
  const char* Out;
};

class DatePicture : public ::testing::TestWithParam<TPair> {};
TEST_P(DatePicture, Translates) { EXPECT_EQ(VyxWindowsDatePicture(GetParam().In), GetParam().Out); }
// Case carries meaning in the result: MM is the month and mm the minutes, HH the 24-hour and hh
// the 12-hour clock. %e gives a single d, while the no-padding flag in %-d is dropped and still
// gives dd. %Z has no counterpart, so it vanishes but the space before it stays, leaving "HH:mm ".
INSTANTIATE_TEST_SUITE_P(Pictures, DatePicture,
                         ::testing::Values(TPair{"German", "%d.%m.%Y", "dd.MM.yyyy"},
                                           TPair{"American", "%m/%d/%Y", "MM/dd/yyyy"},
                                           TPair{"Iso", "%F", "yyyy-MM-dd"}, TPair{"TwoDigitYear", "%d/%m/%y", "dd/MM/yy"},
                                           TPair{"Names", "%A, %e. %B %Y", "dddd, d. MMMM yyyy"},
                                           TPair{"Clock24", "%T", "HH:mm:ss"}, TPair{"Clock12", "%r", "hh:mm:ss tt"},
                                           TPair{"Fields", "%I:%M %p", "hh:mm tt"},
                                           TPair{"GlibcFlags", "%-d.%-m.%Y", "dd.MM.yyyy"},
                                           TPair{"ZoneDropped", "%H:%M %Z", "HH:mm "}),
                         [](const auto& I) { return std::string(I.param.Id); });

class Grouping : public ::testing::TestWithParam<TPair> {};
TEST_P(Grouping, Translates) { EXPECT_EQ(VyxWindowsGrouping(GetParam().In), GetParam().Out); }
// Each input byte is a group size counted from the decimal point, and the C library repeats the
// last one. Windows spells that repeat as a final ;0, so \3\2 becomes 3;2;0 and a doubled last
// size collapses: \3\3 is 3;0. The byte \x7f stops grouping, so \3\x7f is a plain 3 without the
// ;0. An empty string means no grouping and gives 0.
INSTANTIATE_TEST_SUITE_P(Groupings, Grouping,
                         ::testing::Values(TPair{"ThreeThree", "\3\3", "3;0"}, TPair{"Three", "\3", "3;0"},
                                           TPair{"Indian", "\3\2", "3;2;0"}, TPair{"IndianLong", "\3\2\2", "3;2;0"},
                                           TPair{"OnceOnly", "\3\x7f", "3"}, TPair{"None", "", "0"}),
                         [](const auto& I) { return std::string(I.param.Id); });

// Fixed answers for every item: the item number in hex.
struct TFakeLocale : TVyxLocaleSource {
  TVyxLocaleSource* Before;
  TFakeLocale() { Before = VyxSetLocale(this); }
  ~TFakeLocale() override { VyxSetLocale(Before); }
  bool Item(LCTYPE T, String& Value) override {
    // LOCALE_SDECIMAL, item 0x0E, therefore reads as fake000E.
    Value = "fake" + IntToHex(Integer(T), 4);
    return true;
  }
};

// Puts a failure into the result as text with its error code, so one EXPECT_EQ can compare values
// and failures alike.
String Read(LCTYPE T) {
  char buf[80];
  const int n = GetLocaleInfo(GetThreadLocale(), T, buf, sizeof buf);
  return n > 0 ? String(buf) : "<error " + IntToStr(Integer(GetLastError())) + ">";
}

TEST(LocaleInfo, WritesGoToTheOverrideStoreAndAreReadFirst) {
  vyxtest::TTempRegistry reg;
  TFakeLocale fake;
  // Nothing is stored yet, so this answer comes from the fake. After the write below, the
  // neighbouring item must still come from it.
  EXPECT_EQ(Read(LOCALE_SDECIMAL), "fake000E");
  ASSERT_TRUE(SetLocaleInfo(GetThreadLocale(), LOCALE_SDECIMAL, ";"));
  EXPECT_EQ(Read(LOCALE_SDECIMAL), ";");
  EXPECT_EQ(Read(LOCALE_STHOUSAND), "fake000F");
  EXPECT_NE(VyxRegExportText(HKEY_CURRENT_USER).find("\"sDecimal\"=\";\""), std::string::npos);
}

TEST(LocaleInfo, ReadOnlyItemsAreRefused) {
  vyxtest::TTempRegistry reg;
  TFakeLocale fake;
  for (LCTYPE t : {LOCALE_SLANGUAGE, LOCALE_SENGLANGUAGE, LOCALE_SABBREVLANGNAME, LOCALE_ICOUNTRY, LOCALE_SCOUNTRY,
                   LOCALE_SABBREVCTRYNAME, LOCALE_SINTLSYMBOL}) {
    // Clears the code left by the previous round, which would otherwise let the
    // ERROR_INVALID_FLAGS check pass by itself.
    SetLastError(0);
    EXPECT_FALSE(SetLocaleInfo(GetThreadLocale(), t, "x")) << t;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // The refused write must leave no override behind, so the fake's answer still shows through.
    EXPECT_EQ(Read(t), "fake" + IntToHex(Integer(t), 4));
  }
  // This item is writable, as the test above shows, so the refusal is due to the null value and
  // carries a different code.
  EXPECT_FALSE(SetLocaleInfo(GetThreadLocale(), LOCALE_SDECIMAL, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LocaleInfo, BufferSizesAndUnknownItems) {
  vyxtest::TTempRegistry reg;
  TFakeLocale fake;
  char small[4];
  // A size of 0 asks for the room needed: fake000E has 8 characters, plus 1 for the terminator.
  // The 4-byte buffer below is too small and gives 0.
  EXPECT_EQ(GetLocaleInfo(GetThreadLocale(), LOCALE_SDECIMAL, nullptr, 0), 9);
  EXPECT_EQ(GetLocaleInfo(GetThreadLocale(), LOCALE_SDECIMAL, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The fake says yes to any item, so this error cannot come from it.
  EXPECT_EQ(Read(0x9999), "<error 1004>");
}

// ---- The C library's locales against locale -k ----

std::map<std::string, std::string> LocaleK(const std::string& Name) {
  std::map<std::string, std::string> m;
  // LC_ALL outranks the other locale variables, so the command reports the named locale whatever
  // the caller's environment holds. The result stays empty if the command cannot be started or
  // prints nothing usable.
  std::string cmd = "LC_ALL=" + Name +
                    " locale -k LC_NUMERIC LC_MONETARY LC_TIME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT "
                    "LC_IDENTIFICATION 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return m;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    size_t eq = l.find('=');
    if (eq == std::string::npos) continue;
    std::string v = l.substr(eq + 1);
    // Text values come in quotes and numbers do not, so the quotes go only when both ends have
    // one: "," becomes a bare comma.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    m[l.substr(0, eq)] = v;
  }
  pclose(p);
  return m;
}

struct TLocaleCase {
  const char* Name;
  // The items derived from the C library's forms, as Windows writes them.
  std::map<LCTYPE, String> Derived;
};

class RealLocale : public ::testing::TestWithParam<TLocaleCase> {};

TEST_P(RealLocale, ReadsMatchTheCLibrary) {
  const std::string name = GetParam().Name;
  // newlocale gives null for a locale the system lacks; the case is then skipped instead of
  // failing.
  locale_t probe = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (!probe) GTEST_SKIP() << name << " is not installed (locales-all)";
  freelocale(probe);
  auto k = LocaleK(name);
  ASSERT_FALSE(k.empty());
  vyxtest::TTempRegistry reg;
  const char* old = std::getenv("LC_ALL");
  // The text is copied because the pointer from getenv may not survive the setenv below.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", name.c_str(), 1);
  std::map<LCTYPE, String> ours;
  // No fake is installed here, so the items are read while LC_ALL names the locale under test.
  // They are collected first and compared after the variable is restored, so a failed check cannot
  // leave the changed environment behind.
  for (LCTYPE t : VyxLocaleItems) ours[t] = Read(t);
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");

  // The command prints UTF-8 while the items are in the ANSI code page, so the euro sign has to
  // become the single byte \x80 before comparing. A key the command did not print counts as empty
  // text.
  auto text = [&](const char* Key) { return Utf8ToAnsi(k[Key]); };
  // int_curr_symbol ends in a separator character, often a space, that the Windows item does not
  // carry: "EUR " has to match "EUR".
  auto trimmed = [&](const char* Key) {
    String s = text(Key);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  const String ampm = text("am_pm");
  // The two halves share one string, as in AM;PM. Without a semicolon the whole text counts as the
  // morning sign and the other is expected to be empty.
  const size_t semi = ampm.find(';');
  // The items the C library states outright.
  const std::map<LCTYPE, String> direct{
      {LOCALE_SDECIMAL, text("decimal_point")},
      {LOCALE_STHOUSAND, text("thousands_sep")},
      {LOCALE_SCURRENCY, text("currency_symbol")},
      {LOCALE_SINTLSYMBOL, trimmed("int_curr_symbol")},
      {LOCALE_SMONDECIMALSEP, text("mon_decimal_point")},
      {LOCALE_SMONTHOUSANDSEP, text("mon_thousands_sep")},
      {LOCALE_SNEGATIVESIGN, text("negative_sign")},
      {LOCALE_SPOSITIVESIGN, text("positive_sign")},
      {LOCALE_ICURRDIGITS, text("frac_digits")},
      {LOCALE_S1159, ampm.substr(0, semi)},
      {LOCALE_S2359, semi == String::npos ? String() : ampm.substr(semi + 1)},
      {LOCALE_SLANGUAGE, text("lang_name")},
      {LOCALE_SENGLANGUAGE, text("language")},
      {LOCALE_SABBREVLANGNAME, UpperCase(text("lang_term"))},
      {LOCALE_ICOUNTRY, text("int_prefix")},
      {LOCALE_SCOUNTRY, text("country_name")},
      {LOCALE_SABBREVCTRYNAME, text("country_ab3")},
      {LOCALE_SSHORTDATE, VyxWindowsDatePicture(text("d_fmt"))},
      {LOCALE_STIMEFORMAT, VyxWindowsDatePicture(text("t_fmt"))},
  };
  for (const auto& [t, want] : direct) EXPECT_EQ(ours[t], want) << name << " item 0x" << std::hex << t;
  for (const auto& [t, want] : GetParam().Derived) EXPECT_EQ(ours[t], want) << name << " item 0x" << std::hex << t;
  // Items found in neither table are still required to read without an error.
  for (const auto& [t, got] : ours) EXPECT_EQ(got.find("<error"), String::npos) << "item 0x" << std::hex << t;
}

// Derived values have to agree with each other: LOCALE_IDATE is 1 beside dd.MM.yyyy and 0 beside
// MM/dd/yyyy, and LOCALE_ITIME is 1 beside HH and 0 beside hh with tt.
INSTANTIATE_TEST_SUITE_P(
    CLibrary, RealLocale,
    ::testing::Values(
        TLocaleCase{"de_DE.UTF-8",
                    {{LOCALE_SGROUPING, "3;0"}, {LOCALE_SMONGROUPING, "3;0"}, {LOCALE_ICURRENCY, "3"},
                     {LOCALE_INEGCURR, "8"}, {LOCALE_IFIRSTDAYOFWEEK, "0"}, {LOCALE_IFIRSTWEEKOFYEAR, "2"},
                     {LOCALE_IMEASURE, "0"}, {LOCALE_ITIME, "1"}, {LOCALE_SDATE, "."}, {LOCALE_STIME, ":"},
                     {LOCALE_IDATE, "1"}, {LOCALE_ILDATE, "1"}, {LOCALE_ICENTURY, "1"}, {LOCALE_SLIST, ";"},
                     {LOCALE_SSHORTDATE, "dd.MM.yyyy"}, {LOCALE_STIMEFORMAT, "HH:mm:ss"},
                     {LOCALE_SLONGDATE, "dddd, d.MMMM.yyyy"}, {LOCALE_SCURRENCY, "\x80"}}},
        TLocaleCase{"en_US.UTF-8",
                    {{LOCALE_SGROUPING, "3;0"}, {LOCALE_ICURRENCY, "0"}, {LOCALE_INEGCURR, "1"},
                     {LOCALE_IFIRSTDAYOFWEEK, "6"}, {LOCALE_IFIRSTWEEKOFYEAR, "0"}, {LOCALE_IMEASURE, "1"},
                     {LOCALE_ITIME, "0"}, {LOCALE_SDATE, "/"}, {LOCALE_IDATE, "0"}, {LOCALE_SLIST, ","},
                     {LOCALE_SSHORTDATE, "MM/dd/yyyy"}, {LOCALE_STIMEFORMAT, "hh:mm:ss tt"},
                     {LOCALE_SABBREVCTRYNAME, "USA"}, {LOCALE_ICOUNTRY, "1"}}},
        TLocaleCase{"ja_JP.UTF-8",
                    {{LOCALE_SGROUPING, "3;0"}, {LOCALE_ICURRENCY, "0"}, {LOCALE_INEGCURR, "2"},
                     {LOCALE_ICURRDIGITS, "0"}, {LOCALE_IFIRSTDAYOFWEEK, "6"}, {LOCALE_IMEASURE, "0"},
                     {LOCALE_ITIME, "1"}, {LOCALE_IDATE, "2"}, {LOCALE_SABBREVLANGNAME, "JPN"},
                     {LOCALE_ICOUNTRY, "81"}}}),
    [](const auto& I) {
      // Cuts de_DE.UTF-8 to de_DE, since a dot or dash is not allowed in a test name.
      std::string s = I.param.Name;
      return s.substr(0, s.find('.'));
    });

}  // namespace
