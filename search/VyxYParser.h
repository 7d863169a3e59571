// Run time of the table-driven lexers and LALR(1) parsers of the search language: code lists,
// character streams, the scanning loop and the parsing loop.
//
// A generated lexer derives from TYLex, gives its automaton tables to yyrunlex and implements
// yyaction; a generated parser derives from TYParser, gives its tables to yyrunparse and implements
// yyaction. Semantic values are owned objects (TYValue), so nothing leaks when error recovery drops
// the value stack.
#pragma once

#include <array>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"
#include "Variants.h"

class TWriter;
class TReader;
class TStrings;
class TMemoryStream;

// ---- Code lists ----

constexpr Integer MaxSegmentCount = 134217727;  // 2^27 - 1, for count and capacity alike
// An integer code equal to this marks where a call's parameters begin (ParamsCount).
constexpr Integer SegmentParamsMarker = INT32_MIN;

using TVariantArray = std::vector<Variant>;

// A growable list of variant codes: compiled postfix code, and the evaluator's value stack.
class TSegment : public TObject {
  VYX_CLASS(TSegment, TObject)
  TSegment() = default;
  ~TSegment() override;

  // Appends a copy of V, growing first when full. Ignored once the list holds MaxSegmentCount codes.
  void AddCode(const Variant& V);
  // Appends Values[0..Last], in order.
  void AddCodes(std::initializer_list<Variant> Values, Integer Last);
  void AddCodes(const Variant* Values, Integer Last);
  virtual void AddSegment(const TSegment* Other);

  // Out of range, the overloads with a result parameter leave it as passed; the others give Unassigned.
  Variant GetCode(Integer I) const;
  void GetCode(Integer I, Variant& Result) const;
  void SetCode(Integer I, const Variant& V);  // ignored out of range
  Variant GetLastCode() const;
  void GetLastCode(Variant& Result) const;
  void SetLastCode(const Variant& V);
  void Delete(Integer I);  // ignored out of range
  Variant Pop();
  void Pop(Variant& Result);
  void Clear();  // count and capacity 0

  Integer GetCount() const { return FCount; }
  void SetCount(Integer N);
  Integer GetCapacity() const { return Integer(FCodes.size()); }
  void SetCapacity(Integer N);  // never below the count

  // Codes after the last parameter marker, or -1 without a marker.
  Integer ParamsCount() const;
  // The Index-th code after the marker (1-based), or Default.
  Variant GetParam(Integer Index, const Variant& Default) const;

  // The list as a list value of the component stream; False when something failed.
  Boolean Save(TWriter* Writer) const;
  Boolean Load(TReader* Reader);

 protected:
  virtual void Grow();

 private:
  Integer FCount = 0;
  TVariantArray FCodes;  // size() is the capacity; slots past FCount are empty
};

// ---- Character streams ----

// What a grammar action tells the parser after a reduction.
enum YYSFlag { yyfnone, yyfaccept, yyfabort, yyferror };

// Where a lexer reads its characters and where its echo and messages go.
class TYStream : public TObject {
  VYX_CLASS(TYStream, TObject)
  virtual void fatal(const String& Msg) = 0;
  virtual Char get_char() = 0;
  virtual void unget_char(Char C) = 0;
  virtual void put_char(Char C) = 0;
  virtual void yyclear() = 0;
  virtual Boolean yywrap() { return true; }
  virtual void message(const String& Msg) = 0;

  Integer yylineno = 0;
  Integer yycolno = 0;
  // Set by fatal: the lexer stops at once and the parse fails. Never ends the process.
  Boolean yyfatal = false;
};

// A stream in memory: the input holds the characters to scan, the output collects echo and messages.
class TYVCLStream : public TYStream {
  VYX_CLASS(TYVCLStream, TYStream)
  TYVCLStream();
  ~TYVCLStream() override;

  void fatal(const String& Msg) override;
  Char get_char() override;  // #0 past the end of the input
  void unget_char(Char C) override;
  void put_char(Char C) override;
  void yyclear() override;  // empties the input
  void message(const String& Msg) override;

