// The XML source lexer: tags (OPEN, CLOSE, EMPTY, COMMENT, TYPE) with their whole inner text, and
// the trimmed texts between them. Elements and attributes are not interpreted.
#pragma once

#include "VyxLex.h"

class TVyxSimpleXMLLex : public TVyxLex {
  VYX_CLASS(TVyxSimpleXMLLex, TVyxLex)
  TVyxSimpleXMLLex() = default;

  // The spaces plus "<" and ">".
  TCharSet GetDelimChars() const override;
  // A TVyxTagToken whose text is the kind and whose one attribute is CONTENT=<what stood between
  // "<" and ">">; a TVyxTextToken; or the end token. The caller owns it.
  TVyxToken* GetToken(TStream* Stream) override;
};

// The kind of a tag from its content: "COMMENT", "CLOSE", "TYPE", "EMPTY" or "OPEN".
String VyxXMLTagKind(const String& Content);
