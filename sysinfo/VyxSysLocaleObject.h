// VyxSysLocaleObject: the 38 regional settings of the thread locale as string properties, read from
// and written back to the platform's locale items.
#pragma once

#include "VyxSysObject.h"
#include "WinNls.h"

enum TVyxSysLocaleNumberInfo {
  lpidLanguage, lpidLanguageEnglish, lpidLanguageSymbol, lpidCountryCode, lpidCountry, lpidCountrySymbol,
  lpidDecimalSeparator, lpidDigits, lpidThousandSeparator, lpidGrouping, lpidNegativeSign, lpidNegativeFormat,
  lpidPositiveSign, lpidShowLeadingZero, lpidListSeparator, lpidMeasurement
};
VYX_ENUM_INFO(TVyxSysLocaleNumberInfo, lpidLanguage, lpidLanguageEnglish, lpidLanguageSymbol, lpidCountryCode,
              lpidCountry, lpidCountrySymbol, lpidDecimalSeparator, lpidDigits, lpidThousandSeparator, lpidGrouping,
              lpidNegativeSign, lpidNegativeFormat, lpidPositiveSign, lpidShowLeadingZero, lpidListSeparator,
              lpidMeasurement)
enum TVyxSysLocaleCurrencyInfo {
  lpidCurrencySymbol, lpidInternationalCurrencySymbol, lpidPositiveCurrencyFormat, lpidNegativeCurrencyFormat,
  lpidCurrencyDecimalSeparator, lpidCurrencyDigits, lpidCurrencyGroupingSign, lpidCurrencyGrouping
};
VYX_ENUM_INFO(TVyxSysLocaleCurrencyInfo, lpidCurrencySymbol, lpidInternationalCurrencySymbol,
              lpidPositiveCurrencyFormat, lpidNegativeCurrencyFormat, lpidCurrencyDecimalSeparator,
              lpidCurrencyDigits, lpidCurrencyGroupingSign, lpidCurrencyGrouping)
enum TVyxSysLocaleDateTimeInfo {
  lpidCalendarType, lpidYearDigits, lpidFirstDayOfWeek, lpidFirstWeekOfYear, lpidDateSeparator, lpidLongDateFormat,
  lpidLongDateOrder, lpidShortDateFormat, lpidShortDateOrder, lpidClockMode, lpidTimeSeparator, lpidTimeFormat,
  lpidMorningSymbol, lpidAfternoonSymbol
};
VYX_ENUM_INFO(TVyxSysLocaleDateTimeInfo, lpidCalendarType, lpidYearDigits, lpidFirstDayOfWeek, lpidFirstWeekOfYear,
              lpidDateSeparator, lpidLongDateFormat, lpidLongDateOrder, lpidShortDateFormat, lpidShortDateOrder,
              lpidClockMode, lpidTimeSeparator, lpidTimeFormat, lpidMorningSymbol, lpidAfternoonSymbol)
using TVyxSysLocaleNumberInfos = TSet<TVyxSysLocaleNumberInfo>;
VYX_SET_INFO(TVyxSysLocaleNumberInfos, TVyxSysLocaleNumberInfo)
using TVyxSysLocaleCurrencyInfos = TSet<TVyxSysLocaleCurrencyInfo>;
VYX_SET_INFO(TVyxSysLocaleCurrencyInfos, TVyxSysLocaleCurrencyInfo)
using TVyxSysLocaleDateTimeInfos = TSet<TVyxSysLocaleDateTimeInfo>;
VYX_SET_INFO(TVyxSysLocaleDateTimeInfos, TVyxSysLocaleDateTimeInfo)

extern TVyxSysProperty VyxSysLocaleNumberProps[16];
extern TVyxSysProperty VyxSysLocaleCurrencyProps[8];
extern TVyxSysProperty VyxSysLocaleDateTimeProps[14];
// Monday first.
extern String VyxSysLocaleDayNames[7];
inline const char* const VyxSysLocaleDateOrders[3] = {"MDY", "DMY", "YMD"};
void VyxSysLocaleObjectInitialize();
void VyxSysLocaleObjectFinalize();

