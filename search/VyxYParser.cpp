/*
 * Turns text into tokens and runs a grammar over them, both driven by tables passed in from
 * outside, and keeps lists of Variant codes that can be saved and loaded. The parse loop asks the
 * lexer for a token, the lexer takes characters one by one from a stream, and characters read too
 * far go back to that stream in reverse order. Rule and grammar actions steer the loops through
 * flags (yydone, yyreject, yyflag) that are read right after the action returns. A code list keeps
 * its capacity apart from its count, and slots past the count are held empty.
 */
#include "VyxYParser.h"

#include <algorithm>

#include "Classes_Streaming.h"

VYX_IMPLEMENT_CLASS(TSegment)
VYX_IMPLEMENT_CLASS(TYStream)
VYX_IMPLEMENT_CLASS(TYVCLStream)
VYX_IMPLEMENT_CLASS(TYConStream)
VYX_IMPLEMENT_CLASS(TYLex)
VYX_IMPLEMENT_CLASS(TYParser)

VYX_BEGIN_PUBLISHED(TYParser)
  VYX_PROP(YLex, YLex, YLex),
VYX_END_PUBLISHED

// ---- TSegment ----

TSegment::~TSegment() { Clear(); }

// Capacities run 0, 8, 16, 24, 56, 88, 120, 152, 190: steps of 8, then 32, then a quarter. At
// MaxSegmentCount the capacity stays as it is, which AddCode detects by testing it a second time.
void TSegment::Grow() {
  Integer Cap = GetCapacity();
  Integer Delta = Cap > 128 ? Cap / 4 : Cap > 16 ? 32 : 8;
  SetCapacity(Integer(std::min<Int64>(Int64(Cap) + Delta, MaxSegmentCount)));
}

void TSegment::AddCode(const Variant& V) {
  if (FCount == GetCapacity()) Grow();
  if (FCount == GetCapacity()) return;  // at the limit
  FCodes[size_t(FCount)] = V;
  ++FCount;
}

// Last is the index of the final value to add, not a count; it is cut to the end of the list, and
// -1 adds nothing.
void TSegment::AddCodes(std::initializer_list<Variant> Values, Integer Last) {
  AddCodes(Values.begin(), std::min<Integer>(Last, Integer(Values.size()) - 1));
}

// The length of the array is unknown here, so Last must lie inside it.
void TSegment::AddCodes(const Variant* Values, Integer Last) {
  for (Integer I = 0; I <= Last; ++I) AddCode(Values[I]);
}

void TSegment::AddSegment(const TSegment* Other) {
  if (!Other || Other == this) {
    if (Other == this) {
      // A copy is needed because AddCode raises FCount and may reallocate FCodes while the loop
      // runs.
      TVariantArray Copy(FCodes.begin(), FCodes.begin() + FCount);
      for (const Variant& V : Copy) AddCode(V);
    }
    return;
  }
  for (Integer I = 0; I < Other->FCount; ++I) AddCode(Other->FCodes[size_t(I)]);
}

Variant TSegment::GetCode(Integer I) const {
  Variant Result;
  GetCode(I, Result);
  return Result;
}

// Outside the list Result keeps the value it came with; the overload returning a value therefore
// gives a default Variant.
void TSegment::GetCode(Integer I, Variant& Result) const {
  if (I >= 0 && I < FCount) Result = FCodes[size_t(I)];
}

void TSegment::SetCode(Integer I, const Variant& V) {
  if (I >= 0 && I < FCount) FCodes[size_t(I)] = V;
}

Variant TSegment::GetLastCode() const { return GetCode(FCount - 1); }
void TSegment::GetLastCode(Variant& Result) const { GetCode(FCount - 1, Result); }
void TSegment::SetLastCode(const Variant& V) { SetCode(FCount - 1, V); }

void TSegment::Delete(Integer I) {
  if (I < 0 || I >= FCount) return;
  std::move(FCodes.begin() + I + 1, FCodes.begin() + FCount, FCodes.begin() + I);
  --FCount;
  // The last slot still holds its old value after the shift; clearing it releases that value now
  // and keeps slots past FCount empty.
  VarClear(FCodes[size_t(FCount)]);
}

Variant TSegment::Pop() {
  Variant Result;
  Pop(Result);
  return Result;
}

// The value is moved out, not copied, and Delete then clears the slot and lowers the count. On an
// empty list Result is left untouched.
void TSegment::Pop(Variant& Result) {
  if (FCount == 0) return;
  Result = std::move(FCodes[size_t(FCount - 1)]);
  Delete(FCount - 1);
}

