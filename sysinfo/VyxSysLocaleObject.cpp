/*
 * Presents the settings of the thread locale as strings in one array, FValues, which the published
 * properties and the item table index alike. Refresh reads the platform, turns numeric format
 * codes into sample texts such as "-1,1" and fills the visible rows. SetString checks an edit,
 * records it and stores it without touching the platform; Apply later writes the recorded edits,
 * turning samples back into codes. The samples depend on the current separators and negative sign,
 * so Refresh and Apply rebuild them before use. The global title arrays must be filled before an
 * object registers its rows.
 */
#include "VyxSysLocaleObject.h"

#include "VyxSysLogStrings.h"

VYX_IMPLEMENT_CLASS(TVyxSysLocaleObject)

namespace {

// Ties a setting to the platform item it is read from and written to, and to the name under which
// its change is recorded and logged. A row is found by position alone, so the rows of kItems must
// stay in the order of the li enumeration; a swapped pair would send one setting's text to
// another's item.
struct TItem {
  LCTYPE Type;
  const TVyxResString* Key;
};

// By property index: the locale item and the change key.
const TItem kItems[TVyxSysLocaleObject::liCount] = {
    {LOCALE_ICALENDARTYPE, &strCalendarType},
    {LOCALE_ICURRDIGITS, &strCurrencyDigits},
    {LOCALE_ICURRENCY, &strPositiveCurrencyFormat},
    {LOCALE_IDIGITS, &strDigits},
    {LOCALE_IFIRSTDAYOFWEEK, &strFirstDayOfWeek},
    {LOCALE_IFIRSTWEEKOFYEAR, &strFirstWeekOfYear},
    {LOCALE_ILZERO, &strShowLeadingZero},
    {LOCALE_IMEASURE, &strMeasurement},
    {LOCALE_INEGCURR, &strNegativeCurrencyFormat},
    {LOCALE_INEGNUMBER, &strNegativeFormat},
    {LOCALE_ITIME, &strClockMode},
    {LOCALE_S1159, &strMorningSymbol},
    {LOCALE_S2359, &strAfternoonSymbol},
    {LOCALE_SCURRENCY, &strCurrencySymbol},
    {LOCALE_SDATE, &strDateSeparator},
    {LOCALE_SDECIMAL, &strDecimalSeparator},
    {LOCALE_SGROUPING, &strGrouping},
    {LOCALE_SLIST, &strListSeparator},
    {LOCALE_SLONGDATE, &strLongDateFormat},
    {LOCALE_SMONDECIMALSEP, &strCurrencyDecimalSeparator},
    {LOCALE_SMONGROUPING, &strCurrencyGrouping},
    {LOCALE_SMONTHOUSANDSEP, &strCurrencyGroupingSign},
    {LOCALE_SNEGATIVESIGN, &strNegativeSign},
    {LOCALE_SPOSITIVESIGN, &strPositiveSign},
    {LOCALE_SSHORTDATE, &strShortDateFormat},
    {LOCALE_STHOUSAND, &strThousandSeparator},
    {LOCALE_STIME, &strTimeSeparator},
    {LOCALE_STIMEFORMAT, &strTimeFormat},
    {LOCALE_IDATE, &strShortDateOrder},
    {LOCALE_ILDATE, &strLongDateOrder},
    {LOCALE_ICENTURY, &strYearDigits},
    {LOCALE_SINTLSYMBOL, &strInternationalCurrencySymbol},
    {LOCALE_SLANGUAGE, &strLanguage},
    {LOCALE_SENGLANGUAGE, &strLanguageEnglish},
    {LOCALE_SABBREVLANGNAME, &strLanguageSymbol},
    {LOCALE_ICOUNTRY, &strCountryCode},
    {LOCALE_SCOUNTRY, &strCountry},
    {LOCALE_SABBREVCTRYNAME, &strCountrySymbol},
};

// The property indexes of the members of each display set, in enumeration order.
const Integer kNumberItems[16] = {TVyxSysLocaleObject::liLanguage, TVyxSysLocaleObject::liLanguageEnglish, TVyxSysLocaleObject::liLanguageSymbol, TVyxSysLocaleObject::liCountryCode, TVyxSysLocaleObject::liCountry, TVyxSysLocaleObject::liCountrySymbol, TVyxSysLocaleObject::liDecimalSeparator, TVyxSysLocaleObject::liDigits, TVyxSysLocaleObject::liThousandSeparator, TVyxSysLocaleObject::liGrouping, TVyxSysLocaleObject::liNegativeSign, TVyxSysLocaleObject::liNegativeFormat, TVyxSysLocaleObject::liPositiveSign, TVyxSysLocaleObject::liShowLeadingZero, TVyxSysLocaleObject::liListSeparator, TVyxSysLocaleObject::liMeasurement};
// Position 1 here, lpidInternationalCurrencySymbol and row 1 of the currency titles all mean the
// same setting. The three orders must change together, or Refresh would put a value beside the
// wrong title.
const Integer kCurrencyItems[8] = {TVyxSysLocaleObject::liCurrencySymbol, TVyxSysLocaleObject::liInternationalCurrencySymbol, TVyxSysLocaleObject::liPositiveCurrencyFormat, TVyxSysLocaleObject::liNegativeCurrencyFormat, TVyxSysLocaleObject::liCurrencyDecimalSeparator, TVyxSysLocaleObject::liCurrencyDigits, TVyxSysLocaleObject::liCurrencyGroupingSign, TVyxSysLocaleObject::liCurrencyGrouping};
// The 14 entries follow TVyxSysLocaleDateTimeInfo, not the li enumeration, whose order is
// different: liYearDigits is second here but comes near the end there.
const Integer kDateTimeItems[14] = {TVyxSysLocaleObject::liCalendarType, TVyxSysLocaleObject::liYearDigits, TVyxSysLocaleObject::liFirstDayOfWeek, TVyxSysLocaleObject::liFirstWeekOfYear, TVyxSysLocaleObject::liDateSeparator, TVyxSysLocaleObject::liLongDateFormat, TVyxSysLocaleObject::liLongDateOrder, TVyxSysLocaleObject::liShortDateFormat, TVyxSysLocaleObject::liShortDateOrder, TVyxSysLocaleObject::liClockMode, TVyxSysLocaleObject::liTimeSeparator, TVyxSysLocaleObject::liTimeFormat, TVyxSysLocaleObject::liMorningSymbol, TVyxSysLocaleObject::liAfternoonSymbol};

// Languages, countries and the international currency symbol: the platform keeps them read-only.
bool ReadOnly(Integer Index) { return Index >= TVyxSysLocaleObject::liInternationalCurrencySymbol; }

// ";"-separated entries into Table[0..High].
template <size_t N>
void SplitList(String List, String (&Table)[N]) {
  // List is a private copy, so the loop can cut each entry off its front. The bound on i keeps
  // surplus entries from being written past the table.
  const size_t High = N - 1;
  size_t i = 0;
  for (size_t at = List.find(';'); at != String::npos && i <= High; at = List.find(';'), ++i) {
    Table[i] = List.substr(0, at);
    List.erase(0, at + 1);
  }
  // The text after the last ";" is stored only when it falls in the last slot, so a list must have
  // exactly N entries. For "12;24" and two slots, the loop stores "12" in slot 0 and leaves "24"
  // for slot 1.
  if (!List.empty() && i == High) Table[i] = List;
}

// A strict decimal index into a table of Count entries; -1 for anything else.
Integer TableIndex(const String& Text, Integer Count) {
  // Three digits at most keep v at 999 or below, so the sum cannot overflow. Leading zeros are
  // accepted: "03" gives 3.
  if (Text.empty() || Text.size() > 3) return -1;
  Integer v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  // The range is 0 to Count - 1: with 16 entries "15" is valid and "16" gives -1.
  return v < Count ? v : -1;
}

// The item as the platform gives it; "" when it cannot be read.
String ReadItem(LCTYPE Type) {
  const LCID lcid = GetThreadLocale();
  // With a size of 0 the call stores nothing and returns the size needed, the terminating zero
  // included.
  const int need = GetLocaleInfo(lcid, Type, nullptr, 0);
  if (need <= 0) return String();
  String buf(size_t(need), '\0');
  if (GetLocaleInfo(lcid, Type, buf.data(), need) <= 0) return String();
  // Going through c_str drops the terminating zero that buf holds as an ordinary character;
  // returned as it is, buf would never equal the same text typed by a user.
  return String(buf.c_str());
}

// One bit for each member of the display sets: 16, 8 and 14 bits. They are both the constructor's
// starting sets and the published defaults, so a member added to an enumeration needs its bit here
// too.
constexpr uint32_t kAllNumber = 0xFFFF, kAllCurrency = 0xFF, kAllDateTime = 0x3FFF;

}  // namespace