  TMemoryStream* GetInput() const { return FInput; }
  TMemoryStream* GetOutput() const { return FOutput; }

  // The input becomes the lines, each ended by a line feed, one more line feed and two #0 bytes.
  void LoadFromStrings(TStrings* Lines);
  // The input becomes Text, a line feed and two #0 bytes, as a caller compiling an expression writes it.
  void LoadFromText(const String& Text);
  // Lines get the output's text, one entry per line.
  void SaveToStrings(TStrings* Lines) const;
  String GetOutputText() const;

 private:
  TMemoryStream* FInput;
  TMemoryStream* FOutput;
  Integer FPastEnd = 0;  // reads past the end, so that unget_char stays symmetric
};

// A stream on standard input and output (or on the files given).
class TYConStream : public TYStream {
  VYX_CLASS(TYConStream, TYStream)
  static constexpr Integer BufferSize = 2048;

  explicit TYConStream(FILE* In = stdin, FILE* Out = stdout);
  ~TYConStream() override;  // flushes; the files belong to the caller

  // Writes "Fatal error: " and Msg as one line and marks the stream failed; the process goes on.
  void fatal(const String& Msg) override;
  Char get_char() override;
  void unget_char(Char C) override;
  void put_char(Char C) override;
  void yyclear() override;
  void message(const String& Msg) override;

 private:
  FILE* FIn;
  FILE* FOut;
  std::array<Char, BufferSize> FBuf{};
  Integer FBufLen = 0;
  Boolean FInLine = false;  // the last read stopped inside a long line
};

// ---- Semantic values ----

// The value of a grammar symbol: a token's text, or the code of a phrase, which the value owns.
struct TYValue {
  String Text;
  std::unique_ptr<TSegment> Segment;
};

// ---- Lexer ----

// A set of bytes in a transition of the automaton.
struct TYCharSet {
  uint64_t Bits[4] = {0, 0, 0, 0};
  constexpr bool Has(Byte C) const { return (Bits[C >> 6] >> (C & 63)) & 1; }
  constexpr TYCharSet& Add(Byte C) { Bits[C >> 6] |= uint64_t(1) << (C & 63); return *this; }
  constexpr TYCharSet& AddRange(Byte First, Byte Last) {
    for (int C = First; C <= Last; ++C) Add(Byte(C));
    return *this;
  }
  constexpr TYCharSet Inverted() const {
    TYCharSet S;
    for (int I = 0; I < 4; ++I) S.Bits[I] = ~Bits[I];
    return S;
  }
};

struct TYTransition {
  TYCharSet Chars;
  Integer Next;
};

// The automaton of a generated lexer. For state S: marks yyk[yykl[S]..yykh[S]], matches
// yym[yyml[S]..yymh[S]], transitions yyt[yytl[S]..yyth[S]] (empty when low > high).
struct TYLexTables {
  std::span<const Integer> yyk, yym;
  std::span<const TYTransition> yyt;
  std::span<const Integer> yykl, yykh, yyml, yymh, yytl, yyth;
};

class TYLex : public TObject {
  VYX_CLASS(TYLex, TObject)
  static constexpr Integer MaxTokenLength = 255;  // lengths and marks are one byte wide
  static constexpr Integer MaxRules = 256;
  static constexpr Integer MatchStackSize = 1024;

  explicit TYLex(TYStream* Stream);

  virtual Integer yylex() = 0;
  virtual void echo();
  virtual void yymore();
  virtual void yyless(Integer N);
  virtual void reject();
  virtual void returnn(Integer N);
  virtual void return_(Integer N);  // `return` of the lexer actions
  virtual void returnc(Char C);
  virtual void start(Integer State);
  virtual Boolean yywrap();
  virtual TYValue* GetYYlvalPonter() = 0;

