// The parser base and the parser registry. Parsers are chosen by class (by name, by extension, or
// the default) and every parse returns a new document root that belongs to the caller.
#pragma once

#include "VyxLex.h"
#include "VyxText.h"

class TVyxParser : public TObject {
  VYX_CLASS(TVyxParser, TObject)
  TVyxParser() = default;
  ~TVyxParser() override;

  // Raises EAbstractError here.
  virtual TVyxLexClass GetLexClass();
  // Reads Stream from its position to its end; the caller owns the result. Any callback may be unassigned.
  virtual TVyxParsedTextList* Parse(TStream* Stream, TVyxGraphicErrorEvent OnGraphicError,
                                    TVyxGetVariableEvent OnGetVariable, TVyxEmbdControlEvent OnEmbdControl,
                                    TVyxRepeatEvent OnRepeat);
  // The parser's one lexer, made from GetLexClass on first use (a constructor cannot reach the
  // override) and kept for the parser's lifetime.
  TVyxLex* GetLex();
  TVyxLex* Lex() { return GetLex(); }

 private:
  TVyxLex* FLex = nullptr;
};

using TVyxParserClass = TClass;  // TVyxParser or a descendant

struct TVyxParserRec {
  Boolean Default = false;
  TVyxParserClass ParserClass = nullptr;
  String Extentions;  // the extensions joined with ";"
};

void RegisterParser(TVyxParserClass ParserClass, std::initializer_list<String> Extentions, Boolean Default);
// Frees and removes the first entry of the class; nothing when there is none.
void UnregisterParser(TVyxParserClass ParserClass);
// The TVyxParserRec entries in registration order; read only.
TList* Parsers();
// The first entry marked default, else the first; raises Exception on an empty registry.
TVyxParserClass DefaultParserClass();
// The first class whose extensions contain Ext (upper-cased, as a substring); nullptr when none or Ext is "".
TVyxParserClass GetParser(const String& Ext);
// The registered class of that name (case-insensitive); nullptr when none.
TVyxParserClass FindParserClass(const String& ClassName);
// Builds a parser of the class; the caller owns it.
TVyxParser* CreateParser(TVyxParserClass ParserClass);

// Package start-up and shut-down.
void VyxParserInitialization();
void VyxParserFinalization();