// The test for an empty Find matters because find reports an empty string at position 0, and the
// replacement would then be inserted at the front. An empty Replacement is allowed and deletes the
// match.
void repIt(const String& Find, const String& Replacement, String& Text) {
  const size_t at = Text.find(Find);
  if (at != String::npos && !Find.empty()) Text.replace(at, Find.size(), Replacement);
}

// Copies the titles and descriptions from the resource strings into the global arrays. It has to
// run before the first TVyxSysLocaleObject is made, since the constructor registers its rows from
// these arrays. The rows of the three local tables stand in the order of the display enumerations,
// because RegisterProperties uses the enumeration value as the array index.
void VyxSysLocaleObjectInitialize() {
  const TVyxResString* const number[16][2] = {
      {&sVyxSysLocalePropTitleLanguage, &sVyxSysLocalePropDescLanguage},
      {&sVyxSysLocalePropTitleLanguageEnglish, &sVyxSysLocalePropDescLanguageEnglish},
      {&sVyxSysLocalePropTitleLanguageSymbol, &sVyxSysLocalePropDescLanguageSymbol},
      {&sVyxSysLocalePropTitleCountryCode, &sVyxSysLocalePropDescCountryCode},
      {&sVyxSysLocalePropTitleCountry, &sVyxSysLocalePropDescCountry},
      {&sVyxSysLocalePropTitleCountrySymbol, &sVyxSysLocalePropDescCountrySymbol},
      {&sVyxSysLocalePropTitleDecimalSeparator, &sVyxSysLocalePropDescDecimalSeparator},
      {&sVyxSysLocalePropTitleDigits, &sVyxSysLocalePropDescDigits},
      {&sVyxSysLocalePropTitleThousandSeparator, &sVyxSysLocalePropDescThousandSeparator},
      {&sVyxSysLocalePropTitleGrouping, &sVyxSysLocalePropDescGrouping},
      {&sVyxSysLocalePropTitleNegativeSign, &sVyxSysLocalePropDescNegativeSign},
      {&sVyxSysLocalePropTitleNegativeFormat, &sVyxSysLocalePropDescNegativeFormat},
      {&sVyxSysLocalePropTitlePositiveSign, &sVyxSysLocalePropDescPositiveSign},
      {&sVyxSysLocalePropTitleShowLeadingZero, &sVyxSysLocalePropDescShowLeadingZero},
      {&sVyxSysLocalePropTitleListSeparator, &sVyxSysLocalePropDescListSeparator},
      {&sVyxSysLocalePropTitleMeasurement, &sVyxSysLocalePropDescMeasurement},
  };
  const TVyxResString* const currency[8][2] = {
      {&sVyxSysLocalePropTitleCurrencySymbol, &sVyxSysLocalePropDescCurrencySymbol},
      {&sVyxSysLocalePropTitleInternationalCurrencySymbol, &sVyxSysLocalePropDescInternationalCurrencySymbol},
      {&sVyxSysLocalePropTitlePositiveCurrencyFormat, &sVyxSysLocalePropDescPositiveCurrencyFormat},
      {&sVyxSysLocalePropTitleNegativeCurrencyFormat, &sVyxSysLocalePropDescNegativeCurrencyFormat},
      {&sVyxSysLocalePropTitleCurrencyDecimalSeparator, &sVyxSysLocalePropDescCurrencyDecimalSeparator},
      {&sVyxSysLocalePropTitleCurrencyDigits, &sVyxSysLocalePropDescCurrencyDigits},
      {&sVyxSysLocalePropTitleCurrencyGroupingSign, &sVyxSysLocalePropDescCurrencyGroupingSign},
      {&sVyxSysLocalePropTitleCurrencyGrouping, &sVyxSysLocalePropDescCurrencyGrouping},
  };
  const TVyxResString* const datetime[14][2] = {
      {&sVyxSysLocalePropTitleCalendarType, &sVyxSysLocalePropDescCalendarType},
      {&sVyxSysLocalePropTitleYearDigits, &sVyxSysLocalePropDescYearDigits},
      {&sVyxSysLocalePropTitleFirstDayOfWeek, &sVyxSysLocalePropDescFirstDayOfWeek},
      {&sVyxSysLocalePropTitleFirstWeekOfYear, &sVyxSysLocalePropDescFirstWeekOfYear},
      {&sVyxSysLocalePropTitleDateSeparator, &sVyxSysLocalePropDescDateSeparator},
      {&sVyxSysLocalePropTitleLongDateFormat, &sVyxSysLocalePropDescLongDateFormat},
      {&sVyxSysLocalePropTitleLongDateOrder, &sVyxSysLocalePropDescLongDateOrder},
      {&sVyxSysLocalePropTitleShortDateFormat, &sVyxSysLocalePropDescShortDateFormat},
      {&sVyxSysLocalePropTitleShortDateOrder, &sVyxSysLocalePropDescShortDateOrder},
      {&sVyxSysLocalePropTitleClockMode, &sVyxSysLocalePropDescClockMode},
      {&sVyxSysLocalePropTitleTimeSeparator, &sVyxSysLocalePropDescTimeSeparator},
      {&sVyxSysLocalePropTitleTimeFormat, &sVyxSysLocalePropDescTimeFormat},
      {&sVyxSysLocalePropTitleMorningSymbol, &sVyxSysLocalePropDescMorningSymbol},
      {&sVyxSysLocalePropTitleAfternoonSymbol, &sVyxSysLocalePropDescAfternoonSymbol},
  };
  for (Integer i = 0; i < 16; ++i) VyxSysLocaleNumberProps[i] = TVyxSysProperty{*number[i][0], *number[i][1]};
  for (Integer i = 0; i < 8; ++i) VyxSysLocaleCurrencyProps[i] = TVyxSysProperty{*currency[i][0], *currency[i][1]};
  for (Integer i = 0; i < 14; ++i) VyxSysLocaleDateTimeProps[i] = TVyxSysProperty{*datetime[i][0], *datetime[i][1]};
  // LongDayNames starts with Sunday, and the shift by one puts Monday first: i = 0 takes entry 1,
  // and i = 6 wraps round to entry 0, Sunday. Refresh relies on this, as it indexes the array with
  // the platform's first-day number, where 0 is Monday.
  for (Integer i = 0; i < 7; ++i) VyxSysLocaleDayNames[i] = FormatSettings.LongDayNames[(i + 1) % 7];
}

