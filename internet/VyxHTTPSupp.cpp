/*
 * Builds and reads the text parts of HTTP messages: URL encoding, header lines, cookies and dates.
 * A cookie's round trip starts with HTTPGetHeader collecting the Set-Cookie values;
 * ExtractSetCookies splits them into list lines and can drop the attributes, and BuildCookies
 * joins the remaining lines into one request value. The two date parsers cut their text into
 * tokens first and then consume them strictly from left to right. ParseDate can raise on malformed
 * text, while ParseDateEx turns conversion errors into 0. No state is kept between calls.
 */
#include "VyxHTTPSupp.h"

#include <algorithm>
#include <cstring>

#include "VyxStringsSupport.h"

namespace {

// Returns -1 for any other character, which HTTPDecode uses to test both digits before it combines
// them.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// A line without "=" is its own name, so a bare attribute such as "HttpOnly" can be compared just
// like "Path=/".
String NameOf(const String& Line) {
  size_t Eq = Line.find('=');
  return Trim(Eq == String::npos ? Line : Line.substr(0, Eq));
}

// The order matters: the index plus one is the month number.
const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

Integer MonthOf(const String& Word) {
  for (Integer I = 0; I < 12; ++I)
    if (SameText(Word, Months[I])) return I + 1;
  // An unknown name gives 13, which both date parsers reject in their 1 to 12 range check.
  return 13;
}

}  // namespace

// The loop variable is unsigned so that bytes from 0x80 up give valid indexes into Hex; byte 0xE9
// becomes "%E9".
String HTTPEncode(const String& Text, const String& SpaceReplacement) {
  static const char Hex[] = "0123456789ABCDEF";
  String R;
  for (unsigned char C : Text) {
    if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || std::strchr("!$'()*-.@_", C)) {
      // strchr also finds the terminating NUL of its set, so a zero byte lands in this branch and
      // has to be escaped here.
      if (C) R += char(C);
      else R += "%00";
    } else if (C == ' ') {
      R += SpaceReplacement;
    } else {
      R += '%';
      R += Hex[C >> 4];
      R += Hex[C & 15];
    }
  }
  return R;
}

// Works in one pass, so decoded output is not decoded again: "%2541" gives "%41".
String HTTPDecode(const String& Text) {
  String R;
  size_t N = Text.size();
  for (size_t I = 0; I < N && Text[I] != '\0'; ++I) {
    char C = Text[I];
    if (C == '+') {
      R += ' ';
    } else if (C == '%') {
      if (I + 1 >= N) {
        R += ' ';
      } else if (Text[I + 1] == '%') {
        R += '%';
        ++I;
      } else if (I + 2 < N && HexValue(Text[I + 1]) >= 0 && HexValue(Text[I + 2]) >= 0) {
        // High digit times 16 plus low digit: "%41" is 4 * 16 + 1 = 65, the letter A. The two
        // digits are then stepped over.
        R += char(HexValue(Text[I + 1]) * 16 + HexValue(Text[I + 2]));
        I += 2;
      } else {
        R += '%';
      }
    } else {
      R += C;
    }
  }
  return R;
}

void ExtractHeaderFields(const TSysCharSet& Separators, const TSysCharSet& WhiteSpace, const String& Content,
                         TStrings* Strings, Boolean Decode, Boolean StripQuotes) {
  if (!Strings) return;
  Strings->BeginUpdate();
  // Lines the caller already had in the list lie before First and are neither decoded nor
  // stripped.
  Integer First = Strings->GetCount();
  ExtractStrings(Separators, WhiteSpace, Content, Strings);
  if (Decode || StripQuotes) {
    for (Integer I = First; I < Strings->GetCount(); ++I) {
      String S = Strings->Get(I);
      // Decoding comes after the split, so an encoded separator such as "%3B" stays inside its
      // field. It comes before the quote removal, so an encoded quote "%22" is removed too.
      if (Decode) S = HTTPDecode(S);
      if (StripQuotes) {
        String T;
        for (char C : S)
          if (C != '"' && C != '\'') T += C;
        S = T;
      }
      Strings->Put(I, S);
    }
  }
  Strings->EndUpdate();
}

void ExtractHTTPFields(const TSysCharSet& Separators, const TSysCharSet& WhiteSpace, const String& Content,
                       TStrings* Strings, Boolean StripQuotes) {
  ExtractHeaderFields(Separators, WhiteSpace, Content, Strings, true, StripQuotes);
}

// Name has to include the colon and blank if the value is to start cleanly, as in "Set-Cookie: ".
// Leading blanks and control characters of a line are skipped before the comparison.
String HTTPGetHeader(const String& Headers, const String& Name) {
  String R;
  bool Any = false;
  size_t Pos = 0, N = Headers.size();
  while (Pos <= N) {
    size_t End = Pos;
    while (End < N && Headers[End] != '\0' && !(Headers[End] == '\r' && End + 1 < N && Headers[End + 1] == '\n')) ++End;
    size_t Start = Pos;
    while (Start < End && Byte(Headers[Start]) < 33) ++Start;
    String Line = Headers.substr(Start, End - Start);
    // The line must be longer than Name, so a header without a value adds neither text nor a
    // separator.
    if (Line.size() > Name.size() && StartsText(Name, Line)) {
      if (Any) R += "; ";
      R += Line.substr(Name.size());
      Any = true;
    }
    if (End >= N) break;
    // Steps over the line end just found: one byte for a NUL, two for CR LF. Lines after a NUL are
    // therefore still searched.
    Pos = End + (Headers[End] == '\0' ? 1 : 2);
  }
  return R;
}

