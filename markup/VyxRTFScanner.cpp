#include "VyxRTFScanner.h"

#include "SysUtils.h"
#include "VyxRTFLookupTable.h"

VYX_IMPLEMENT_CLASS(TVyxRTFScanner)

namespace {

constexpr Integer CodeBin = 693;

bool IsLetter(Char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsDigit(Char C) { return C >= '0' && C <= '9'; }
int HexValue(Char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// After a backslash, the characters that make it an escape in text rather than a control word:
// the escaped specials, the hex byte, the non-breaking space, and a blank or a digit (which would
// otherwise leave the backslash to be read again for ever).
bool IsTextEscape(Char C) {
  return C == '\\' || C == '{' || C == '}' || C == '\'' || C == '~' || C == ' ' || IsDigit(C);
}

}  // namespace

TVyxRTFScanner::TVyxRTFScanner(TStream* Stream, TVyxRTFTape* Tape) : FStream(Stream), FTape(Tape) {}

Char TVyxRTFScanner::GetNextChar() {
  while (FPos < FBuffer.size()) {
    const Char C = FBuffer[FPos++];
    if (C != '\r' && C != '\n') return C;
  }
  FEOF = true;
  return 0;
}

Int64 TVyxRTFScanner::ReadRaw(Int64 Count, String& Bytes) {
  const size_t N = std::min<size_t>(static_cast<size_t>(Count), FBuffer.size() - FPos);
  Bytes.assign(FBuffer, FPos, N);
  FPos += N;
  return Int64(N);
}

void TVyxRTFScanner::Execute() {
  const Int64 Start = FStream->Position();
  const Int64 Size = FStream->Size();
  FBuffer.assign(static_cast<size_t>(std::max<Int64>(Size - Start, 0)), '\0');
  FBuffer.resize(static_cast<size_t>(FStream->Read(FBuffer.data(), Int64(FBuffer.size()))));
  FPos = 0;
  struct TRestore {
    TVyxRTFScanner* S;
    Int64 Start;
    ~TRestore() { S->FStream->SetPosition(Start + Int64(S->FPos)); }
  } Restore{this, Start};

  while (!FEOF) {
    const Char C = GetNextChar();
    if (FEOF) break;
    if (C == '\\') {
      const size_t Backslash = FPos - 1;
      const size_t After = FPos;
      if (ControlWord()) {
        FPos = After;
        ParseControlWord();
      } else if (!FEOF) {
        FPos = Backslash;
        ParsePlainText();
      }
    } else if (C == '{') {
      const size_t After = FPos;
      if (UnknownGroup()) {
        SkipGroup();
      } else {
        FEOF = false;
        FPos = After;
        FTape->AddCell(rtfGroupStart);
      }
    } else if (C == '}') {
      FTape->AddCell(rtfGroupEnd);
    } else {
      --FPos;
      ParsePlainText();
    }
  }
  FTape->AddCell(rtfEOF);
}

Boolean TVyxRTFScanner::ControlWord() {
  const Char C = GetNextChar();
  return !FEOF && !IsTextEscape(C);
}

// Tests for "{\*\word" with a word the table lacks; leaves the position on the character after
// the letters, so that a brace directly after the word still counts when the group is skipped.
Boolean TVyxRTFScanner::UnknownGroup() {
  if (GetNextChar() != '\\' || FEOF) return false;
  if (GetNextChar() != '*' || FEOF) return false;
  if (GetNextChar() != '\\' || FEOF) return false;
  String Word;
  for (;;) {
    const size_t Here = FPos;
    const Char C = GetNextChar();
    if (FEOF || !IsLetter(C)) {
      FPos = Here;
      break;
    }
    Word += C;
  }
  const Boolean Unknown = Word.empty() || RTFLookup(Word) == -1;
  return Unknown;
}

// Reads to the end of the group being skipped, honouring the escapes \{ \} \\ and the raw bytes of
// \binN, which may hold braces.
void TVyxRTFScanner::SkipGroup() {
  Integer Depth = 1;
  while (Depth > 0) {
    const Char C = GetNextChar();
    if (FEOF) return;
    if (C == '{') {
      ++Depth;
    } else if (C == '}') {
      --Depth;
    } else if (C == '\\') {
      const size_t Here = FPos;
      const Char N = GetNextChar();
      if (FEOF) return;
      if (N == '\\' || N == '{' || N == '}') continue;
      FPos = Here;
      // \binN: N raw bytes follow the delimiter.
      if (FBuffer.compare(FPos, 3, "bin") == 0) {
        size_t P = FPos + 3;
        Int64 Count = 0;
        bool Digits = false;
        while (P < FBuffer.size() && IsDigit(FBuffer[P]) && Count < (Int64(1) << 40)) {
          Count = Count * 10 + (FBuffer[P++] - '0');
          Digits = true;
        }
        if (Digits) {
          if (P < FBuffer.size() && FBuffer[P] == ' ') ++P;
          FPos = std::min(FBuffer.size(), P + static_cast<size_t>(std::min<Int64>(Count, Int64(FBuffer.size()))));
        }
      }
    }
  }
}

void TVyxRTFScanner::ParseControlWord() {
  String Word;
  String Param = "0";
  Integer Sign = 1;
  Char C = GetNextChar();
  if (FEOF || !IsLetter(C)) return;  // a control symbol: consumed, no cell
  size_t Here;
  do {
    Word += C;
    Here = FPos;
    C = GetNextChar();
  } while (!FEOF && IsLetter(C));
  if (!FEOF) {
    bool DigitStep = false;
    if (C == ' ') {
    } else if (C == '-') {
      Sign = -1;
      DigitStep = true;
    } else if (IsDigit(C)) {
      Param += C;
      DigitStep = true;
    } else {
      FPos = Here;
    }
    if (DigitStep) {
      for (;;) {
        Here = FPos;
        C = GetNextChar();
        if (FEOF) break;
        if (IsDigit(C)) {
          Param += C;
        } else {
          if (C != ' ') FPos = Here;
          break;
        }
      }
    }
  }
  const Integer Code = RTFLookup(Word);
  if (Code == -1) return;
  // The text is "0" followed by the digits, so a long run of digits overflows and raises.
  const Integer Value = StrToInt(Sign < 0 ? "-" + Param : Param);
  if (Code == CodeBin && Value > 0) {
    // \binN: exactly N raw bytes (fewer at the end of the input), which may hold any byte.
    String Bytes;
    ReadRaw(Value, Bytes);
    TMemoryStream Data;
    Data.Write(Bytes.data(), Int64(Bytes.size()));
    FTape->AddBCell(CodeBin, &Data);
    if (FPos >= FBuffer.size()) FEOF = true;
    return;
  }
  FTape->AddICell(Code, Value);
}

void TVyxRTFScanner::ParsePlainText() {
  String Text;
  for (;;) {
    const size_t Here = FPos;
    const Char C = GetNextChar();
    if (FEOF) break;
    if (C == '\\') {
      const size_t Backslash = FPos - 1;
      const Char N = GetNextChar();
      if (FEOF) break;
      if (N == '\'') {
        // \'hh: the byte; without two hex digits the pair is dropped and what follows is text.
        const size_t H = FPos;
        const int Hi = HexValue(GetNextChar());
        const int Lo = FEOF ? -1 : HexValue(GetNextChar());
        if (Hi >= 0 && Lo >= 0) {
          Text += static_cast<Char>(Hi * 16 + Lo);
        } else {
          FEOF = false;
          FPos = H;
        }
      } else if (N == '~') {
        Text += '\xA0';
      } else if (IsTextEscape(N)) {
        Text += N;
      } else {
        // Back in front of the backslash, or (a line break between the two) just after it, where
        // the backslash is dropped.
        FPos = (FPos - 1 == Backslash + 1) ? Backslash : FPos - 2;
        break;
      }
    } else if (C == '{' || C == '}') {
      FPos = Here;
      break;
    } else {
      Text += C;
    }
  }
  if (!Text.empty()) FTape->AddPCell(rtfText, Text);
}