void TSegment::Clear() {
  FCount = 0;
  // Swapping with a temporary gives the memory back, whereas SetCount(0) would keep the capacity.
  TVariantArray().swap(FCodes);
}

void TSegment::SetCapacity(Integer N) {
  if (N < 0 || N > MaxSegmentCount) return;
  // Shrinking stops at FCount, so changing the capacity never loses a code.
  if (N < FCount) N = FCount;
  FCodes.resize(size_t(N));
}

// Growing exposes slots that are already empty, because removed codes are cleared here and in
// Delete.
void TSegment::SetCount(Integer N) {
  if (N < 0 || N > MaxSegmentCount) return;
  if (N > GetCapacity()) SetCapacity(N);
  for (Integer I = N; I < FCount; ++I) VarClear(FCodes[size_t(I)]);
  FCount = N;
}

static bool IsParamsMarker(const Variant& V) {
  return V.VType() == varInteger && V.Data().VInteger == SegmentParamsMarker;
}

// Counts the codes behind the last marker. For 7, marker, a, b the marker is at 1 and the result
// is 4 - 1 - 1 = 2; -1 means there is no marker, which differs from 0 parameters.
Integer TSegment::ParamsCount() const {
  for (Integer I = FCount - 1; I >= 0; --I)
    if (IsParamsMarker(FCodes[size_t(I)])) return FCount - 1 - I;
  return -1;
}

Variant TSegment::GetParam(Integer Index, const Variant& Default) const {
  Integer N = ParamsCount();
  if (Index < 1 || Index > N) return Default;
  // Index is 1-based from the marker. With 4 codes and 2 parameters, parameter 1 is at 4 - 2 - 1 +
  // 1 = 2, just after the marker at 1.
  return FCodes[size_t(FCount - N - 1 + Index)];
}

// Exceptions end here and become false; by then the list start and some codes may already have
// been written.
Boolean TSegment::Save(TWriter* Writer) const {
  if (!Writer) return false;
  try {
    Writer->WriteListBegin();
    for (Integer I = 0; I < FCount; ++I) {
      const Variant& V = FCodes[size_t(I)];
      switch (V.VType()) {
        // The one-byte operator codes are integers too, so compiled code can be saved.
        case varShortInt:
        case varByte:
        case varSmallint:
        case varWord:
        case varInteger:
          Writer->WriteInteger(Integer(V));
          break;
        // These four kinds share one float form, so Load brings each of them back as a double and
        // the original kind is lost.
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
          Writer->WriteFloat(Extended(double(V)));
          break;
        case varString:
        case varOleStr:
          Writer->WriteString(VarToStr(V));
          break;
        default:
          throw EWriteError("Unsupported code kind %s", {VarTypeAsText(V.VType())});
      }
    }
    Writer->WriteListEnd();
    return true;
  } catch (...) {
    return false;
  }
}

// The old codes go first, even when Reader is null. After a failure the codes read so far stay in
// the list.
Boolean TSegment::Load(TReader* Reader) {
  Clear();
  if (!Reader) return false;
  try {
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) {
      switch (Reader->NextValue()) {
        case vaInt8:
        case vaInt16:
        case vaInt32:
          AddCode(Variant(Reader->ReadInteger()));
          break;
        case vaExtended:
        case vaSingle:
        case vaCurrency:
        case vaDate:
          AddCode(Variant(double(Reader->ReadFloat())));
          break;
        case vaString:
        case vaLString:
          AddCode(Variant(Reader->ReadString()));
          break;
        default:
          throw EReadError("Invalid property value");
      }
    }
    Reader->ReadListEnd();
    return true;
  } catch (...) {
    return false;
  }
}

// ---- TYVCLStream ----

TYVCLStream::TYVCLStream() : FInput(new TMemoryStream), FOutput(new TMemoryStream) {}

TYVCLStream::~TYVCLStream() {
  delete FInput;
  delete FOutput;
}

void TYVCLStream::fatal(const String& Msg) {
  message(Msg);
  yyfatal = true;
}

Char TYVCLStream::get_char() {
  Char C = 0;
  if (FInput->Read(&C, 1) != 1) {
    // Reads beyond the end do not move the position, so they are counted, letting unget_char
    // cancel them without stepping back over a real character.
    ++FPastEnd;
    return 0;
  }
  if (C == '\n') {
    ++yylineno;
    yycolno = 0;
  } else {
    ++yycolno;
  }
  return C;
}

