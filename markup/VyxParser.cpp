/*
 * Keeps the list of registered parser classes and builds parsers from them. RegisterParser and
 * Parsers create the list on demand, so a unit may register before the package start-up has run.
 * The lookups walk it in registration order and return a class, which CreateParser turns into an
 * object; that object makes its own lexer when first asked.
 */
#include "VyxParser.h"

VYX_IMPLEMENT_CLASS(TVyxParser)

namespace {

TList* ParserList = nullptr;

TVyxParserRec* Entry(Integer I) { return static_cast<TVyxParserRec*>(ParserList->Get(I)); }

}  // namespace

TVyxParser::~TVyxParser() { delete FLex; }

TVyxLexClass TVyxParser::GetLexClass() { throw EAbstractError("Abstract Error"); }

TVyxParsedTextList* TVyxParser::Parse(TStream*, TVyxGraphicErrorEvent, TVyxGetVariableEvent, TVyxEmbdControlEvent,
                                      TVyxRepeatEvent) {
  throw EAbstractError("Abstract Error");
}

TVyxLex* TVyxParser::GetLex() {
  if (!FLex) {
    TVyxLexClass C = GetLexClass();
    // The check precedes Create because the static_cast below would accept an object of any class.
    if (!C || !C->InheritsFrom(TVyxLex::StaticClass())) throw EInvalidCast("Invalid class typecast");
    FLex = static_cast<TVyxLex*>(C->Create());
  }
  return FLex;
}

void RegisterParser(TVyxParserClass ParserClass, std::initializer_list<String> Extentions, Boolean Default) {
  if (!ParserList) VyxParserInitialization();
  auto* R = new TVyxParserRec;
  R->Default = Default;
  R->ParserClass = ParserClass;
  for (const String& E : Extentions) {
    // Comparing addresses tells the first element from the rest, so {"A", "B"} is joined as "A;B"
    // with no leading separator.
    if (&E != Extentions.begin()) R->Extentions += ';';
    R->Extentions += E;
  }
  // The old default gives way before the new record joins the list, so R can't clear its own mark
  // and at most one entry stays default.
  if (Default)
    for (Integer I = 0; I < ParserList->Count(); ++I)
      if (Entry(I)->Default) {
        Entry(I)->Default = false;
        break;
      }
  ParserList->Add(R);
}

void UnregisterParser(TVyxParserClass ParserClass) {
  if (!ParserList) return;
  for (Integer I = 0; I < ParserList->Count(); ++I) {
    TVyxParserRec* R = Entry(I);
    if (R->ParserClass == ParserClass) {
      ParserList->Delete(I);
      delete R;
      return;
    }
  }
}

TList* Parsers() {
  if (!ParserList) VyxParserInitialization();
  return ParserList;
}

TVyxParserClass DefaultParserClass() {
  TList* L = Parsers();
  if (L->Count() == 0) throw Exception("Don't have any registered parser...");
  for (Integer I = 0; I < L->Count(); ++I)
    if (Entry(I)->Default) return Entry(I)->ParserClass;
  return Entry(0)->ParserClass;
}

TVyxParserClass GetParser(const String& Ext) {
  if (Ext.empty()) return nullptr;
  const String U = AnsiUpperCase(Ext);
  TList* L = Parsers();
  // When several entries match, the one registered first wins; "tx" already finds an entry holding
  // "TXT".
  for (Integer I = 0; I < L->Count(); ++I)
    if (Pos(U, AnsiUpperCase(Entry(I)->Extentions)) > 0) return Entry(I)->ParserClass;
  return nullptr;
}

TVyxParserClass FindParserClass(const String& ClassName) {
  TList* L = Parsers();
  for (Integer I = 0; I < L->Count(); ++I)
    if (AnsiSameText(Entry(I)->ParserClass->ClassName(), ClassName)) return Entry(I)->ParserClass;
  return nullptr;
}

TVyxParser* CreateParser(TVyxParserClass ParserClass) {
  if (!ParserClass || !ParserClass->InheritsFrom(TVyxParser::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  return static_cast<TVyxParser*>(ParserClass->Create());
}

void VyxParserInitialization() {
  if (!ParserList) ParserList = new TList;
}

// Each pass unregisters the class of entry 0, whose first entry is entry 0 itself, so the list
// shrinks every time and the records are freed before the list.
void VyxParserFinalization() {
  if (!ParserList) return;
  while (ParserList->Count() > 0) UnregisterParser(Entry(0)->ParserClass);
  FreeAndNil(ParserList);
}
