/*
 * Exercises the locale data object from the outside: which rows it registers, how it turns raw
 * locale items into text, which new values its setters take and what it writes back. In nearly all
 * cases a fake source is installed first and answers the reads. Refresh then loads the items, a
 * setter records a pending change, and Apply sends the pending changes to the source and reports
 * each accepted one to the change log. The fake has to be in place before Refresh and Apply. The
 * last test uses the real C library instead and so depends on an installed locale.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <locale.h>

#include <cstdlib>

#include "../win/RegTestDir.h"
#include "Classes.h"
#include "VyxSysBaseComponent.h"
#include "TypInfo.h"
#include "VyxSysLocaleObject.h"

namespace {

using TItems = std::map<LCTYPE, String>;

// A German-like locale; writes are recorded in order and taken unless listed as refused.
TItems German() {
  // Raw answers, as a source would give them, not what the object shows. LOCALE_ITIME "1" is shown
  // as clock mode "24", LOCALE_IDATE "1" as "DMY", and LOCALE_INEGNUMBER "1" with the "," from
  // LOCALE_SDECIMAL as "-1,1". Changing an entry here shifts the expected values in the tables
  // below.
  return {{LOCALE_ICALENDARTYPE, "1"},   {LOCALE_ICURRDIGITS, "2"},     {LOCALE_ICURRENCY, "3"},
          {LOCALE_IDIGITS, "2"},         {LOCALE_IFIRSTDAYOFWEEK, "0"}, {LOCALE_IFIRSTWEEKOFYEAR, "2"},
          {LOCALE_ILZERO, "1"},          {LOCALE_IMEASURE, "0"},        {LOCALE_INEGCURR, "8"},
          {LOCALE_INEGNUMBER, "1"},      {LOCALE_ITIME, "1"},           {LOCALE_S1159, ""},
          {LOCALE_S2359, ""},            {LOCALE_SCURRENCY, "\x80"},    {LOCALE_SDATE, "."},
          {LOCALE_SDECIMAL, ","},        {LOCALE_SGROUPING, "3;0"},     {LOCALE_SLIST, ";"},
          {LOCALE_SLONGDATE, "dddd, d. MMMM yyyy"}, {LOCALE_SMONDECIMALSEP, ","}, {LOCALE_SMONGROUPING, "3;0"},
          {LOCALE_SMONTHOUSANDSEP, "."}, {LOCALE_SNEGATIVESIGN, "-"},   {LOCALE_SPOSITIVESIGN, ""},
          {LOCALE_SSHORTDATE, "dd.MM.yyyy"}, {LOCALE_STHOUSAND, "."},   {LOCALE_STIME, ":"},
          {LOCALE_STIMEFORMAT, "HH:mm:ss"}, {LOCALE_IDATE, "1"},        {LOCALE_ILDATE, "1"},
          {LOCALE_ICENTURY, "1"},        {LOCALE_SINTLSYMBOL, "EUR"},   {LOCALE_SLANGUAGE, "Deutsch"},
          {LOCALE_SENGLANGUAGE, "German"}, {LOCALE_SABBREVLANGNAME, "DEU"}, {LOCALE_ICOUNTRY, "49"},
          {LOCALE_SCOUNTRY, "Deutschland"}, {LOCALE_SABBREVCTRYNAME, "DEU"}};
}

// Installs itself as the locale source for as long as it lives and puts the former source back at
// the end. Nested fakes therefore have to end in reverse order. Tests declare it ahead of the
// object under test, so the object is destroyed while the fake is still installed.
struct TFakeLocale : TVyxLocaleSource {
  TItems Items = German();
  std::vector<String> Writes;
  // Items whose writes are turned down; reads of them still work.
  std::set<LCTYPE> Refused;
  TVyxLocaleSource* Before;
  TFakeLocale() { Before = VyxSetLocale(this); }
  ~TFakeLocale() override { VyxSetLocale(Before); }
  bool Item(LCTYPE T, String& Value) override {
    // An absent item returns false and leaves Value untouched, which is how the read cases imitate
    // an item the platform cannot supply.
    auto it = Items.find(T);
    if (it == Items.end()) return false;
    Value = it->second;
    return true;
  }
  bool Write(LCTYPE T, const String& Value) override {
    // The refusal comes before the recording, so Writes holds accepted writes only.
    if (Refused.count(T)) return false;
    // The item code is written as four hex digits: LOCALE_SDECIMAL, 0x000E, set to "." is recorded
    // as "000E=.". Items is not updated, so a later Refresh still reads the former value unless
    // the test changes Items itself.
    Writes.push_back(IntToHex(Integer(T), 4) + "=" + Value);
    return true;
  }
};

// ---- Registration ----

TEST(LocaleObject, RegistersNumbersThenCurrencyThenDates) {
  // No fake is needed, because rows are registered on construction and nothing is read before a
  // Refresh.
  TVyxSysLocaleObject l;
  ASSERT_EQ(l.GetPropertiesCount(), 38);
  for (Integer i = 0; i < 38; ++i) EXPECT_NE(l.Properties()->PropertyByID(i), nullptr) << i;
  EXPECT_EQ(l.GetPropTitle(0), "Language");
  EXPECT_EQ(l.GetPropTitle(16), "CurrencySymbol");
  EXPECT_EQ(l.GetPropTitle(22), "CurrencyThousandSeparator");
  EXPECT_EQ(l.GetPropTitle(24), "CalendarType");
  EXPECT_EQ(l.GetPropTitle(37), "AfternoonSymbol");
  EXPECT_EQ(l.GetElementTitle(), "Locale");
  EXPECT_EQ(l.GetElementType(), itLocale);

  // An empty currency set takes away the eight rows 16 to 23, and the date rows move up to close
  // the gap: CalendarType goes from 24 to 16 and AfternoonSymbol from 37 to 29. A row ID here is a
  // position among the displayed rows, so it can't be kept across a change of the display sets.
  l.SetDisplayInfoC(TVyxSysLocaleCurrencyInfos());
  ASSERT_EQ(l.GetPropertiesCount(), 30);
  EXPECT_EQ(l.Properties()->PropertyByID(16)->Title, "CalendarType");
  EXPECT_EQ(l.Properties()->PropertyByID(29)->Title, "AfternoonSymbol");
  EXPECT_EQ(l.Properties()->PropertyByID(30), nullptr);

  // The currency set is still empty from the step above, so one number row and one date row are
  // all that remain, in that order.
  l.SetDisplayInfoN(TVyxSysLocaleNumberInfos{lpidDecimalSeparator});
  l.SetDisplayInfoD(TVyxSysLocaleDateTimeInfos{lpidClockMode});
  ASSERT_EQ(l.GetPropertiesCount(), 2);
  EXPECT_EQ(l.GetPropTitle(0), "DecimalSeparator");
  EXPECT_EQ(l.GetPropTitle(1), "ClockMode");
}

TEST(LocaleObject, AnEqualDisplaySetKeepsTheRows) {
  TFakeLocale fake;
  TVyxSysLocaleObject l;
  l.Refresh();
  l.SetDisplayInfoN(l.GetDisplayInfoN());
  EXPECT_TRUE(l.GetPropAvailability(0));  // not rebuilt, so still filled
  // A different set rebuilds the rows, and new rows are unavailable until the next Refresh fills
  // them.
  l.SetDisplayInfoN(TVyxSysLocaleNumberInfos{lpidLanguage});
  EXPECT_FALSE(l.GetPropAvailability(0));
}

TEST(LocaleObject, ValuesDumpLeavesOutTheDisplaySets) {
  TFakeLocale fake;
  TVyxSysLocaleObject l;
  l.Refresh();
  TStringList values;
  l.GetValues(&values);
  const String all = values.Text();
  EXPECT_EQ(all.find("DisplayNumberInfo"), String::npos);
  EXPECT_EQ(all.find("DisplayCurrencyInfo"), String::npos);
  EXPECT_EQ(all.find("DisplayDateTimeInfo"), String::npos);
  // Guards the three checks above, which an empty dump would also pass.
  EXPECT_NE(all.find("DecimalSeparator"), String::npos);
}

// ---- Reads ----

struct TReadCase {
  const char* Id;
  TItems Items;  // over the German ones; "<missing>" takes an item away
  // Serves both as the published property name and as the row title, so the two have to be spelled
  // alike.
  const char* Property;
  const char* Value;
  const char* RowText;  // nullptr: the same as the value
};

class LocaleRead : public ::testing::TestWithParam<TReadCase> {};

// Each case changes a few raw items, refreshes, and compares the text in two places: the published
// property and the row with the same title.
TEST_P(LocaleRead, ShowsTheItem) {
  TFakeLocale fake;
  // The changes must be made before Refresh, which is when the object reads its items.
  for (const auto& [t, v] : GetParam().Items) {
    if (v == "<missing>") fake.Items.erase(t);
    else fake.Items[t] = v;
  }
  TVyxSysLocaleObject l;
  l.Refresh();
  EXPECT_EQ(GetStrProp(&l, GetParam().Property), GetParam().Value);
  Integer seen = 0;
  for (Integer i = 0; i < l.GetPropertiesCount(); ++i) {
    // Rows count as available even when their item could not be read; NegativeUnreadable expects
    // an available row with an empty text.
    EXPECT_TRUE(l.GetPropAvailability(i)) << i;
    if (l.GetPropTitle(i) == GetParam().Property) {
      EXPECT_EQ(l.GetPropText(i), GetParam().RowText ? GetParam().RowText : GetParam().Value);
      ++seen;
    }
  }
  // Without this count a misspelled title would skip the row comparison unnoticed. It also rules
  // out two rows with one title.
  EXPECT_EQ(seen, 1);
}

// Format items are indexes into pattern tables, filled in with the locale's own separator and
// sign: index 4 with sign "~" gives "1,1 ~". Currency patterns take the currency separator
// instead, so index 3 with "'" gives "1'1" followed by the byte 0xA4 in place of the locale's
// symbol. A value outside its table or not a number is shown raw, as with "5", "x" or "7x". The
// first day of the week differs between property and row: the property keeps "6" while the row
// says "Sunday".
INSTANTIATE_TEST_SUITE_P(
    Reads, LocaleRead,
    ::testing::Values(
        TReadCase{"NegativeCommaMinus", {{LOCALE_INEGNUMBER, "1"}}, "NegativeFormat", "-1,1", nullptr},
        TReadCase{"NegativeParentheses", {{LOCALE_INEGNUMBER, "0"}}, "NegativeFormat", "(1,1)", nullptr},
        TReadCase{"NegativeWithPoint", {{LOCALE_INEGNUMBER, "1"}, {LOCALE_SDECIMAL, "."}},
                  "NegativeFormat", "-1.1", nullptr},
        TReadCase{"NegativeOwnSign", {{LOCALE_INEGNUMBER, "4"}, {LOCALE_SNEGATIVESIGN, "~"}},
                  "NegativeFormat", "1,1 ~", nullptr},
        TReadCase{"NegativeOutsideTable", {{LOCALE_INEGNUMBER, "5"}}, "NegativeFormat", "5", nullptr},
        TReadCase{"NegativeNotANumber", {{LOCALE_INEGNUMBER, "x"}}, "NegativeFormat", "x", nullptr},
        TReadCase{"NegativeUnreadable", {{LOCALE_INEGNUMBER, "<missing>"}}, "NegativeFormat", "",
                  nullptr},
        TReadCase{"CurrencyWithCurrencySeparator", {{LOCALE_ICURRENCY, "3"}, {LOCALE_SMONDECIMALSEP, "'"}},
                  "PositiveCurrencyFormat", "1'1 \xA4", nullptr},
        TReadCase{"NegativeCurrency", {{LOCALE_INEGCURR, "15"}}, "NegativeCurrencyFormat",
                  "(1,1 \xA4)", nullptr},
        TReadCase{"NegativeCurrency16", {{LOCALE_INEGCURR, "16"}}, "NegativeCurrencyFormat", "16",
                  nullptr},
        TReadCase{"LeadingZero", {{LOCALE_ILZERO, "0"}}, "ShowLeadingZero", ",7", nullptr},
        TReadCase{"Clock24", {{LOCALE_ITIME, "1"}}, "ClockMode", "24", nullptr},
        TReadCase{"Clock12", {{LOCALE_ITIME, "0"}}, "ClockMode", "12", nullptr},
        TReadCase{"OrderMDY", {{LOCALE_IDATE, "0"}}, "ShortDateOrder", "MDY", nullptr},
        TReadCase{"OrderDMY", {{LOCALE_IDATE, "1"}}, "ShortDateOrder", "DMY", nullptr},
        TReadCase{"OrderYMD", {{LOCALE_ILDATE, "2"}}, "LongDateOrder", "YMD", nullptr},
        TReadCase{"OrderOther", {{LOCALE_IDATE, "7x"}}, "ShortDateOrder", "7x", nullptr},
        TReadCase{"FirstDayMonday", {{LOCALE_IFIRSTDAYOFWEEK, "0"}}, "FirstDayOfWeek", "0", "Monday"},
        TReadCase{"FirstDaySunday", {{LOCALE_IFIRSTDAYOFWEEK, "6"}}, "FirstDayOfWeek", "6", "Sunday"},
        TReadCase{"FirstDayOutside", {{LOCALE_IFIRSTDAYOFWEEK, "7"}}, "FirstDayOfWeek", "7", "7"},
        TReadCase{"FirstDayNotANumber", {{LOCALE_IFIRSTDAYOFWEEK, "x"}}, "FirstDayOfWeek", "x", "x"},
        TReadCase{"Raw", {{LOCALE_SCOUNTRY, "Deutschland"}}, "Country", "Deutschland", nullptr}),
    [](const auto& I) { return std::string(I.param.Id); });

// ---- Setters ----

struct TSetCase {
  const char* Id;
  // One of the li constants, passed to both GetString and SetString.
  Integer Index;
  const char* Value;
  // True if the value must be taken and leave one pending change; false if the setter must ignore
  // it.
  bool Recorded;
};

class LocaleSet : public ::testing::TestWithParam<TSetCase> {};

// A refused value raises nothing: the setter leaves both the current text and the change list as
// they were. An accepted one is readable at once, before Apply.
TEST_P(LocaleSet, RecordsOneChangeOrNone) {
  TFakeLocale fake;
  TVyxSysLocaleObject l;
  l.Refresh();
  const String before = l.GetString(GetParam().Index);
  l.SetString(GetParam().Index, GetParam().Value);
  EXPECT_EQ(l.Changes().Count(), GetParam().Recorded ? 1 : 0);
  EXPECT_EQ(l.GetString(GetParam().Index), GetParam().Recorded ? String(GetParam().Value) : before);
}

// Setters take the displayed text, not the raw index. With "," as the decimal separator "(1,1)" is
// an entry of the negative pattern table, but "-1.1" is not and is dropped. Clock mode and date
// order likewise refuse texts they don't know, and language, country and country code refuse new
// values. The comparison with the current value respects case, so "DDDD" in place of "dddd" is a
// change.
INSTANTIATE_TEST_SUITE_P(
    Setters, LocaleSet,
    ::testing::Values(TSetCase{"SameValue", TVyxSysLocaleObject::liDecimalSeparator, ",", false},
                      TSetCase{"NewValue", TVyxSysLocaleObject::liDecimalSeparator, ".", true},
                      TSetCase{"CaseCounts", TVyxSysLocaleObject::liLongDateFormat, "DDDD, d. MMMM yyyy", true},
                      TSetCase{"PatternEntry", TVyxSysLocaleObject::liNegativeFormat, "(1,1)", true},
                      TSetCase{"NoPatternEntry", TVyxSysLocaleObject::liNegativeFormat, "-1.1", false},
                      TSetCase{"Clock12", TVyxSysLocaleObject::liClockMode, "12", true},
                      TSetCase{"ClockOther", TVyxSysLocaleObject::liClockMode, "x", false},
                      TSetCase{"OrderYMD", TVyxSysLocaleObject::liShortDateOrder, "YMD", true},
                      TSetCase{"OrderOther", TVyxSysLocaleObject::liShortDateOrder, "ABC", false},
                      TSetCase{"Language", TVyxSysLocaleObject::liLanguage, "Englisch", false},
                      TSetCase{"Country", TVyxSysLocaleObject::liCountry, "Frankreich", false},
                      TSetCase{"CountryCode", TVyxSysLocaleObject::liCountryCode, "33", false}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(LocaleObject, ChangeKeyNamesTheProperty) {
  TFakeLocale fake;
  TVyxSysLocaleObject l;
  l.Refresh();
  // Goes through the published property and so through its setter. The change key is "Locale:"
  // followed by the property name.
  SetStrProp(&l, "NegativeFormat", "(1,1)");
  ASSERT_EQ(l.Changes().Count(), 1);
  EXPECT_TRUE(l.PropChanged("Locale:NegativeFormat"));
}

// ---- Apply ----

struct TApplyCase {
  const char* Id;
  TItems Items;
  std::vector<std::pair<const char*, const char*>> Sets;  // property, value, in order
  // What the fake must have recorded, as item code and raw value.
  std::vector<String> Writes;
  Integer Pending;  // changes left after Apply
};

class LocaleApply : public ::testing::TestWithParam<TApplyCase> {};

// Sets are made in the order of the case, but the writes must come out in the object's own order.
// The change log has to receive as many calls as there were writes, so a change that can't be
// written must not be logged either.
TEST_P(LocaleApply, WritesInTheFixedOrder) {
  TFakeLocale fake;
  for (const auto& [t, v] : GetParam().Items) fake.Items[t] = v;
  TVyxSysLocaleObject l;
  l.Refresh();
  std::vector<String> logged;
  l.SetChangeLog([&](TObject*, const String& Key, const String&, const String& New, TDateTime) {
    logged.push_back(Key + "=" + New);
  });
  for (const auto& [p, v] : GetParam().Sets) SetStrProp(&l, p, v);
  l.Apply();
  EXPECT_EQ(fake.Writes, GetParam().Writes);
  EXPECT_EQ(Integer(logged.size()), Integer(GetParam().Writes.size()));
  EXPECT_EQ(l.Changes().Count(), GetParam().Pending);
}

// Patterns are checked twice, when set and again on Apply. After the separator becomes ".",
// "(1.1)" is entry 0 and is written as "1010=0", while "(1,1)" is refused by the setter and leaves
// nothing pending. Set the other way round, "(1,1)" is recorded first, no longer matches on Apply
// and stays pending. Clock24 starts from LOCALE_ITIME "0", since "24" would otherwise equal the
// current value and record no change. FixedOrder sets TimeFormat first, yet NegativeSign is
// written first.
INSTANTIATE_TEST_SUITE_P(
    Applies, LocaleApply,
    ::testing::Values(
        TApplyCase{"SeparatorAndNegativeFormat", {},
                   {{"DecimalSeparator", "."}, {"NegativeFormat", "(1.1)"}},
                   {"000E=.", "1010=0"}, 0},
        TApplyCase{"PatternWithTheOldSeparatorIsRefused", {},
                   {{"DecimalSeparator", "."}, {"NegativeFormat", "(1,1)"}},
                   {"000E=."}, 0},
        TApplyCase{"PatternOutdatedByALaterSeparatorIsNotWritten", {},
                   {{"NegativeFormat", "(1,1)"}, {"DecimalSeparator", "."}},
                   {"000E=."}, 1},
        TApplyCase{"Clock24", {{LOCALE_ITIME, "0"}}, {{"ClockMode", "24"}}, {"0023=1"}, 0},
        TApplyCase{"Clock12", {}, {{"ClockMode", "12"}}, {"0023=0"}, 0},
        TApplyCase{"ClockRefused", {}, {{"ClockMode", "x"}}, {}, 0},
        TApplyCase{"ShortDateOrderYMD", {}, {{"ShortDateOrder", "YMD"}}, {"0021=2"}, 0},
        TApplyCase{"ShortDateOrderRefused", {}, {{"ShortDateOrder", "ABC"}}, {}, 0},
        TApplyCase{"FixedOrder", {},
                   {{"TimeFormat", "H:mm"}, {"LongDateOrder", "MDY"}, {"ShowLeadingZero", ",7"},
                    {"NegativeSign", "~"}, {"YearDigits", "0"}, {"ClockMode", "12"}, {"CalendarType", "2"}},
                   {"0051=~", "1009=2", "1003=H:mm", "0022=0", "0024=0", "0023=0", "0012=0"}, 0}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST(LocaleObject, AWriteThePlatformRefusesIsNotLoggedAndStaysPending) {
  TFakeLocale fake;
  // Only the decimal separator is refused, so the test also shows that Apply goes on to the
  // remaining changes after a refusal.
  fake.Refused = {LOCALE_SDECIMAL};
  TVyxSysLocaleObject l;
  l.Refresh();
  Integer logged = 0;
  l.SetChangeLog([&](TObject*, const String&, const String&, const String&, TDateTime) { ++logged; });
  l.SetString(TVyxSysLocaleObject::liDecimalSeparator, ".");
  l.SetString(TVyxSysLocaleObject::liThousandSeparator, " ");
  l.Apply();
  EXPECT_EQ(fake.Writes, (std::vector<String>{"000F= "}));
  EXPECT_EQ(logged, 1);
  // The refused change is kept, so a later Apply can try it again.
  EXPECT_TRUE(l.PropChanged("Locale:DecimalSeparator"));
}

TEST(LocaleObject, TheOverrideStoreAnswersTheNextRefresh) {
  TFakeLocale fake;
  fake.Refused = {};
  TVyxSysLocaleObject l;
  l.Refresh();
  l.SetString(TVyxSysLocaleObject::liListSeparator, "|");
  l.Apply();
  fake.Items[LOCALE_SLIST] = "|";  // the fake keeps no store of its own
  l.Refresh();
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liListSeparator), "|");
  // Reading the new value back must not itself count as a change.
  EXPECT_EQ(l.Changes().Count(), 0);
}

}  // namespace

namespace {

// Gives the object under test a component as its owner, which is what lets its progress reports
// reach an OnProgress handler. The object is handed over with SetSysObject before InitSysObject
// sets it up; the test passes in a new object and doesn't delete it.
class TLocaleHolder : public TVyxSysBaseComponent {
  VYX_CLASS(TLocaleHolder, TVyxSysBaseComponent)
  TLocaleHolder(TComponent* AOwner, TVyxSysObject* O) : TVyxSysBaseComponent(AOwner) {
    SetSysObject(O);
    InitSysObject();
  }
};

TEST(LocaleObject, ProgressReports) {
  TFakeLocale fake;
  TLocaleHolder h(nullptr, new TVyxSysLocaleObject());
  std::vector<String> seen;
  h.OnProgress = [&](TObject*, const String& C, Integer Max, Integer Pos) {
    seen.push_back(C + ":" + IntToStr(Max) + ":" + IntToStr(Pos));
  };
  h.Refresh();
  // Four steps follow the opening report, with no step at 80, and the report with an empty caption
  // and position 0 closes the run.
  EXPECT_EQ(seen, (std::vector<String>{"Locale:100:0", "Locale:100:20", "Locale:100:40", "Locale:100:60",
                                       "Locale:100:100", ":100:0"}));
}

// The machine's own C library, through the override store of a private registry.
TEST(LocaleObject, GermanFromTheCLibrary) {
  // Opened only to learn whether the locale exists, and freed at once. A missing locale skips the
  // test, because it says nothing about the object.
  locale_t probe = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (!probe) GTEST_SKIP() << "de_DE.UTF-8 is not installed (locales-all)";
  freelocale(probe);
  // Has to exist before Refresh and Apply, because both go through the override store kept in the
  // registry.
  vyxtest::TTempRegistry reg;
  const char* old = std::getenv("LC_ALL");
  // Copied, since the pointer from getenv may no longer be valid after setenv.
  const std::string saved = old ? old : "";
  // LC_ALL takes precedence over LANG and the other LC_ variables, so this alone decides the
  // locale.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  TVyxSysLocaleObject l;
  l.Refresh();
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liDecimalSeparator), ",");
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liNegativeFormat), "-1,1");
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liPositiveCurrencyFormat), "1,1 \xA4");
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liShortDateOrder), "DMY");
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liClockMode), "24");
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liCountry), "Deutschland");
  EXPECT_EQ(l.Properties()->PropertyByID(26)->Text(), "Monday");  // the FirstDayOfWeek row
  // A write lands in the override store, and the next read returns it; the C library is untouched.
  l.SetString(TVyxSysLocaleObject::liListSeparator, "|");
  l.Apply();
  l.Refresh();
  EXPECT_EQ(l.GetString(TVyxSysLocaleObject::liListSeparator), "|");
  // An unset variable and an empty one are different, hence the two branches. The checks above use
  // EXPECT because a failing ASSERT would leave the test here without restoring the variable for
  // later tests.
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace

// Placed outside the unnamed namespace; the class is still found, since its members are visible in
// the enclosing scope of the same source file.
VYX_IMPLEMENT_CLASS(TLocaleHolder)
