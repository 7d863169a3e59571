// VyxSysLogStrings: the change keys under which applied changes reach the change log. Keys with
// "[%d]" are filled with the item's index (VyxFillText) before use.
#pragma once

#include "VyxSysConst.h"

// The 38 locale keys.
VYX_RESOURCESTRING(strLanguage, "Locale:Language")
VYX_RESOURCESTRING(strLanguageEnglish, "Locale:LanguageEnglish")
VYX_RESOURCESTRING(strLanguageSymbol, "Locale:LanguageSymbol")
VYX_RESOURCESTRING(strCountryCode, "Locale:CountryCode")
VYX_RESOURCESTRING(strCountry, "Locale:Country")
VYX_RESOURCESTRING(strCountrySymbol, "Locale:CountrySymbol")
VYX_RESOURCESTRING(strGrouping, "Locale:Grouping")
VYX_RESOURCESTRING(strListSeparator, "Locale:ListSeparator")
VYX_RESOURCESTRING(strLongDateFormat, "Locale:LongDateFormat")
VYX_RESOURCESTRING(strCurrencyDecimalSeparator, "Locale:CurrencyDecimalSeparator")
VYX_RESOURCESTRING(strCurrencyGrouping, "Locale:CurrencyGrouping")
VYX_RESOURCESTRING(strCurrencyGroupingSign, "Locale:CurrencyGroupingSign")
VYX_RESOURCESTRING(strNegativeSign, "Locale:NegativeSign")
VYX_RESOURCESTRING(strPositiveSign, "Locale:PositiveSign")
VYX_RESOURCESTRING(strShortDateFormat, "Locale:ShortDateFormat")
VYX_RESOURCESTRING(strThousandSeparator, "Locale:ThousandSeparator")
VYX_RESOURCESTRING(strTimeSeparator, "Locale:TimeSeparator")
VYX_RESOURCESTRING(strTimeFormat, "Locale:TimeFormat")
VYX_RESOURCESTRING(strShortDateOrder, "Locale:ShortDateOrder")
VYX_RESOURCESTRING(strLongDateOrder, "Locale:LongDateOrder")
VYX_RESOURCESTRING(strYearDigits, "Locale:YearDigits")
VYX_RESOURCESTRING(strInternationalCurrencySymbol, "Locale:InternationalCurrencySymbol")
VYX_RESOURCESTRING(strCalendarType, "Locale:CalendarType")
VYX_RESOURCESTRING(strCurrencyDigits, "Locale:CurrencyDigits")
VYX_RESOURCESTRING(strPositiveCurrencyFormat, "Locale:PositiveCurrencyFormat")
VYX_RESOURCESTRING(strDigits, "Locale:Digits")
VYX_RESOURCESTRING(strFirstDayOfWeek, "Locale:FirstDayOfWeek")
VYX_RESOURCESTRING(strFirstWeekOfYear, "Locale:FirstWeekOfYear")
VYX_RESOURCESTRING(strShowLeadingZero, "Locale:ShowLeadingZero")
VYX_RESOURCESTRING(strMeasurement, "Locale:Measurement")
VYX_RESOURCESTRING(strNegativeCurrencyFormat, "Locale:NegativeCurrencyFormat")
VYX_RESOURCESTRING(strNegativeFormat, "Locale:NegativeFormat")
VYX_RESOURCESTRING(strClockMode, "Locale:ClockMode")
VYX_RESOURCESTRING(strMorningSymbol, "Locale:MorningSymbol")
VYX_RESOURCESTRING(strAfternoonSymbol, "Locale:AfternoonSymbol")
VYX_RESOURCESTRING(strCurrencySymbol, "Locale:CurrencySymbol")
VYX_RESOURCESTRING(strDateSeparator, "Locale:DateSeparator")
VYX_RESOURCESTRING(strDecimalSeparator, "Locale:DecimalSeparator")

