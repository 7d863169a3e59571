/*
 * Answers Windows locale queries from a C library locale and lets single items be overridden. A
 * read is checked against VyxLocaleItems, then looked up as a string under kOverrideKey, and only
 * after that put to the current source: the one installed in gSource or, when that is null, a
 * built-in Linux one. The Linux source opens a C locale for the request and translates its
 * strftime formats, grouping bytes and position codes into the Windows forms. Writes go to the
 * source's Write, whose default stores the value in the registry, where the next read finds it
 * first.
 */
#include "WinNls.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "CodePage.h"
#include "WinReg.h"

// Known searches this list, so an item left out is refused by VyxGetLocaleInfo and the Linux
// source even if OverrideName and LinuxItem have a case for it.
const LCTYPE VyxLocaleItems[38] = {
    LOCALE_ICALENDARTYPE,  LOCALE_ICURRDIGITS,     LOCALE_ICURRENCY,     LOCALE_IDIGITS,      LOCALE_IFIRSTDAYOFWEEK,
    LOCALE_IFIRSTWEEKOFYEAR, LOCALE_ILZERO,        LOCALE_IMEASURE,      LOCALE_INEGCURR,     LOCALE_INEGNUMBER,
    LOCALE_ITIME,          LOCALE_S1159,           LOCALE_S2359,         LOCALE_SCURRENCY,    LOCALE_SDATE,
    LOCALE_SDECIMAL,       LOCALE_SGROUPING,       LOCALE_SLIST,         LOCALE_SLONGDATE,    LOCALE_SMONDECIMALSEP,
    LOCALE_SMONGROUPING,   LOCALE_SMONTHOUSANDSEP, LOCALE_SNEGATIVESIGN, LOCALE_SPOSITIVESIGN, LOCALE_SSHORTDATE,
    LOCALE_STHOUSAND,      LOCALE_STIME,           LOCALE_STIMEFORMAT,   LOCALE_IDATE,        LOCALE_ILDATE,
    LOCALE_ICENTURY,       LOCALE_SINTLSYMBOL,     LOCALE_SLANGUAGE,     LOCALE_SENGLANGUAGE, LOCALE_SABBREVLANGNAME,
    LOCALE_ICOUNTRY,       LOCALE_SCOUNTRY,        LOCALE_SABBREVCTRYNAME};

namespace {

// ReadOverride and TVyxLocaleSource::Write must share this path, or stored values would not be
// read back.
const char* const kOverrideKey = "Control Panel\\International";

// The value names of the override store, as Windows names them; nullptr for a read-only item.
const char* OverrideName(LCTYPE T) {
  // A nullptr result has two effects: ReadOverride skips the registry for the item, and
  // SetLocaleInfo and Write refuse it with ERROR_INVALID_FLAGS.
  switch (T) {
    case LOCALE_ICALENDARTYPE: return "iCalendarType";
    case LOCALE_ICURRDIGITS: return "iCurrDigits";
    case LOCALE_ICURRENCY: return "iCurrency";
    case LOCALE_IDIGITS: return "iDigits";
    case LOCALE_IFIRSTDAYOFWEEK: return "iFirstDayOfWeek";
    case LOCALE_IFIRSTWEEKOFYEAR: return "iFirstWeekOfYear";
    case LOCALE_ILZERO: return "iLZero";
    case LOCALE_IMEASURE: return "iMeasure";
    case LOCALE_INEGCURR: return "iNegCurr";
    case LOCALE_INEGNUMBER: return "iNegNumber";
    case LOCALE_ITIME: return "iTime";
    case LOCALE_S1159: return "s1159";
    case LOCALE_S2359: return "s2359";
    case LOCALE_SCURRENCY: return "sCurrency";
    case LOCALE_SDATE: return "sDate";
    case LOCALE_SDECIMAL: return "sDecimal";
    case LOCALE_SGROUPING: return "sGrouping";
    case LOCALE_SLIST: return "sList";
    case LOCALE_SLONGDATE: return "sLongDate";
    case LOCALE_SMONDECIMALSEP: return "sMonDecimalSep";
    case LOCALE_SMONGROUPING: return "sMonGrouping";
    case LOCALE_SMONTHOUSANDSEP: return "sMonThousandSep";
    case LOCALE_SNEGATIVESIGN: return "sNegativeSign";
    case LOCALE_SPOSITIVESIGN: return "sPositiveSign";
    case LOCALE_SSHORTDATE: return "sShortDate";
    case LOCALE_STHOUSAND: return "sThousand";
    case LOCALE_STIME: return "sTime";
    case LOCALE_STIMEFORMAT: return "sTimeFormat";
    case LOCALE_IDATE: return "iDate";
    case LOCALE_ILDATE: return "iLDate";
    case LOCALE_ICENTURY: return "iCentury";
    default: return nullptr;
  }
}

bool Known(LCTYPE T) {
  for (LCTYPE k : VyxLocaleItems)
    if (k == T) return true;
  return false;
}

// False means there is no usable override, so the caller goes on to the source. A missing key, a
// missing value and a type other than REG_SZ all end that way, and Value is then left as it was.
bool ReadOverride(LCTYPE T, String& Value) {
  const char* name = OverrideName(T);
  if (!name) return false;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kOverrideKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  // Without a buffer the query reports just the type and the byte count, which sizes the buffer
  // for the second query.
  bool ok = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
  if (ok) {
    String buf(size, '\0');
    ok = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<Byte*>(buf.data()), &size) == ERROR_SUCCESS;
    // Write stores the terminating zero as part of the data; going through c_str drops it instead
    // of keeping it as a character of the string.
    if (ok) Value = String(buf.c_str());
  }
  RegCloseKey(key);
  return ok;
}