// Replaces the first Find in Text by Replacement; Text stays as it is when Find does not occur.
void repIt(const String& Find, const String& Replacement, String& Text);

class TVyxSysLocaleObject : public TVyxSysObject {
  VYX_CLASS(TVyxSysLocaleObject, TVyxSysObject)
  VYX_PUBLISHED(TVyxSysLocaleObject)
  TVyxSysLocaleObject();

  // The property indexes.
  enum {
    liCalendarType, liCurrencyDigits, liPositiveCurrencyFormat, liDigits, liFirstDayOfWeek, liFirstWeekOfYear,
    liShowLeadingZero, liMeasurement, liNegativeCurrencyFormat, liNegativeFormat, liClockMode, liMorningSymbol,
    liAfternoonSymbol, liCurrencySymbol, liDateSeparator, liDecimalSeparator, liGrouping, liListSeparator,
    liLongDateFormat, liCurrencyDecimalSeparator, liCurrencyGrouping, liCurrencyGroupingSign, liNegativeSign,
    liPositiveSign, liShortDateFormat, liThousandSeparator, liTimeSeparator, liTimeFormat, liShortDateOrder,
    liLongDateOrder, liYearDigits, liInternationalCurrencySymbol, liLanguage, liLanguageEnglish, liLanguageSymbol,
    liCountryCode, liCountry, liCountrySymbol, liCount
  };

  void RegisterProperties() override;
  void DoFilterProperty(const String& Name, Boolean& Cancel) override;
  void Refresh() override;
  // Each recorded change is written first and logged only when the platform took it; a refused
  // write stays pending.
  void Apply() override;
  String GetElementTitle() override { return sVyxSysLocaleObjectsTitle; }
  String GetElementDescription() override { return sVyxSysLocaleObjectsDesc; }
  TVyxSysInfoType GetElementType() override { return itLocale; }

  String GetString(Integer Index) const { return Index >= 0 && Index < liCount ? FValues[Index] : String(); }
  // Records and stores a different value; refuses (records nothing) a read-only item, a pattern
  // item that matches no entry of its table, a clock mode other than "12" or "24" and a date order
  // other than "MDY", "DMY" or "YMD".
  void SetString(Integer Index, const String& Value);

  TVyxSysLocaleNumberInfos GetDisplayInfoN() const { return FDisplayNumberInfo; }
  TVyxSysLocaleCurrencyInfos GetDisplayInfoC() const { return FDisplayCurrencyInfo; }
  TVyxSysLocaleDateTimeInfos GetDisplayInfoD() const { return FDisplayDateTimeInfo; }
  void SetDisplayInfoN(TVyxSysLocaleNumberInfos Value);
  void SetDisplayInfoC(TVyxSysLocaleCurrencyInfos Value);
  void SetDisplayInfoD(TVyxSysLocaleDateTimeInfos Value);

  // The five pattern tables: positive and negative currency, negative number, leading zero, clock.
  struct TPatterns {
    String PositiveCurrency[4], NegativeCurrency[16], NegativeNumber[5], LeadingZero[2], ClockModes[2];
    void Init();  // the samples with "," and "-"
    // The samples with the given separators and sign in place of the first "," and "-".
    void Build(const String& CurrencyDecimal, const String& Decimal, const String& Negative);
    // The table of a pattern item (by property index), nullptr for the others.
    const String* Table(Integer Index, Integer& Count) const;
  };
  void InitArrays();
  TPatterns Patterns;

 private:
  String FValues[liCount];
  TVyxSysLocaleNumberInfos FDisplayNumberInfo;
  TVyxSysLocaleCurrencyInfos FDisplayCurrencyInfo;
  TVyxSysLocaleDateTimeInfos FDisplayDateTimeInfo;
};