String HTTPGetHeader(const char* Headers, const String& Name) {
  // An empty Name would be found in every line, so it is turned away together with a null pointer.
  if (!Headers || Name.empty()) return String();
  String Text(Headers);
  String R;
  bool Any = false;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find("\r\n", Pos);
    if (End == String::npos) End = Text.size();
    String Line = Text.substr(Pos, End - Pos);
    // This search is case-sensitive and accepts Name anywhere in the line; whatever stands before
    // the match is dropped.
    size_t Hit = Line.find(Name);
    if (Hit != String::npos) {
      if (Any) R += "; ";
      R += Line.substr(Hit + Name.size());
      Any = true;
    }
    // After the last line this passes the end of Text, which ends the loop.
    Pos = End + 2;
  }
  return R;
}

void ExtractSetCookies(const String& Headers, TStrings* Strings, Boolean DeleteEx) {
  if (!Strings) return;
  Strings->BeginUpdate();
  // Several Set-Cookie headers arrive joined by "; ", so the split at ";" below handles them like
  // one long header. Values are not decoded and stay in the form the server sent.
  String Value = HTTPGetHeader(Headers, "Set-Cookie: ");
  if (!Value.empty()) ExtractHeaderFields(TSysCharSet{';'}, TSysCharSet{' '}, Value, Strings, false, false);
  if (DeleteEx) {
    // Runs backwards because Delete moves the later lines down; going forwards would skip the line
    // after each deleted one.
    for (Integer I = Strings->GetCount() - 1; I >= 0; --I) {
      String Name = NameOf(Strings->Get(I));
      if (IsAnyStr(Name, {"EXPIRES", "DOMAIN", "PATH", "MAX-AGE", "SECURE", "HTTPONLY", "SAMESITE"}, true))
        Strings->Delete(I);
    }
  }
  Strings->EndUpdate();
}

String ExtractSetCookies(const String& Headers, Boolean DeleteEx) {
  TStringList List;
  ExtractSetCookies(Headers, &List, DeleteEx);
  return List.GetCount() ? List.GetText() : String();
}

// Null or empty input gives an empty string. Attributes other than expires and path pass through,
// so lists made from responses should have had them removed by ExtractSetCookies with DeleteEx.
String BuildCookies(TStrings* Strings) {
  String R;
  if (!Strings) return R;
  for (Integer I = 0; I < Strings->GetCount(); ++I) {
    String Line = Strings->Get(I);
    String Name = NameOf(Line);
    if (Line.empty() || SameText(Name, "expires") || SameText(Name, "path")) continue;
    if (!R.empty()) R += "; ";
    R += Line;
  }
  return R;
}

// Takes one cookie per line, the form in which the string version of ExtractSetCookies returns
// them.
String BuildCookies(const String& Text) {
  TStringList List;
  List.SetText(Text);
  return BuildCookies(&List);
}

namespace {

// Words, integers and single punctuation characters, as the VCL's text parser gives them.
std::vector<String> DateTokens(const String& Text) {
  // "06-Nov-94" becomes the five tokens "06", "-", "Nov", "-" and "94". Blanks and control
  // characters only separate tokens.
  std::vector<String> T;
  size_t I = 0;
  while (I < Text.size()) {
    unsigned char C = Text[I];
    if (C <= ' ') {
      ++I;
    } else if (std::isalpha(C) || C == '_') {
      size_t S = I;
      while (I < Text.size() && (std::isalnum((unsigned char)Text[I]) || Text[I] == '_')) ++I;
      T.push_back(Text.substr(S, I - S));
    } else if (std::isdigit(C)) {
      size_t S = I;
      while (I < Text.size() && std::isdigit((unsigned char)Text[I])) ++I;
      T.push_back(Text.substr(S, I - S));
    } else {
      T.push_back(String(1, char(C)));
      ++I;
    }
  }
  return T;
}

}  // namespace