// Not owned. The atomic covers swapping the pointer, not the lifetime of the object: a source must
// outlive the last reader that has loaded it.
std::atomic<TVyxLocaleSource*> gSource{nullptr};

// ---- The C library ----

class TCLocale {
 public:
  // When the first locale cannot be created, the C locale stands in. If that fails too, FLocale
  // stays null and the accessors below answer with empty text, CHAR_MAX or 0.
  TCLocale() : FLocale(newlocale(LC_ALL_MASK, "", nullptr)) {
    if (!FLocale) FLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  }
  ~TCLocale() {
    if (FLocale) freelocale(FLocale);
  }
  // Text converts to the system code page for strings handed to callers. Raw keeps the bytes,
  // which grouping strings need because their bytes are numbers, and which is enough when
  // searching a format for ASCII fields.
  String Text(nl_item I) const { return FLocale ? Utf8ToAnsi(nl_langinfo_l(I, FLocale)) : String(); }
  String Raw(nl_item I) const { return FLocale ? String(nl_langinfo_l(I, FLocale)) : String(); }
  // The first byte is the number itself, not a digit: 0x02 gives 2 and 0xFF gives -1. CHAR_MAX is
  // the C library's mark for an unspecified value.
  Integer Byte0(nl_item I) const { return FLocale ? Integer(static_cast<signed char>(*nl_langinfo_l(I, FLocale))) : CHAR_MAX; }
  // The int-valued items (_NL_TIME_FIRST_WEEKDAY's neighbours keep a char, the others an int).
  Integer Int(nl_item I) const {
    if (!FLocale) return 0;
    const char* p = nl_langinfo_l(I, FLocale);
    Integer v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

 private:
  locale_t FLocale;
};

String Or(const String& Value, const String& Default) { return Value.empty() ? Default : Value; }

// The first character between the fields of a strftime format: the separator of a date or time.
String FirstSeparator(const String& Fmt, const String& Default) {
  // A '%' and the character after it are skipped as one field. In "%d.%m.%Y" the scan jumps over
  // "%d" and returns "."; "%T" has nothing between fields and gives Default.
  for (size_t i = 0; i < Fmt.size(); ++i) {
    if (Fmt[i] == '%') {
      ++i;
      continue;
    }
    if (i > 0) return String(1, Fmt[i]);
  }
  return Default;
}

// 0 month first, 1 day first, 2 year first.
String DateOrder(const String& Fmt) {
  // The first field recognised decides, and others such as %a are stepped over: "%a %d.%m.%Y"
  // gives "1", "%Y-%m-%d" gives "2".
  for (size_t i = 0; i + 1 < Fmt.size(); ++i) {
    if (Fmt[i] != '%') continue;
    switch (Fmt[i + 1]) {
      case 'm': case 'b': case 'B': case 'D': return "0";
      case 'd': case 'e': return "1";
      case 'Y': case 'y': case 'F': return "2";
      default: break;
    }
    ++i;
  }
  return "0";
}

// Windows' currency positions from the C library's precedes, separated and sign position.
String PositiveCurrency(Integer Precedes, Integer Space) {
  if (Precedes == CHAR_MAX) return "0";
  // A symbol after the amount adds 1 and a space adds 2, so Precedes 0 with Space 1 gives "3", as
  // in "1.1 $".
  return IntToStr((Precedes ? 0 : 1) + (Space ? 2 : 0));
}

String NegativeCurrency(Integer Precedes, Integer Space, Integer Posn) {
  if (Precedes == CHAR_MAX || Posn == CHAR_MAX) return "0";
  const bool pre = Precedes != 0, sp = Space != 0;
  Integer r = 0;
  // Posn follows the C library: 0 parentheses, 1 sign before amount and symbol, 2 after both, 3
  // right before the symbol, 4 right after it. With the symbol last, a space and Posn 1 the result
  // is 8, as in "-1.1 $".
  switch (Posn) {
    case 0: r = pre ? (sp ? 14 : 0) : (sp ? 15 : 4); break;
    case 1: r = pre ? (sp ? 9 : 1) : (sp ? 8 : 5); break;
    case 2: r = pre ? (sp ? 11 : 3) : (sp ? 10 : 7); break;
    case 3: r = pre ? (sp ? 9 : 1) : (sp ? 13 : 6); break;
    default: r = pre ? (sp ? 12 : 2) : (sp ? 10 : 7); break;
  }
  return IntToStr(r);
}

// An empty result still counts as an answer, because Item returns true for it. Items that must not
// be empty, such as the decimal separator, get their default through Or.
String LinuxItem(const TCLocale& L, LCTYPE T) {
  switch (T) {
    case LOCALE_ICALENDARTYPE: return "1";
    case LOCALE_IDIGITS: return "2";
    case LOCALE_ILZERO: return "1";
    case LOCALE_INEGNUMBER: return "1";
    case LOCALE_ICURRDIGITS: {
      Integer d = L.Byte0(FRAC_DIGITS);
      // Both marks of an unspecified count, CHAR_MAX and a negative byte, fall back to two
      // decimals.
      return d == CHAR_MAX || d < 0 ? String("2") : IntToStr(d);
    }
    case LOCALE_ICURRENCY: return PositiveCurrency(L.Byte0(P_CS_PRECEDES), L.Byte0(P_SEP_BY_SPACE));
    case LOCALE_INEGCURR:
      return NegativeCurrency(L.Byte0(N_CS_PRECEDES), L.Byte0(N_SEP_BY_SPACE), L.Byte0(N_SIGN_POSN));
    case LOCALE_IFIRSTDAYOFWEEK: {
      // _NL_TIME_FIRST_WEEKDAY counts from the day _NL_TIME_WEEK_1STDAY names (a Sunday in every
      // locale glibc ships, 19971130); Windows counts from Monday.
      Integer first = L.Byte0(_NL_TIME_FIRST_WEEKDAY);
      if (first < 1 || first > 7) first = 1;
      // Sunday, 1, gives (0 + 6) % 7 = 6; Monday, 2, gives (1 + 6) % 7 = 0.
      return IntToStr((first - 1 + 6) % 7);
    }
    case LOCALE_IFIRSTWEEKOFYEAR: {
      // The byte is the least number of days the first week must have in the new year: 4 is
      // Windows' "2" (first four-day week), 7 is "1" (first full week), and the rest becomes "0"
      // (the week of 1 January).
      Integer days = L.Byte0(_NL_TIME_WEEK_1STWEEK);
      return days == 4 ? "2" : days == 7 ? "1" : "0";
    }
    // glibc numbers metric 1 and US 2, Windows 0 and 1; whatever is not 2 counts as metric.
    case LOCALE_IMEASURE: return L.Byte0(_NL_MEASUREMENT_MEASUREMENT) == 2 ? "1" : "0";
    case LOCALE_ITIME: {
      const String t = L.Raw(T_FMT);
      return t.find("%I") != String::npos || t.find("%l") != String::npos || t.find("%r") != String::npos ? "0" : "1";
    }
    case LOCALE_S1159: return L.Text(AM_STR);
    case LOCALE_S2359: return L.Text(PM_STR);
    case LOCALE_SCURRENCY: return L.Text(__CURRENCY_SYMBOL);
    case LOCALE_SDATE: return FirstSeparator(L.Text(D_FMT), "/");
    case LOCALE_SDECIMAL: return Or(L.Text(RADIXCHAR), ".");
    case LOCALE_STHOUSAND: return L.Text(THOUSEP);
    case LOCALE_SGROUPING: return VyxWindowsGrouping(L.Raw(__GROUPING));
    case LOCALE_SLIST: return Or(L.Text(RADIXCHAR), ".") == "," ? ";" : ",";
    case LOCALE_SSHORTDATE: return VyxWindowsDatePicture(L.Text(D_FMT));
    case LOCALE_SLONGDATE: {
      // "%d.%m.%Y" becomes "dd.MM.yyyy", then "dd.MMMM.yyyy", then "d.MMMM.yyyy", and is returned
      // as "dddd, d.MMMM.yyyy".
      String p = VyxWindowsDatePicture(L.Text(D_FMT));
      size_t at = p.find("MM");
      if (at != String::npos) p.replace(at, 2, "MMMM");
      at = p.find("dd");
      // A weekday picture contains "dd" as well, so the day is left alone when "ddd" occurs.
      if (at != String::npos && p.find("ddd") == String::npos) p.replace(at, 2, "d");
      return "dddd, " + p;
    }
    case LOCALE_SMONDECIMALSEP: return Or(L.Text(__MON_DECIMAL_POINT), Or(L.Text(RADIXCHAR), "."));
    case LOCALE_SMONTHOUSANDSEP: return L.Text(__MON_THOUSANDS_SEP);
    case LOCALE_SMONGROUPING: return VyxWindowsGrouping(L.Raw(__MON_GROUPING));
    case LOCALE_SNEGATIVESIGN: return Or(L.Text(__NEGATIVE_SIGN), "-");
    case LOCALE_SPOSITIVESIGN: return L.Text(__POSITIVE_SIGN);
    case LOCALE_STIME: return FirstSeparator(L.Text(T_FMT), ":");
    case LOCALE_STIMEFORMAT: return VyxWindowsDatePicture(L.Text(T_FMT));
    case LOCALE_IDATE:
    // The long date is built from the same D_FMT as the short one, so both orders have one answer.
    case LOCALE_ILDATE: return DateOrder(L.Raw(D_FMT));
    case LOCALE_ICENTURY: {
      const String d = L.Raw(D_FMT);
      return d.find("%y") != String::npos ? "0" : "1";
    }
    case LOCALE_SINTLSYMBOL: {
      // The C library's symbol carries a separator as its fourth character, as in "EUR "; the
      // Windows form is the three letters.
      String s = L.Text(__INT_CURR_SYMBOL);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    }
    case LOCALE_SLANGUAGE: return L.Text(_NL_ADDRESS_LANG_NAME);
    case LOCALE_SENGLANGUAGE: return L.Text(_NL_IDENTIFICATION_LANGUAGE);
    case LOCALE_SABBREVLANGNAME: return UpperCase(L.Text(_NL_ADDRESS_LANG_TERM));
    case LOCALE_ICOUNTRY: return L.Text(_NL_TELEPHONE_INT_PREFIX);
    case LOCALE_SCOUNTRY: return L.Text(_NL_ADDRESS_COUNTRY_NAME);
    case LOCALE_SABBREVCTRYNAME: return L.Text(_NL_ADDRESS_COUNTRY_AB3);
    default: return String();
  }
}

}  // namespace