// C is not stored: the position just steps back over the byte in the input. Characters must
// therefore come back in the reverse of the order they were read.
void TYVCLStream::unget_char(Char C) {
  if (FPastEnd > 0) {
    --FPastEnd;
    return;
  }
  if (FInput->GetPosition() > 0) FInput->SetPosition(FInput->GetPosition() - 1);
  if (C == '\n') --yylineno;
  --yycolno;
}

void TYVCLStream::put_char(Char C) { FOutput->Write(&C, 1); }

void TYVCLStream::yyclear() {
  FInput->Clear();
  FPastEnd = 0;
}

void TYVCLStream::message(const String& Msg) {
  if (!Msg.empty()) FOutput->Write(Msg.data(), Int64(Msg.size()));
  put_char('\n');
}

// The added line feed ends the last line and the NULs give the scanner an end mark inside the
// data: "ab" is stored as a, b, line feed, NUL, NUL.
void TYVCLStream::LoadFromText(const String& Text) {
  FInput->Clear();
  FPastEnd = 0;
  String S = Text;
  S.append("\n", 1);
  S.append(2, '\0');
  FInput->Write(S.data(), Int64(S.size()));
  FInput->SetPosition(0);
}

void TYVCLStream::LoadFromStrings(TStrings* Lines) {
  String S;
  if (Lines)
    for (Integer I = 0; I < Lines->GetCount(); ++I) {
      S += Lines->Get(I);
      S += '\n';
    }
  LoadFromText(S);
}

String TYVCLStream::GetOutputText() const {
  String S(size_t(FOutput->GetSize()), '\0');
  if (!S.empty()) std::copy_n(static_cast<const char*>(FOutput->GetMemory()), S.size(), S.data());
  return S;
}

// A final line feed adds no empty line, but empty lines in between are kept: "a", CR LF, LF, "b",
// LF gives "a", "", "b".
void TYVCLStream::SaveToStrings(TStrings* Lines) const {
  if (!Lines) return;
  Lines->Clear();
  String Text = GetOutputText();
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == String::npos) End = Text.size();
    String Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines->Add(Line);
    Start = End + 1;
  }
}

// ---- TYConStream ----

TYConStream::TYConStream(FILE* In, FILE* Out) : FIn(In), FOut(Out) {}

TYConStream::~TYConStream() {
  if (FOut) std::fflush(FOut);
}

void TYConStream::fatal(const String& Msg) {
  message("Fatal error: " + Msg);
  yyfatal = true;
}

// FBuf works as a stack whose top is the next character, so a line is stored back to front: "ab"
// becomes line feed, b, a. That lets unget_char push on the same end. The result is 0 once the
// input is used up.
Char TYConStream::get_char() {
  if (FBufLen == 0 && FIn && !std::feof(FIn)) {
    // One line, or as much of it as the buffer holds beside its line feed; the rest comes next time.
    String Line;
    bool Ended = false;
    for (;;) {
      if (Integer(Line.size()) >= BufferSize - 1) break;
      int Ch = std::fgetc(FIn);
      if (Ch == EOF) {
        // FInLine covers a line whose earlier piece filled the buffer just before the end of the
        // file: nothing more is read, yet its line feed is still owed.
        Ended = !Line.empty() || FInLine;  // a last line without its line feed still ends
        break;
      }
      if (Ch == '\n') {
        Ended = true;
        break;
      }
      Line.push_back(Char(Ch));
    }
    if (!Line.empty() || Ended) {
      // A further piece of a long line must not count as a new line.
      if (!FInLine) {
        ++yylineno;
        yycolno = 1;
      }
      FInLine = !Ended;
      if (Ended) FBuf[size_t(FBufLen++)] = '\n';
      for (auto It = Line.rbegin(); It != Line.rend(); ++It) FBuf[size_t(FBufLen++)] = *It;
    }
  }
  if (FBufLen == 0) return 0;
  ++yycolno;
  return FBuf[size_t(--FBufLen)];
}

// yylineno stays unchanged even for a line feed, since it goes up when a line is fetched and not
// when its characters are handed out.
void TYConStream::unget_char(Char C) {
  if (FBufLen >= BufferSize) {
    fatal("input buffer overflow");
    return;
  }
  FBuf[size_t(FBufLen++)] = C;
  --yycolno;
}

