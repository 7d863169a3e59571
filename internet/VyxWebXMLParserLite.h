// A light, non-validating XML reader: the tag lexer's tokens become a tree of tags. Every end
// tag closes the innermost open tag whatever its name; text is converted from UTF-8 to the code
// page when the XML declaration's encoding says UTF-8 (in any case).
#pragma once

#include "VyxWebXML.h"

namespace VyxWebXMLParserLite {
// UTF-8 as RFC 3629 has it: one to four bytes, overlong forms, surrogates and values above
// U+10FFFF refused. Each bad sequence becomes one '?'; characters above U+FFFF become a
// surrogate pair.
WideString Utf8Decode(const String& S);
// Utf8Decode, then the code page; '?' for a character it lacks.
String Utf8ToAnsi(const String& S);
}  // namespace VyxWebXMLParserLite

class TVyxXMLParserLite : public TObject {
  VYX_CLASS(TVyxXMLParserLite, TObject)
  TVyxXMLParserLite();
  ~TVyxXMLParserLite() override;

  // S converted from UTF-8 when Encoding is "UTF-8" without regard to case; else S.
  virtual String Encode(const String& S);
  // Clears Encoding and XMLTags, then fills the tree from Text; bad markup raises nothing.
  void Parse(const String& Text);

  TVyxXMLTags* GetXMLTags() const { return FXMLTags; }
  TVyxXMLTags* XMLTags() const { return FXMLTags; }
  void SetXMLTags(TVyxXMLTags* Value) { FXMLTags->Assign(Value); }
  const String& GetEncoding() const { return FEncoding; }
  void SetEncoding(const String& Value) { FEncoding = Value; }

 private:
  TVyxXMLTags* FXMLTags;
  String FEncoding;
};