String VyxWindowsGrouping(const String& Bytes) {
  std::vector<Integer> g;
  bool repeats = true;
  // A negative or CHAR_MAX byte ends grouping, leaving the remaining digits together: 3 then 0xFF
  // gives "3", without the ";0" that tells Windows to repeat the last group.
  for (char c : Bytes) {
    const Integer v = static_cast<signed char>(c);
    if (v == CHAR_MAX || v < 0) {
      repeats = false;
      break;
    }
    if (v == 0) break;
    g.push_back(v);
  }
  if (g.empty()) return "0";
  // The C library repeats the last group; a run of equal last groups says nothing more.
  if (repeats)
    while (g.size() >= 2 && g[g.size() - 1] == g[g.size() - 2]) g.pop_back();
  String r;
  for (size_t i = 0; i < g.size(); ++i) r += (i ? ";" : "") + IntToStr(g[i]);
  return repeats ? r + ";0" : r;
}

String VyxWindowsDatePicture(const String& F) {
  String r;
  for (size_t i = 0; i < F.size(); ++i) {
    if (F[i] != '%' || i + 1 >= F.size()) {
      r += F[i];
      continue;
    }
    // Flags are dropped, so "%-d" gives "dd" just as "%d" does. If the format ends inside the
    // flags, the last one matches no case below and adds nothing.
    char c = F[++i];
    // Flags and widths of glibc's extensions carry no picture of their own.
    while ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || c == 'E' || c == 'O') && i + 1 < F.size())
      c = F[++i];
    switch (c) {
      case 'd': r += "dd"; break;
      case 'e': r += "d"; break;
      case 'm': r += "MM"; break;
      case 'b': case 'h': r += "MMM"; break;
      case 'B': r += "MMMM"; break;
      case 'a': r += "ddd"; break;
      case 'A': r += "dddd"; break;
      case 'Y': r += "yyyy"; break;
      case 'y': r += "yy"; break;
      case 'F': r += "yyyy-MM-dd"; break;
      case 'D': r += "MM/dd/yy"; break;
      case 'H': r += "HH"; break;
      case 'k': r += "H"; break;
      case 'I': r += "hh"; break;
      case 'l': r += "h"; break;
      // Lower case, since "MM" is the month.
      case 'M': r += "mm"; break;
      case 'S': r += "ss"; break;
      case 'p': case 'P': r += "tt"; break;
      case 'T': r += "HH:mm:ss"; break;
      case 'R': r += "HH:mm"; break;
      case 'r': r += "hh:mm:ss tt"; break;
      case '%': r += "%"; break;
      default: break;  // zone, week and era fields have no Windows picture
    }
  }
  return r;
}