void TYConStream::put_char(Char C) {
  if (!FOut || C == 0) return;
  std::fputc(C, FOut);
}

void TYConStream::yyclear() { FBufLen = 0; }

void TYConStream::message(const String& Msg) {
  if (!FOut) return;
  std::fwrite(Msg.data(), 1, Msg.size(), FOut);
  std::fputc('\n', FOut);
}

// ---- TYLex ----

TYLex::TYLex(TYStream* Stream) : yystream(Stream) {}

Char TYLex::get_char() { return yystream ? yystream->get_char() : Char(0); }
void TYLex::unget_char(Char C) {
  if (yystream) yystream->unget_char(C);
}
void TYLex::put_char(Char C) {
  if (yystream) yystream->put_char(C);
}
// FFailed is set first and separately, so the failure is recorded even without a stream.
void TYLex::fatal(const String& Msg) {
  FFailed = true;
  if (yystream) yystream->fatal(Msg);
}
void TYLex::message(const String& Msg) {
  if (yystream) yystream->message(Msg);
}

void TYLex::echo() {
  for (Char C : yytext) put_char(C);
}

// yynew starts the next token with the text kept here, so the next match is appended to this one.
void TYLex::yymore() { yykeep = yytext; }

// Gives back everything after the first N characters, last one first: "abcd" with N = 2 returns d,
// then c, and leaves "ab".
void TYLex::yyless(Integer N) {
  if (N < 0) N = 0;
  for (Integer I = GetTextLen() - 1; I >= N; --I) unget_char(yytext[size_t(I)]);
  if (N < GetTextLen()) yytext.resize(size_t(N));
}

// Reads again what yyfind gave back, up to the full scanned length in yysleng, then drops the
// current match so that the next yyfind tries the one below it.
void TYLex::reject() {
  yyreject = true;
  for (Integer I = GetTextLen(); I < yysleng; ++I) yytext.push_back(get_char());
  if (yymatches > 0) --yymatches;
}

void TYLex::returnn(Integer N) {
  yyretval = N;
  yydone = true;
}
void TYLex::return_(Integer N) { returnn(N); }
void TYLex::returnc(Char C) { returnn(Integer(Byte(C))); }
void TYLex::start(Integer State) { yysstate = State; }

Boolean TYLex::yywrap() {
  if (yystream) yystream->yywrap();
  return true;
}

void TYLex::yynew() {
  // Start states come in pairs: yysstate itself within a line, yysstate + 1 at the start of one.
  // When yylastchar is 0 the previous yylstate stays, such as the 1 set by yyclear.
  if (yylastchar != 0) yylstate = yylastchar == '\n' ? 1 : 0;
  yystate = yysstate + yylstate;
  yytext = yykeep;
  yykeep.clear();
  yymatches = 0;
  yydone = false;
}

void TYLex::yyscan() {
  yyactchar = get_char();
  yytext.push_back(yyactchar);
}

void TYLex::yymark(Integer N) {
  if (N < 1 || N > MaxRules) {
    fatal("too many rules");
    return;
  }
  yypos[size_t(N)] = Byte(GetTextLen());
}

void TYLex::yymatch(Integer N) {
  if (yymatches >= MatchStackSize) {
    fatal("match stack overflow");
    return;
  }
  yystack[size_t(yymatches++)] = N;
}

// The top of the stack is the match reached last, hence the longest; entries whose mark is 0 are
// skipped. If 5 characters were scanned and the rule is marked at 3, two go back and yysleng stays
// 5 for reject.
Boolean TYLex::yyfind(Integer& Rule) {
  yyreject = false;
  while (yymatches > 0 && yypos[size_t(yystack[size_t(yymatches - 1)])] == 0) --yymatches;
  if (yymatches > 0) {
    yysleng = GetTextLen();
    Rule = yystack[size_t(yymatches - 1)];
    yyless(yypos[size_t(Rule)]);
    yypos[size_t(Rule)] = 0;
    yylastchar = yytext.empty() ? Char(0) : yytext.back();
    return true;
  }
  yyless(0);
  yylastchar = 0;
  return false;
}

// Passes one unmatched character through to the output. Character 0 means the end of the input and
// gives false.
Boolean TYLex::yydefault() {
  yyreject = false;
  yyactchar = get_char();
  if (yyactchar != 0) {
    put_char(yyactchar);
    return true;
  }
  yylstate = 1;
  return false;
}