TDateTime ParseDate(const String& Text) {
  std::vector<String> T = DateTokens(Text);
  size_t P = 0;
  // Gives an empty string past the last token, so P may run beyond the end without a check at each
  // step.
  auto Cur = [&]() { return P < T.size() ? T[P] : String(); };
  auto Skip = [&](const char* S) {
    if (Cur() == S) ++P;
  };
  auto Number = [&]() {
    String S = Cur();
    if (S.empty() || !std::isdigit((unsigned char)S[0])) throw EConvertError("'%s' is not a valid integer value", {S});
    ++P;
    return StrToInt(S);
  };
  // For "Sun, 06 Nov 1994 ..." the two unconditional steps pass "Sun" and the comma, leaving P on
  // "06".
  ++P;  // weekday
  // The token after it goes too (the comma of "Sun, 06 ..."), and one more when that was ":".
  bool Colon = Cur() == ":";
  ++P;
  if (Colon) ++P;
  Skip(",");
  Integer Day = 0, Month = 0, Year = 0, Hour = 0, Min = 0, Sec = 0;
  // Without a day number here all fields stay 0 and the range check below returns 0 instead of
  // raising.
  if (!Cur().empty() && std::isdigit((unsigned char)Cur()[0])) {
    Day = Number();
    Skip("-");
    Month = MonthOf(Cur());
    ++P;
    Skip("-");
    Year = Number();
    // There is no pivot year here, unlike in ParseDateEx: 94 gives 1994.
    if (Year < 100) Year += 1900;
    Hour = Number();
    Skip(":");
    Min = Number();
    Skip(":");
    Sec = Number();
  }
  if (Month < 1 || Month > 12 || Day < 1 || Day > 31) return 0;
  // Clamped, not truncated: a field beyond 16 bits must fail to encode rather than wrap into range.
  auto W = [](Integer V) { return Word(std::min<Integer>(V, 0xFFFF)); };
  return EncodeDate(W(Year), W(Month), W(Day)) + EncodeTime(W(Hour), W(Min), W(Sec), 0);
}

TDateTime ParseDateEx(const String& Text, const String& Format) {
  // Applied to text and format alike, so comma, full stop and slash are interchangeable as
  // separators: the format "D.M.Y" also accepts "6/11/1994".
  auto Clean = [](const String& S) {
    String R;
    for (char C : S) {
      if (C == '\r' || C == '\n') continue;
      R += (C == ',' || C == '.') ? '/' : C;
    }
    return R;
  };
  String Src = Clean(Text), Fmt = Clean(Format);
  auto IsPunct = [](unsigned char C) {
    return (C >= 32 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 96);
  };
  std::vector<String> Tokens;
  size_t I = 0;
  while (I < Src.size()) {
    unsigned char C = Src[I];
    // Blanks never become tokens, so Format must not contain any. "Y-M-DH:N:S" reads "1994-11-06
    // 08:49:37".
    if (C == ' ') {
      ++I;
    } else if (IsPunct(C)) {
      Tokens.push_back(String(1, char(C)));
      ++I;
    } else if (std::isdigit(C)) {
      size_t S = I;
      while (I < Src.size() && std::isdigit((unsigned char)Src[I])) ++I;
      Tokens.push_back(Src.substr(S, I - S));
    } else {
      // A word runs on to the next blank or punctuation character and takes in digits on the way,
      // so "Nov94" is one token.
      size_t S = I;
      while (I < Src.size() && !IsPunct((unsigned char)Src[I])) ++I;
      Tokens.push_back(Src.substr(S, I - S));
    }
  }
  try {
    // Year -1 means that Format had no Y. The fields are 64 bits wide so that large numbers reach
    // the range checks unchanged.
    Int64 Day = 0, Month = 0, Year = -1, Hour = 0, Min = 0, Sec = 0;
    size_t P = 0;
    for (char F : Fmt) {
      // Each format character uses up one token. Too few tokens fail, while tokens left over after
      // the format ends are ignored.
      if (P >= Tokens.size()) return 0;
      const String& Tok = Tokens[P++];
      switch (std::toupper((unsigned char)F)) {
        case 'D': Day = StrToInt64(Tok); break;
        case 'M': Month = StrToInt64(Tok); break;
        case 'J': Month = MonthOf(Tok); break;
        case 'Y': Year = StrToInt64(Tok); break;
        case 'H': Hour = StrToInt64(Tok); break;
        case 'N': Min = StrToInt64(Tok); break;
        case 'S': Sec = StrToInt64(Tok); break;
        // Adjusts the hour read so far, so L must come after H in Format.
        case 'L':
          // 12 PM is noon and 12 AM midnight.
          if (SameText(Tok, "PM") && Hour < 12) Hour += 12;
          else if (SameText(Tok, "AM") && Hour == 12) Hour = 0;
          break;
        case '-': break;
        default:
          if (Tok != String(1, F)) return 0;
      }
    }
    // Two-digit years from 80 to 99 belong to the 1900s and 0 to 79 to the 2000s: 80 gives 1980,
    // 79 gives 2079.
    if (Year >= 0 && Year <= 99) Year += Year > 79 ? 1900 : 2000;
    TDateTime Time;
    // The ranges are tested before the casts to Word, which would otherwise wrap a large value
    // into a valid one.
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 ||
        !TryEncodeTime(Word(Hour), Word(Min), Word(Sec), 0, Time))
      return 0;
    // Without a year the result is today at the parsed time, and any day or month read is ignored.
    if (Year == -1) return TDateTime(Int64(Date())) + Time;
    TDateTime D;
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > 31 ||
        !TryEncodeDate(Word(Year), Word(Month), Word(Day), D))
      return 0;
    return D + Time;
  } catch (const Exception&) {
    // StrToInt64 raises when a number is expected and the token is a word; that ends here as 0.
    return 0;
  }
}