bool TVyxLocaleSource::Write(LCTYPE LCType, const String& Value) {
  const char* name = OverrideName(LCType);
  if (!name) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  HKEY key = 0;
  // Creating instead of opening lets the first write succeed when the key does not exist yet.
  LONG r = RegCreateKeyEx(HKEY_CURRENT_USER, kOverrideKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (r == ERROR_SUCCESS) {
    r = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const Byte*>(Value.c_str()), DWORD(Value.size() + 1));
    RegCloseKey(key);
  }
  // The registry functions return their error, while callers of SetLocaleInfo look in
  // GetLastError, so the code is handed over here.
  if (r != ERROR_SUCCESS) SetLastError(DWORD(r));
  return r == ERROR_SUCCESS;
}

bool TVyxLinuxLocale::Item(LCTYPE LCType, String& Value) {
  // LinuxItem gives an empty string for an unknown item, which looks like a real empty answer, so
  // the item has to be checked first.
  if (!Known(LCType)) return false;
  TCLocale l;
  Value = LinuxItem(l, LCType);
  return true;
}

TVyxLocaleSource& VyxLocale() {
  static TVyxLinuxLocale machine;
  TVyxLocaleSource* s = gSource.load();
  return s ? *s : machine;
}

// The result is the raw pointer, nullptr when the machine's own source was in use; passing it back
// later restores exactly the earlier state.
TVyxLocaleSource* VyxSetLocale(TVyxLocaleSource* Source) { return gSource.exchange(Source); }

