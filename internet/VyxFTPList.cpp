/*
 * Turns one line of an FTP directory listing into a name, size and date. VyxWebParseFtpListLine
 * picks one of four format parsers from the line's first characters, and that parser moves an
 * index through the fields from left to right. The number and month helpers report failure as -1,
 * which BuildDate turns into date 0, so a bad date does not cost the entry its name unless the
 * parser gives up. Fields a parser doesn't reach keep their initial values.
 */
#include "VyxFTPList.h"

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The run of digits at S[I] that must end at Stop (the end of S when Stop is 0); -1 otherwise,
// also for an empty run and for one too large for 64 bits. I is left on the stop character.
Int64 Number(const String& S, size_t& I, char Stop) {
  Int64 v = 0;
  size_t start = I;
  bool overflow = false;
  while (I < S.size() && S[I] >= '0' && S[I] <= '9') {
    if (v > (INT64_MAX - (S[I] - '0')) / 10) overflow = true;
    if (!overflow) v = v * 10 + (S[I] - '0');
    ++I;
  }
  bool stopped = I < S.size() ? S[I] == Stop : Stop == 0;
  if (I == start || !stopped || overflow) return -1;
  return v;
}

Int64 NumberAt(const String& S, size_t I, char Stop) { return Number(S, I, Stop); }

// Two digits at S[I], or -1.
Int64 TwoDigits(const String& S, size_t I) {
  if (I + 1 >= S.size() || !IsDigit(S[I]) || !IsDigit(S[I + 1])) return -1;
  return (S[I] - '0') * 10 + (S[I + 1] - '0');
}

Integer MonthOf(const String& S, size_t I) {
  static const char* const Names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (I + 3 > S.size()) return -1;
  String m = UpperCase(S.substr(I, 3));
  for (Integer k = 0; k < 12; ++k)
    if (m == Names[k]) return k + 1;
  return -1;
}

// Year 0 is the current year; any negative part or an impossible date or time gives 0.
TDateTime BuildDate(Int64 Year, Int64 Month, Int64 Day, Int64 Hour, Int64 Minute) {
  if (Year < 0 || Month < 0 || Day < 0 || Hour < 0 || Minute < 0) return 0;
  if (Year == 0) Year = CurrentYear();
  // The upper limits come before the casts to Word, where 65537 would wrap to 1. A zero month or
  // day is left to TryEncodeDate.
  if (Year > 9999 || Month > 12 || Day > 31 || Hour > 23 || Minute > 59) return 0;
  TDateTime d, t;
  if (!TryEncodeDate(Word(Year), Word(Month), Word(Day), d)) return 0;
  if (!TryEncodeTime(Word(Hour), Word(Minute), 0, 0, t)) return 0;
  return d + t;
}

void SkipBlanks(const String& S, size_t& I) {
  while (I < S.size() && S[I] == ' ') ++I;
}
void SkipField(const String& S, size_t& I) {
  while (I < S.size() && S[I] != ' ') ++I;
}

// Facts follow a "+" or ",", and a tab starts the name: "+s120,m86400,<tab>a.txt" gives size 120
// and the name a.txt.
void ParseEPLF(const String& S, TVyxFTPFileInfo& R) {
  for (size_t i = 0; i < S.size(); ++i) {
    char c = S[i];
    if (c == '\t') {
      size_t end = S.find('\r', i + 1);
      R.FileName = S.substr(i + 1, end == String::npos ? String::npos : end - i - 1);
      return;
    }
    if ((c == ',' || c == '+') && i + 1 < S.size()) {
      if (S[i + 1] == 'm') {
        Int64 secs = NumberAt(S, i + 2, ',');
        // Seconds since 1970 become days, and 25569 is the TDateTime of 1 January 1970: 86400
        // gives 25570.
        R.Date = secs < 0 ? 0 : TDateTime(secs) / 86400 + 25569;
      } else if (S[i + 1] == 's') {
        R.Size = NumberAt(S, i + 2, ',');
      }
    }
  }
}