// Empties the global arrays but keeps their fixed size, so the initialize function can fill them
// again. A Refresh in between would show the first day of the week as empty text.
void VyxSysLocaleObjectFinalize() {
  for (auto& p : VyxSysLocaleNumberProps) p = TVyxSysProperty();
  for (auto& p : VyxSysLocaleCurrencyProps) p = TVyxSysProperty();
  for (auto& p : VyxSysLocaleDateTimeProps) p = TVyxSysProperty();
  for (auto& s : VyxSysLocaleDayNames) s.clear();
}

// The 38 settings share GetString and SetString and are told apart only by Index, so a wrong index
// would silently expose another setting. The read-only ones name SetString as well; it drops the
// write. The display sets have accessors of their own, because changing one rebuilds the rows.
VYX_BEGIN_PUBLISHED(TVyxSysLocaleObject)
  VYX_PROP(CalendarType, GetString, SetString).Index(TVyxSysLocaleObject::liCalendarType).Stored(false),
  VYX_PROP(CurrencyDigits, GetString, SetString).Index(TVyxSysLocaleObject::liCurrencyDigits).Stored(false),
  VYX_PROP(PositiveCurrencyFormat, GetString, SetString).Index(TVyxSysLocaleObject::liPositiveCurrencyFormat).Stored(false),
  VYX_PROP(Digits, GetString, SetString).Index(TVyxSysLocaleObject::liDigits).Stored(false),
  VYX_PROP(FirstDayOfWeek, GetString, SetString).Index(TVyxSysLocaleObject::liFirstDayOfWeek).Stored(false),
  VYX_PROP(FirstWeekOfYear, GetString, SetString).Index(TVyxSysLocaleObject::liFirstWeekOfYear).Stored(false),
  VYX_PROP(ShowLeadingZero, GetString, SetString).Index(TVyxSysLocaleObject::liShowLeadingZero).Stored(false),
  VYX_PROP(Measurement, GetString, SetString).Index(TVyxSysLocaleObject::liMeasurement).Stored(false),
  VYX_PROP(NegativeCurrencyFormat, GetString, SetString).Index(TVyxSysLocaleObject::liNegativeCurrencyFormat).Stored(false),
  VYX_PROP(NegativeFormat, GetString, SetString).Index(TVyxSysLocaleObject::liNegativeFormat).Stored(false),
  VYX_PROP(ClockMode, GetString, SetString).Index(TVyxSysLocaleObject::liClockMode).Stored(false),
  VYX_PROP(MorningSymbol, GetString, SetString).Index(TVyxSysLocaleObject::liMorningSymbol).Stored(false),
  VYX_PROP(AfternoonSymbol, GetString, SetString).Index(TVyxSysLocaleObject::liAfternoonSymbol).Stored(false),
  VYX_PROP(CurrencySymbol, GetString, SetString).Index(TVyxSysLocaleObject::liCurrencySymbol).Stored(false),
  VYX_PROP(DateSeparator, GetString, SetString).Index(TVyxSysLocaleObject::liDateSeparator).Stored(false),
  VYX_PROP(DecimalSeparator, GetString, SetString).Index(TVyxSysLocaleObject::liDecimalSeparator).Stored(false),
  VYX_PROP(Grouping, GetString, SetString).Index(TVyxSysLocaleObject::liGrouping).Stored(false),
  VYX_PROP(ListSeparator, GetString, SetString).Index(TVyxSysLocaleObject::liListSeparator).Stored(false),
  VYX_PROP(LongDateFormat, GetString, SetString).Index(TVyxSysLocaleObject::liLongDateFormat).Stored(false),
  VYX_PROP(CurrencyDecimalSeparator, GetString, SetString).Index(TVyxSysLocaleObject::liCurrencyDecimalSeparator).Stored(false),
  VYX_PROP(CurrencyGrouping, GetString, SetString).Index(TVyxSysLocaleObject::liCurrencyGrouping).Stored(false),
  VYX_PROP(CurrencyGroupingSign, GetString, SetString).Index(TVyxSysLocaleObject::liCurrencyGroupingSign).Stored(false),
  VYX_PROP(NegativeSign, GetString, SetString).Index(TVyxSysLocaleObject::liNegativeSign).Stored(false),
  VYX_PROP(PositiveSign, GetString, SetString).Index(TVyxSysLocaleObject::liPositiveSign).Stored(false),
  VYX_PROP(ShortDateFormat, GetString, SetString).Index(TVyxSysLocaleObject::liShortDateFormat).Stored(false),
  VYX_PROP(ThousandSeparator, GetString, SetString).Index(TVyxSysLocaleObject::liThousandSeparator).Stored(false),
  VYX_PROP(TimeSeparator, GetString, SetString).Index(TVyxSysLocaleObject::liTimeSeparator).Stored(false),
  VYX_PROP(TimeFormat, GetString, SetString).Index(TVyxSysLocaleObject::liTimeFormat).Stored(false),
  VYX_PROP(ShortDateOrder, GetString, SetString).Index(TVyxSysLocaleObject::liShortDateOrder).Stored(false),
  VYX_PROP(LongDateOrder, GetString, SetString).Index(TVyxSysLocaleObject::liLongDateOrder).Stored(false),
  VYX_PROP(YearDigits, GetString, SetString).Index(TVyxSysLocaleObject::liYearDigits).Stored(false),
  VYX_PROP(InternationalCurrencySymbol, GetString, SetString).Index(TVyxSysLocaleObject::liInternationalCurrencySymbol).Stored(false),
  VYX_PROP(Language, GetString, SetString).Index(TVyxSysLocaleObject::liLanguage).Stored(false),
  VYX_PROP(LanguageEnglish, GetString, SetString).Index(TVyxSysLocaleObject::liLanguageEnglish).Stored(false),
  VYX_PROP(LanguageSymbol, GetString, SetString).Index(TVyxSysLocaleObject::liLanguageSymbol).Stored(false),
  VYX_PROP(CountryCode, GetString, SetString).Index(TVyxSysLocaleObject::liCountryCode).Stored(false),
  VYX_PROP(Country, GetString, SetString).Index(TVyxSysLocaleObject::liCountry).Stored(false),
  VYX_PROP(CountrySymbol, GetString, SetString).Index(TVyxSysLocaleObject::liCountrySymbol).Stored(false),
  VYX_PROP(DisplayCurrencyInfo, GetDisplayInfoC, SetDisplayInfoC).Default(kAllCurrency),
  VYX_PROP(DisplayNumberInfo, GetDisplayInfoN, SetDisplayInfoN).Default(kAllNumber),
  VYX_PROP(DisplayDateTimeInfo, GetDisplayInfoD, SetDisplayInfoD).Default(kAllDateTime),