// The keys of the other areas.
VYX_RESOURCESTRING(strUninstallProgramName, "Uninstall[%d]:ProgramName")
VYX_RESOURCESTRING(strUninstallUninstallPath, "Uninstall[%d]:UninstallPath")
VYX_RESOURCESTRING(strUninstallPublisher, "Uninstall[%d]:Publisher")
VYX_RESOURCESTRING(strUninstallPublisherURL, "Uninstall[%d]:PublisherURL")
VYX_RESOURCESTRING(strUninstallVersion, "Uninstall[%d]:Version")
VYX_RESOURCESTRING(strUninstallHelpLink, "Uninstall[%d]:HelpLink")
VYX_RESOURCESTRING(strUninstallUpdateInfoURL, "Uninstall[%d]:UpdateInfoURL")
VYX_RESOURCESTRING(strUninstallRegCompany, "Uninstall[%d]:RegCompany")
VYX_RESOURCESTRING(strUninstallRegOwner, "Uninstall[%d]:RegOwner")
VYX_RESOURCESTRING(strMMauxVolumeL, "MMedia:aux[%d]:VolumeL")
VYX_RESOURCESTRING(strMMauxVolumeR, "MMedia:aux[%d]:VolumeR")
VYX_RESOURCESTRING(strMMwaveVolumeL, "MMedia:wave[%d]:VolumeL")
VYX_RESOURCESTRING(strMMwaveVolumeR, "MMedia:wave[%d]:VolumeR")
VYX_RESOURCESTRING(strMMmidiVolumeL, "MMedia:midi[%d]:VolumeL")
VYX_RESOURCESTRING(strMMmidiVolumeR, "MMedia:midi[%d]:VolumeR")
VYX_RESOURCESTRING(strModemUserInit, "Modem:UserInit")
VYX_RESOURCESTRING(strFileAssocDescription, "FileAssoc[%d]:Description")
VYX_RESOURCESTRING(strFileAssocDefIcon, "FileAssoc[%d]:DefIconStr")
VYX_RESOURCESTRING(strFileAssocActionFile, "FileAssoc[%d]:Action[%d]:ActionFile")
VYX_RESOURCESTRING(strDoubleClickTime, "Mouse:DoubleClickTime")
VYX_RESOURCESTRING(strSwapButtons, "Mouse:SwapButtons")
VYX_RESOURCESTRING(strMouseSpeed, "Mouse:Speed")
VYX_RESOURCESTRING(strMouseSnapToDefault, "Mouse:SnapToDefault")
VYX_RESOURCESTRING(strDoubleClickWidth, "Mouse:DoubleClickWidth")
VYX_RESOURCESTRING(strDoubleClickHeight, "Mouse:DoubleClickHeight")
VYX_RESOURCESTRING(strWallpaperTile, "Display:Wallpaper:Tile")
VYX_RESOURCESTRING(strWallpaperStretch, "Display:Wallpaper:Stretch")
VYX_RESOURCESTRING(strWallpaperFileName, "Display:Wallpaper:FileName")
VYX_RESOURCESTRING(strWallpaperPattern, "Display:Wallpaper:Pattern")
VYX_RESOURCESTRING(strScreensaverSecure, "Display:Screensaver:Secure")
VYX_RESOURCESTRING(strScreensaverDelay, "Display:Screensaver:Delay")
VYX_RESOURCESTRING(strScreensaverExeName, "Display:Screensaver:ExeName")
VYX_RESOURCESTRING(strPlusFontSmoothing, "Display:Plus:FontSmoothing")
VYX_RESOURCESTRING(strPlusWindowAnimation, "Display:Plus:WindowAnimation")
VYX_RESOURCESTRING(strPlusDragFullWindows, "Display:Plus:DragFullWindows")
VYX_RESOURCESTRING(strKeyboardSpeed, "Keyboard:Speed")
VYX_RESOURCESTRING(strKeyboardDelay, "Keyboard:Delay")
VYX_RESOURCESTRING(strCaretBlinkTime, "Keyboard:CaretBlinkTime")

// All 76 keys in catalogue order, locale keys first.
inline constexpr const TVyxResString* VyxSysLogKeys[] = {
    &strLanguage, &strLanguageEnglish, &strLanguageSymbol, &strCountryCode, &strCountry, &strCountrySymbol,
    &strGrouping, &strListSeparator, &strLongDateFormat, &strCurrencyDecimalSeparator, &strCurrencyGrouping,
    &strCurrencyGroupingSign, &strNegativeSign, &strPositiveSign, &strShortDateFormat, &strThousandSeparator,
    &strTimeSeparator, &strTimeFormat, &strShortDateOrder, &strLongDateOrder, &strYearDigits,
    &strInternationalCurrencySymbol, &strCalendarType, &strCurrencyDigits, &strPositiveCurrencyFormat,
    &strDigits, &strFirstDayOfWeek, &strFirstWeekOfYear, &strShowLeadingZero, &strMeasurement,
    &strNegativeCurrencyFormat, &strNegativeFormat, &strClockMode, &strMorningSymbol, &strAfternoonSymbol,
    &strCurrencySymbol, &strDateSeparator, &strDecimalSeparator, &strUninstallProgramName,
    &strUninstallUninstallPath, &strUninstallPublisher, &strUninstallPublisherURL, &strUninstallVersion,
    &strUninstallHelpLink, &strUninstallUpdateInfoURL, &strUninstallRegCompany, &strUninstallRegOwner,
    &strMMauxVolumeL, &strMMauxVolumeR, &strMMwaveVolumeL, &strMMwaveVolumeR, &strMMmidiVolumeL,
    &strMMmidiVolumeR, &strModemUserInit, &strFileAssocDescription, &strFileAssocDefIcon,
    &strFileAssocActionFile, &strDoubleClickTime, &strSwapButtons, &strMouseSpeed, &strMouseSnapToDefault,
    &strDoubleClickWidth, &strDoubleClickHeight, &strWallpaperTile, &strWallpaperStretch,
    &strWallpaperFileName, &strWallpaperPattern, &strScreensaverSecure, &strScreensaverDelay,
    &strScreensaverExeName, &strPlusFontSmoothing, &strPlusWindowAnimation, &strPlusDragFullWindows,
    &strKeyboardSpeed, &strKeyboardDelay, &strCaretBlinkTime,
};