  Char get_char();
  void unget_char(Char C);
  void put_char(Char C);
  void fatal(const String& Msg);  // reports through the stream and stops the lexer
  void message(const String& Msg);

  TYStream* GetStream() const { return yystream; }
  Integer GetTextLen() const { return Integer(yytext.size()); }
  // True once a limit was passed or the stream reported a fatal error; yylex then gives 0.
  Boolean yyfailed() const { return FFailed || (yystream && yystream->yyfatal); }

  String yytext;

 protected:
  // The scanning loop over a generated lexer's tables; calls yyaction for the rule found.
  Integer yyrunlex(const TYLexTables& T);
  virtual void yyaction(Integer Rule) = 0;

  void yynew();
  void yyscan();
  void yymark(Integer N);
  void yymatch(Integer N);
  Boolean yyfind(Integer& Rule);
  Boolean yydefault();
  void yyclear();

  TYStream* yystream;
  String yykeep;            // text the next token starts with (yymore)
  Integer yysstate = 0;     // start state
  Integer yylstate = 0;     // 1 at the start of a line
  Integer yystate = 0;
  Char yyactchar = 0;
  Char yylastchar = 0;
  std::array<Integer, MatchStackSize> yystack{};
  Integer yymatches = 0;
  std::array<Byte, MaxRules + 1> yypos{};  // rule N's mark at index N
  Integer yyrule = 0;
  Integer yysleng = 0;
  Boolean yyreject = false;
  Boolean yydone = false;
  Integer yyretval = 0;
  Boolean FFailed = false;
};

// ---- Parser ----

struct TYAction {
  Integer Sym;
  Integer Act;  // > 0 shift to that state, < 0 reduce by -Act, 0 accept
};
struct TYGoto {
  Integer Sym;
  Integer Act;
};
struct TYRule {
  Integer Len;
  Integer Sym;
};

// The tables of a generated parser. For state S: default reduction yyd[S] (0 when none), actions
// yya[yyal[S]..yyah[S]], gotos yyg[yygl[S]..yygh[S]]; rule R's length and nonterminal are yyr[R].
struct TYParseTables {
  std::span<const Integer> yyd;
  std::span<const TYAction> yya;
  std::span<const Integer> yyal, yyah;
  std::span<const TYGoto> yyg;
  std::span<const Integer> yygl, yygh;
  std::span<const TYRule> yyr;
};

class TYParser;
using TYParserErrorEvent = TEvent<void(TYParser*)>;

class TYParser : public TPersistent {
  VYX_CLASS(TYParser, TPersistent)
  VYX_PUBLISHED(TYParser)
  static constexpr Integer StackSize = 1024;
  static constexpr Integer ErrorToken = 256;

  explicit TYParser(TYLex* Lex = nullptr);

  virtual Integer yylex();
  virtual Integer yyparse() = 0;  // 0 accepted, 1 aborted
  virtual void yyerror(const String& Msg);
  virtual void yyclearin();
  virtual void yyaccept();
  virtual void yyabort();
  virtual void yyerrlab();
  virtual void yyerrok();

  TYLex* GetYLex() const { return YLex; }
  void SetYLex(TYLex* Value) { YLex = Value; }
  Integer Getyylineno() const;
  Integer Getyycolno() const;
  Integer GetErrorCount() const { return yynerrs; }

  TYLex* YLex = nullptr;  // not owned; published
  TYParserErrorEvent OnError;

 protected:
  // The parsing loop over a generated parser's tables; calls yyaction for each reduction.
  Integer yyrunparse(const TYParseTables& T);
  virtual void yyaction(Integer Rule) = 0;
  // The lexer's current value, copied on a shift.
  virtual TYValue Getyylval();

  Integer yychar = -1;
  Integer yynerrs = 0;
  Integer yyerrflag = 0;
  YYSFlag yyflag = yyfnone;
  // Stacks: entries 1..yysp are in use.
  std::vector<Integer> yys;
  std::vector<TYValue> yyv;
  Integer yysp = 0;
  TYValue yyval;
};