VYX_END_PUBLISHED

TVyxSysLocaleObject::TVyxSysLocaleObject()
    : FDisplayNumberInfo(TVyxSysLocaleNumberInfos::FromBits(kAllNumber)),
      FDisplayCurrencyInfo(TVyxSysLocaleCurrencyInfos::FromBits(kAllCurrency)),
      FDisplayDateTimeInfo(TVyxSysLocaleDateTimeInfos::FromBits(kAllDateTime)) {
  // Nothing is read from the platform here: the values stay empty until Refresh. The display sets
  // are already full at this point, so the registration adds all 16 + 8 + 14 = 38 rows.
  InitArrays();
  RegisterProperties();
}

void TVyxSysLocaleObject::RegisterProperties() {
  TVyxSysPropertiesDesc* p = Properties();
  p->Clear();
  // Ids number only the visible rows, without gaps: with lpidLanguage hidden, lpidLanguageEnglish
  // gets id 0. Refresh finds the rows by counting the same way, so the order of the three loops
  // and their Contains tests must match those there.
  Integer id = 0;
  for (Integer i = 0; i < 16; ++i)
    if (FDisplayNumberInfo.Contains(TVyxSysLocaleNumberInfo(i)))
      p->Add(id++, VyxSysLocaleNumberProps[i].Title, VyxSysLocaleNumberProps[i].Description);
  for (Integer i = 0; i < 8; ++i)
    if (FDisplayCurrencyInfo.Contains(TVyxSysLocaleCurrencyInfo(i)))
      p->Add(id++, VyxSysLocaleCurrencyProps[i].Title, VyxSysLocaleCurrencyProps[i].Description);
  for (Integer i = 0; i < 14; ++i)
    if (FDisplayDateTimeInfo.Contains(TVyxSysLocaleDateTimeInfo(i)))
      p->Add(id++, VyxSysLocaleDateTimeProps[i].Title, VyxSysLocaleDateTimeProps[i].Description);
}