void TYLex::yyclear() {
  if (yystream) yystream->yyclear();
  yysstate = 0;
  yytext.clear();
  yykeep.clear();
  yylstate = 1;
  yylastchar = 0;
}

// Each outer round scans one token as far as the transitions lead, then settles on a match. A
// round whose action sets no return value starts another, which is how text can be skipped. The
// result is 0 at the end of the input and on failure.
Integer TYLex::yyrunlex(const TYLexTables& T) {
  const Integer States = Integer(T.yykl.size());
  for (;;) {
    if (yyfailed()) return 0;
    yynew();
    for (;;) {
      if (yystate < 0 || yystate >= States) break;
      for (Integer I = T.yykl[size_t(yystate)]; I <= T.yykh[size_t(yystate)]; ++I) yymark(T.yyk[size_t(I)]);
      // Pushed from last to first, so that the rule listed first lies on top and wins among
      // matches of equal length.
      for (Integer I = T.yymh[size_t(yystate)]; I >= T.yyml[size_t(yystate)]; --I) yymatch(T.yym[size_t(I)]);
      if (yyfailed()) return 0;
      if (T.yytl[size_t(yystate)] > T.yyth[size_t(yystate)]) break;
      yyscan();
      Integer Next = -1;
      for (Integer I = T.yytl[size_t(yystate)]; I <= T.yyth[size_t(yystate)]; ++I)
        if (T.yyt[size_t(I)].Chars.Has(Byte(yyactchar))) {
          Next = T.yyt[size_t(I)].Next;
          break;
        }
      // The character that fits no transition is already in yytext; yyfind returns it to the
      // stream through yyless.
      if (Next < 0) break;
      // A token may not grow past what a one-byte mark can hold.
      if (GetTextLen() > MaxTokenLength) {
        fatal("token too long");
        return 0;
      }
      yystate = Next;
    }
    Integer Rule = 0;
    bool Found = false;
    while (yyfind(Rule)) {
      Found = true;
      yyaction(Rule);
      if (!yyreject) break;
      // If every match is rejected, the last yyfind has put the whole text back and yydefault
      // takes one character from it.
      Found = false;
    }
    if (yyfailed()) return 0;
    if (!Found && !yydefault() && yywrap()) {
      yyclear();
      return 0;
    }
    if (yydone) return yyretval;
  }
}

// ---- TYParser ----

TYParser::TYParser(TYLex* Lex) : YLex(Lex) {}

Integer TYParser::yylex() { return YLex ? YLex->yylex() : 0; }

Integer TYParser::Getyylineno() const {
  return YLex && YLex->GetStream() ? YLex->GetStream()->yylineno : 0;
}
Integer TYParser::Getyycolno() const {
  return YLex && YLex->GetStream() ? YLex->GetStream()->yycolno : 0;
}

void TYParser::yyerror(const String& Msg) {
  if (!YLex) return;
  YLex->message(Msg + " " + "at line" + " " + IntToStr(Getyylineno() + 1));
  if (OnError) OnError(this);
}

// -1 stands for no lookahead, so the parse loop reads a fresh token when it next needs one.
void TYParser::yyclearin() { yychar = -1; }
// The flag takes effect only from inside an action: yyrunparse resets it before yyaction and tests
// it afterwards.
void TYParser::yyaccept() { yyflag = yyfaccept; }
void TYParser::yyabort() { yyflag = yyfabort; }
void TYParser::yyerrlab() { yyflag = yyferror; }
void TYParser::yyerrok() { yyerrflag = 0; }

TYValue TYParser::Getyylval() {
  TYValue V;
  if (YLex)
    if (TYValue* L = YLex->GetYYlvalPonter()) V.Text = L->Text;
  return V;
}

namespace {
// Finds Sym among Entries[Low..High]; false when absent.
template <class E>
bool FindEntry(std::span<const E> Entries, Integer Low, Integer High, Integer Sym, Integer& Act) {
  for (Integer I = Low; I <= High; ++I)
    if (Entries[size_t(I)].Sym == Sym) {
      Act = Entries[size_t(I)].Act;
      return true;
    }
  return false;
}
}  // namespace