// GetLocaleInfo and SetLocaleInfo ignore the LCID they receive, so this one locale is served
// whatever the caller names.
LCID GetThreadLocale() { return LOCALE_USER_DEFAULT; }

bool VyxGetLocaleInfo(LCTYPE LCType, String& Value) {
  if (!Known(LCType)) return false;
  // The order matters: the Linux source answers every known item, so asking it first would hide
  // all overrides.
  if (ReadOverride(LCType, Value)) return true;
  return VyxLocale().Item(LCType, Value);
}

int GetLocaleInfo(LCID, LCTYPE LCType, char* Data, int Size) {
  String v;
  if (!VyxGetLocaleInfo(LCType, v)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const int need = int(v.size()) + 1;
  // Tested before Data, so a size query may pass a null buffer. The size includes the zero: "."
  // needs 2.
  if (Size == 0) return need;
  if (!Data || Size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(Data, v.c_str(), size_t(need));
  return need;
}

BOOL SetLocaleInfo(LCID, LCTYPE LCType, const char* Data) {
  if (!Data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Write is virtual and may be replaced, so read-only items are refused here before a source sees
  // them.
  const char* name = OverrideName(LCType);
  if (!name) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  return VyxLocale().Write(LCType, Data) ? TRUE : FALSE;
}