void TVyxSysLocaleObject::DoFilterProperty(const String& Name, Boolean& Cancel) {
  // Cancel is assigned for every name, so a true passed in by the caller becomes false for any
  // name but these three.
  Cancel = Name == "DisplayCurrencyInfo" || Name == "DisplayNumberInfo" || Name == "DisplayDateTimeInfo";
}

void TVyxSysLocaleObject::SetDisplayInfoN(TVyxSysLocaleNumberInfos Value) {
  // An unchanged set returns early, because registering clears the rows and the new ones carry
  // only title and description until Refresh fills in their texts.
  if (Value == FDisplayNumberInfo) return;
  FDisplayNumberInfo = Value;
  RegisterProperties();
}

void TVyxSysLocaleObject::SetDisplayInfoC(TVyxSysLocaleCurrencyInfos Value) {
  if (Value == FDisplayCurrencyInfo) return;
  FDisplayCurrencyInfo = Value;
  RegisterProperties();
}

void TVyxSysLocaleObject::SetDisplayInfoD(TVyxSysLocaleDateTimeInfos Value) {
  if (Value == FDisplayDateTimeInfo) return;
  FDisplayDateTimeInfo = Value;
  RegisterProperties();
}

// The 0xA4 byte is the generic currency sign of the system code page, kept as the samples' symbol.
void TVyxSysLocaleObject::TPatterns::Init() {
  // The position of an entry is the code the platform uses for that format, so entries must not be
  // reordered. The literals are broken after \xA4 where a digit follows, since a hex escape takes
  // in every hex digit behind it and would otherwise swallow the "1".
  SplitList("\xA4" "1,1;1,1\xA4;\xA4 1,1;1,1 \xA4", PositiveCurrency);
  // Sixteen entries, codes 0 to 15; code 5, for example, is the sample with a leading minus and
  // the symbol directly after the number.
  SplitList("(\xA4" "1,1);-\xA4" "1,1;\xA4-1,1;\xA4" "1,1-;(1,1\xA4);-1,1\xA4;1,1-\xA4;1,1\xA4-;-1,1 \xA4;-\xA4 1,1;"
            "1,1 \xA4-;\xA4 1,1-;\xA4 -1,1;1,1- \xA4;( \xA4" "1,1);(1,1 \xA4)",
            NegativeCurrency);
  SplitList("(1,1);-1,1;- 1,1;1,1-;1,1 -", NegativeNumber);
  // Code 0 shows no zero before the separator, code 1 shows it.
  SplitList(",7;0,7", LeadingZero);
  SplitList("12;24", ClockModes);
}