// Walks the fields with a state. In "-rw-r--r-- 1 root staff 120 Jan 5 2020 a.txt", state 1 takes
// "1", 2 takes "root", 3 tries "staff" as the size and gets -1, and 4 replaces that with 120 and
// moves on at "Jan". Without a group column, state 3 already reads the 120.
void ParseUnix(const String& S, TVyxFTPFileInfo& R) {
  size_t i = 0;
  SkipField(S, i);  // the permissions
  Integer state = 1;
  Int64 month = -1, day = -1, year = -1, hour = -1, minute = -1;
  for (;;) {
    SkipBlanks(S, i);
    if (i >= S.size()) return;
    size_t start = i;
    size_t end = start;
    SkipField(S, end);
    size_t len = end - start;
    switch (state) {
      case 1:
        // A six-character field starting with "f", such as "folder", makes the very next field the
        // size candidate.
        state = (S[start] == 'f' && len == 6 && end < S.size()) ? 3 : 2;
        break;
      case 2:
        state = 3;
        break;
      case 3:
        R.Size = NumberAt(S, start, ' ');
        state = 4;
        break;
      case 4:
        if (len >= 3 && (month = MonthOf(S, start)) > 0) {
          state = 5;
        } else {
          // Until a month name turns up, each field overwrites Size, so the one just before the
          // month wins.
          R.Size = NumberAt(S, start, ' ');
        }
        break;
      case 5:
        day = NumberAt(S, start, ' ');
        state = 6;
        break;
      case 6: {
        size_t colon = S.find(':', start);
        // Accepts "9:05" and "12:30" followed by a blank. Such lines carry no year, so year 0
        // selects the current one.
        if ((colon == start + 1 || colon == start + 2) && colon < end && colon + 3 < S.size() &&
            S[colon + 3] == ' ') {
          hour = NumberAt(S, start, ':');
          minute = TwoDigits(S, colon + 1);
          year = 0;
        } else if (len == 4 && end < S.size()) {
          year = NumberAt(S, start, ' ');
          hour = minute = 0;
        } else {
          return;  // no usable date: no name
        }
        R.Date = BuildDate(year, month, day, hour, minute);
        state = 7;
        break;
      }
      case 7:
        // Takes the rest of the line, so blanks inside a name survive.
        R.FileName = S.substr(start);  // a link keeps "-> target"
        return;
    }
    i = end;
  }
}

// "01-02-99 03:04PM 120 a.txt" gives 2 January 1999, 15:04, size 120.
void ParseDOS(const String& S, TVyxFTPFileInfo& R) {
  size_t i = 0;
  Int64 month = Number(S, i, '-');
  if (i < S.size()) ++i;
  Int64 day = Number(S, i, '-');
  if (i < S.size()) ++i;
  Int64 year = Number(S, i, ' ');
  // Two-digit years 80..99 are 1980..1999, 00..79 are 2000..2079; four digits stand as written.
  if (year >= 0 && year < 100) {
    year += 1900;
    if (year < 1980) year += 100;
  }
  SkipField(S, i);
  SkipBlanks(S, i);
  Int64 hour = Number(S, i, ':');
  Int64 minute = -1;
  if (i < S.size() && S[i] == ':') {
    minute = TwoDigits(S, i + 1);
    char ampm = i + 3 < S.size() ? S[i + 3] : 0;
    if (ampm == 'P' || ampm == 'p') {
      // 12 PM stays 12 and 12 AM becomes 0; without a letter the hour counts as 24-hour time.
      if (hour >= 1 && hour <= 11) hour += 12;
    } else if (ampm == 'A' || ampm == 'a') {
      if (hour == 12) hour = 0;
    }
  }
  SkipField(S, i);
  SkipBlanks(S, i);
  // A "<" opens a marker such as "<DIR>" in the size column, so Size is left alone.
  if (i < S.size() && S[i] != '<') R.Size = NumberAt(S, i, ' ');
  SkipField(S, i);
  SkipBlanks(S, i);
  R.Date = BuildDate(year, month, day, hour, minute);
  R.FileName = S.substr(std::min(i, S.size()));
}

void ParseVMS(const String& S, TVyxFTPFileInfo& R) {
  size_t semi = S.find(';');
  // Without a ";" and something after it the line is not taken as an entry, and the result stays
  // as it began.
  if (semi == String::npos || semi + 1 >= S.size()) return;
  if (semi >= 4 && UpperCase(S.substr(semi - 4, 4)) == ".DIR") {
    // "SUB.DIR;1" becomes "SUB"; other names lose just the ";" and what follows.
    R.FileName = S.substr(0, S.find('.'));
  } else {
    R.FileName = S.substr(0, semi);
  }
  size_t i = semi;
  SkipField(S, i);  // the name's field
  SkipBlanks(S, i);
  SkipField(S, i);  // the block count
  SkipBlanks(S, i);
  Int64 day = Number(S, i, '-');
  Integer month = -1;
  Int64 year = -1, hour = -1, minute = -1;
  if (i < S.size()) {
    month = MonthOf(S, i + 1);
    // Steps over the dash and three letters: in "2-JAN-2020" it goes from the first dash to the
    // second.
    i += 4;
    if (i < S.size() && S[i] == '-') {
      ++i;
      year = Number(S, i, ' ');
      SkipBlanks(S, i);
      hour = Number(S, i, ':');
      if (i < S.size()) minute = TwoDigits(S, i + 1);
    }
  }
  R.Date = BuildDate(year, month, day, hour, minute);
}

}  // namespace

TVyxFTPFileInfo VyxWebParseFtpListLine(const String& Line) {
  TVyxFTPFileInfo R;
  String S = Line;
  while (!S.empty() && (S.back() == '\r' || S.back() == '\n')) S.pop_back();
  if (S.size() < 2) return R;
  char c = S[0];
  if (c == '+') {
    ParseEPLF(S, R);
  } else if (String("-bcdlps").find(c) != String::npos) {
    ParseUnix(S, R);
  } else if ((c == '0' || c == '1') && S.size() > 2 && IsDigit(S[1]) && S[2] == '-') {
    ParseDOS(S, R);
  } else {
    // Takes whatever the other tests leave, relying on ParseVMS to reject lines without a ";".
    ParseVMS(S, R);
  }
  return R;
}