// Returns 0 when the input is accepted, otherwise 1. In yya a positive entry is the state to shift
// to, a negative one the rule to reduce by, and 0 accepts.
Integer TYParser::yyrunparse(const TYParseTables& T) {
  // Whatever way the parse ends, the stacks give back the values they own.
  struct Cleanup {
    TYParser* P;
    Integer Used = 0;  // highest stack entry written
    ~Cleanup() {
      for (Integer I = 0; I <= Used && I < Integer(P->yyv.size()); ++I) P->yyv[size_t(I)] = TYValue();
      P->yyval = TYValue();
      P->yysp = 0;
    }
  } Guard{this};

  Integer yystate = 0;
  yychar = -1;
  yynerrs = 0;
  yyerrflag = 0;
  yysp = 0;
  yyval = TYValue();
  // The stacks are allocated once and reused by later runs. Entry 0 is never pushed to, so yysp ==
  // 0 means an empty stack.
  if (yys.size() != size_t(StackSize) + 1) {
    yys.assign(size_t(StackSize) + 1, 0);
    yyv.clear();
    yyv.resize(size_t(StackSize) + 1);
  }

  enum { Push, Next, ErrLab, ErrRecover } Step = Push;
  Integer yyn = 0;
  for (;;) {
    switch (Step) {
      case Push:
        if (yysp + 1 > StackSize) {
          yyerror("yyparse stack overflow");
          return 1;
        }
        ++yysp;
        Guard.Used = std::max(Guard.Used, yysp);
        yys[size_t(yysp)] = yystate;
        yyv[size_t(yysp)] = std::move(yyval);
        yyval = TYValue();
        Step = Next;
        break;

      case Next: {
        yyn = T.yyd[size_t(yystate)];
        // A state with a default reduction needs no lookahead, so no token is fetched before it is
        // required.
        if (yyn == 0 && yychar < 0) {
          yychar = yylex();
          if (YLex && YLex->yyfailed()) return 1;  // the lexer already said why
          if (yychar < 0) yychar = 0;
        }
        Integer Act = 0;
        if (yyn != 0) {
          // yyd holds a plain rule number: 5 becomes -5 here and is turned back into rule 5 by the
          // reduce branch.
          Act = -yyn;
        } else if (!FindEntry(T.yya, T.yyal[size_t(yystate)], T.yyah[size_t(yystate)], yychar, Act)) {
          Step = ErrLab;
          break;
        }
        if (Act > 0) {  // shift
          yystate = Act;
          yychar = -1;
          yyval = Getyylval();
          // Three tokens shifted after an error bring this to 0, and only then is a new syntax
          // error reported.
          if (yyerrflag > 0) --yyerrflag;
          Step = Push;
        } else if (Act < 0) {  // reduce
          Integer R = -Act;
          yyflag = yyfnone;
          // The action must run before the pops, while the values of the rule's right side are
          // still on the stack.
          yyaction(R);
          for (Integer I = 0; I < T.yyr[size_t(R)].Len; ++I) {
            yyv[size_t(yysp)] = TYValue();
            --yysp;
          }
          Integer Goto = 0;
          // The goto starts from the state uncovered by the pops: with yysp = 7 and a length of 3
          // that is yys[4].
          if (!FindEntry(T.yyg, T.yygl[size_t(yys[size_t(yysp)])], T.yygh[size_t(yys[size_t(yysp)])],
                         T.yyr[size_t(R)].Sym, Goto))
            return 1;  // the tables lack a goto: refuse rather than run on
          yystate = Goto;
          if (yyflag == yyfaccept) return 0;
          if (yyflag == yyfabort) return 1;
          Step = yyflag == yyferror ? ErrRecover : Push;
        } else {
          return 0;  // accept
        }
        break;
      }

      case ErrLab:
        if (yyerrflag == 0) yyerror("syntax error");
        Step = ErrRecover;
        break;

      case ErrRecover:
        if (yyerrflag == 0) ++yynerrs;
        // At 3 no token has been shifted since the last recovery, so unwinding again would not
        // help and the offending token is discarded instead. Below 3 states are popped until one
        // can shift ErrorToken.
        if (yyerrflag <= 2) {
          yyerrflag = 3;
          for (;;) {
            if (yysp == 0) return 1;
            Integer Act = 0;
            Integer S = yys[size_t(yysp)];
            if (FindEntry(T.yya, T.yyal[size_t(S)], T.yyah[size_t(S)], ErrorToken, Act) && Act > 0) {
              yystate = Act;
              Step = Push;
              break;
            }
            yyv[size_t(yysp)] = TYValue();
            --yysp;
          }
        } else {
          // The end of the input cannot be skipped, so recovery gives up here.
          if (yychar == 0) return 1;
          yychar = -1;
          Step = Next;
        }
        break;
    }
  }
}