void TVyxSysLocaleObject::TPatterns::Build(const String& CurrencyDecimal, const String& Decimal,
                                           const String& Negative) {
  // Starting again from the samples is what makes a second Build work: once "," has become ".", a
  // search for "," would find nothing and the old separator would stay.
  Init();
  for (String& s : PositiveCurrency) repIt(",", CurrencyDecimal, s);
  // With "." and "~", the sample "-1,1" becomes "~1.1". Entries in parentheses hold no "-" and
  // change only their separator. An empty separator, as left by an item that could not be read,
  // turns "1,1" into "11".
  for (String& s : NegativeCurrency) {
    repIt(",", CurrencyDecimal, s);
    repIt("-", Negative, s);
  }
  for (String& s : NegativeNumber) {
    repIt(",", Decimal, s);
    repIt("-", Negative, s);
  }
  // The leading-zero samples show an ordinary number, so they take the number separator and not
  // the currency one. The clock modes contain neither mark and stay as Init left them.
  for (String& s : LeadingZero) repIt(",", Decimal, s);
}

// Also serves as the test for whether an index is a pattern item. The counts must equal the array
// sizes, as callers loop up to them. The pointer leads into this object's own arrays, so it is
// valid only as long as the object, and a later Build changes the texts behind it.
const String* TVyxSysLocaleObject::TPatterns::Table(Integer Index, Integer& Count) const {
  switch (Index) {
    case liPositiveCurrencyFormat: Count = 4; return PositiveCurrency;
    case liNegativeCurrencyFormat: Count = 16; return NegativeCurrency;
    case liNegativeFormat: Count = 5; return NegativeNumber;
    case liShowLeadingZero: Count = 2; return LeadingZero;
    case liClockMode: Count = 2; return ClockModes;
    default: Count = 0; return nullptr;
  }
}

void TVyxSysLocaleObject::InitArrays() { Patterns.Init(); }

void TVyxSysLocaleObject::SetString(Integer Index, const String& Value) {
  // The range test must come first, as the last test reads FValues[Index]. An equal value returns
  // here so that no change is recorded for Apply to write.
  if (Index < 0 || Index >= liCount || ReadOnly(Index) || Value == FValues[Index]) return;
  Integer count = 0;
  // Only the kind of item is asked here; the texts of this table may be out of date.
  if (Patterns.Table(Index, count)) {
    // Matched against the tables of the separators as they now stand, changed ones included; the
    // object's own tables keep what the last Refresh or Apply built.
    TVyxSysLocaleObject::TPatterns p;
    // An example: once DecimalSeparator has been set to ".", NegativeFormat accepts "1.1-" and
    // refuses "1,1-", although Apply has not run yet.
    p.Build(FValues[liCurrencyDecimalSeparator], FValues[liDecimalSeparator], FValues[liNegativeSign]);
    const String* current = p.Table(Index, count);
    bool found = false;
    for (Integer i = 0; i < count; ++i) found = found || current[i] == Value;
    if (!found) return;
  } else if (Index == liShortDateOrder || Index == liLongDateOrder) {
    // The comparison is exact, so "dmy" is refused.
    if (Value != VyxSysLocaleDateOrders[0] && Value != VyxSysLocaleDateOrders[1] && Value != VyxSysLocaleDateOrders[2])
      return;
  }
  // Must come before the assignment, because it hands over the old value still held in FValues.
  RememberChange(*kItems[Index].Key, FValues[Index], Value);
  FValues[Index] = Value;
}

// Reloads FValues from the platform, replacing edits that were not applied, and then copies the
// values into the visible rows. All settings are read, hidden ones included, so GetString answers
// for them too.
void TVyxSysLocaleObject::Refresh() {
  const String title = GetElementTitle();
  DoProgress(title, 100, 0);
  Properties()->InvalidateProperties();
  InitArrays();
  // These three are read ahead of the rest because the pattern tables are built from them; the
  // main loop skips them for that reason.
  for (Integer i : {liNegativeSign, liDecimalSeparator, liCurrencyDecimalSeparator}) FValues[i] = ReadItem(kItems[i].Type);
  Patterns.Build(FValues[liCurrencyDecimalSeparator], FValues[liDecimalSeparator], FValues[liNegativeSign]);
  for (Integer step : {20, 40, 60}) DoProgress(title, 100, step);
  for (Integer i = 0; i < liCount; ++i) {
    if (i == liNegativeSign || i == liDecimalSeparator || i == liCurrencyDecimalSeparator) continue;
    const String raw = ReadItem(kItems[i].Type);
    Integer count = 0;
    if (const String* table = Patterns.Table(i, count)) {
      // An unreadable item or an index outside the table shows as the platform gave it.
      const Integer at = TableIndex(raw, count);
      // With "." as the decimal separator, a leading-zero code of "1" is stored as "0.7".
      FValues[i] = at >= 0 ? table[at] : raw;
    } else if (i == liShortDateOrder || i == liLongDateOrder) {
      // Only the first character counts, and the test for "0" to "2" keeps the index inside the
      // three orders: "1" becomes "DMY". An empty or different text is kept as it came.
      const char c = raw.empty() ? '\0' : raw[0];
      FValues[i] = c >= '0' && c <= '2' ? String(VyxSysLocaleDateOrders[c - '0']) : raw;
    } else {
      FValues[i] = raw;
    }
  }
  // Counts through the visible rows in the order in which RegisterProperties numbered them.
  Integer id = 0;
  auto fill = [&](Integer Index) {
    // The id advances even when no row is found, so one missing row does not shift the values of
    // those after it.
    TVyxSysPropertyDesc* row = Properties()->PropertyByID(id++);
    if (!row) return;
    String text = FValues[Index];
    if (Index == liFirstDayOfWeek) {
      // The day name goes into the row only. FValues keeps the number, so with "6" the row reads
      // Sunday while GetString returns "6", the form that Apply writes back.
      const Integer day = TableIndex(text, 7);
      if (day >= 0) text = VyxSysLocaleDayNames[day];
    }
    row->SetText(text);
  };
  for (Integer i = 0; i < 16; ++i)
    if (FDisplayNumberInfo.Contains(TVyxSysLocaleNumberInfo(i))) fill(kNumberItems[i]);
  for (Integer i = 0; i < 8; ++i)
    if (FDisplayCurrencyInfo.Contains(TVyxSysLocaleCurrencyInfo(i))) fill(kCurrencyItems[i]);
  for (Integer i = 0; i < 14; ++i)
    if (FDisplayDateTimeInfo.Contains(TVyxSysLocaleDateTimeInfo(i))) fill(kDateTimeItems[i]);
  DoProgress(title, 100, 100);
  DoProgress("", 100, 0);
}

// Writes the recorded changes in groups, by how the stored text must be converted: as it stands,
// by date order, by clock mode or by pattern. The tables are rebuilt first, since a pattern
// accepted by SetString is spelled with the current separators, which the tables of the last
// Refresh may not have.
void TVyxSysLocaleObject::Apply() {
  // The tables of the object's own separators and sign, changed ones included.
  Patterns.Build(FValues[liCurrencyDecimalSeparator], FValues[liDecimalSeparator], FValues[liNegativeSign]);
  const LCID lcid = GetThreadLocale();
  // The text is a parameter because the converted items send a code, not what FValues holds. The
  // log entry depends on the platform's answer, so a refused write leaves no entry.
  auto write = [&](Integer Index, const String& Text) {
    const String key = *kItems[Index].Key;
    if (SetLocaleInfo(lcid, kItems[Index].Type, Text.c_str())) WriteToLog(key);
  };
  // For items whose stored text is already in the platform's own form.
  auto raw = [&](Integer Index) {
    if (PropChanged(*kItems[Index].Key)) write(Index, FValues[Index]);
  };
  for (Integer i : {liNegativeSign, liDecimalSeparator, liCurrencyDecimalSeparator, liCalendarType, liCurrencyDigits,
                    liDigits, liFirstDayOfWeek, liFirstWeekOfYear, liMeasurement, liMorningSymbol, liAfternoonSymbol,
                    liCurrencySymbol, liDateSeparator, liGrouping, liListSeparator, liLongDateFormat,
                    liCurrencyGrouping, liCurrencyGroupingSign, liPositiveSign, liShortDateFormat, liThousandSeparator,
                    liTimeSeparator, liTimeFormat})
    raw(i);
  for (Integer i : {liShortDateOrder, liLongDateOrder}) {
    if (!PropChanged(*kItems[i].Key)) continue;
    // The position in the list is the code: "YMD" is written as "2".
    for (Integer k = 0; k < 3; ++k)
      if (FValues[i] == VyxSysLocaleDateOrders[k]) write(i, IntToStr(k));
  }
  // Of these only liYearDigits can be changed through SetString, which refuses the seven from
  // liInternationalCurrencySymbol on and so records nothing for them.
  for (Integer i : {liYearDigits, liInternationalCurrencySymbol, liLanguage, liLanguageEnglish, liLanguageSymbol,
                    liCountryCode, liCountry, liCountrySymbol})
    raw(i);
  // The codes are the positions in ClockModes, "0" for "12" and "1" for "24". Any other text, such
  // as a raw value kept by Refresh, is not written.
  if (PropChanged(strClockMode)) {
    if (FValues[liClockMode] == "12") write(liClockMode, "0");
    else if (FValues[liClockMode] == "24") write(liClockMode, "1");
  }
  // Turns a sample back into its code: with "." and "-", the negative format "1.1-" is entry 3 and
  // goes out as "3". All four indexes have a table, so the pointer is not null here. A text that
  // matches no entry writes nothing.
  for (Integer i : {liNegativeFormat, liNegativeCurrencyFormat, liPositiveCurrencyFormat, liShowLeadingZero}) {
    if (!PropChanged(*kItems[i].Key)) continue;
    Integer count = 0;
    const String* table = Patterns.Table(i, count);
    for (Integer k = 0; k < count; ++k)
      if (table[k] == FValues[i]) {
        write(i, IntToStr(k));
        // Entries can coincide, and then the lowest code wins: with an empty negative sign,
        // entries 1 and 3 of the negative formats both read "1,1", and only "1" is written.
        break;
      }
  }
}
