// The storage XML document: a tree of tags parsed from text and written back as indented lines.
//
// The tree holds names, texts and attribute values as the program's strings. Writing escapes
// markup characters and white space that parsing would fold, writes names that are not XML names
// in an encoded form (_xHHHH_ for each character that may not stand there), and writes the bytes in
// the encoding the header declares; parsing undoes all of it, so every string read back is the one
// written.
#pragma once

#include "Classes.h"

class TVyxStorXMLTags;

// What an XML declaration's encoding means for the bytes of a file, for reading and writing alike.
enum class TVyxStorXMLCharset {
  Utf8,         // also what a document without a declaration is
  Utf16,        // "UTF-16": little-endian, written after a byte-order mark
  Utf16LE,      // "UTF-16LE", without the mark
  Utf16BE,      // "UTF-16BE"
  Windows1252,  // the program's own code page
  Latin1,       // ISO-8859-1
  Ascii,        // US-ASCII
  Other         // a name not known here: written as ASCII, which nearly every encoding contains
};
// Names compare without regard to case, with or without the hyphen ("UTF8" is UTF-8).
TVyxStorXMLCharset VyxStorXMLCharsetOf(const String& Declared);
// The encoding name declared in a header line such as <?xml version="1.0" encoding="UTF-8"?>;
// "" when it declares none.
String VyxStorXMLDeclaredEncoding(const String& Header);
// The program's text as bytes of the charset; a character the charset lacks becomes &#xHHHH;.
// Meant for written markup, where such a reference reads back as the character.
String VyxStorXMLToCharset(const String& Text, TVyxStorXMLCharset Charset);

// The deepest nesting Parse accepts; deeper text raises EReadError.
constexpr size_t VyxStorXMLMaxDepth = 256;

class TVyxStorXMLTag : public TCollectionItem {
  VYX_CLASS(TVyxStorXMLTag, TCollectionItem)
  VYX_PUBLISHED(TVyxStorXMLTag)
  explicit TVyxStorXMLTag(TCollection* Collection);
  ~TVyxStorXMLTag() override;
  void Assign(TPersistent* Source) override;

  const String& GetName() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  TStringList* GetAttributes() const { return FAttributes; }
  // Copies the lines and quotes their values.
  void SetAttributes(TStringList* List);
  TStringList* GetExAttributes() const { return FExAttributes; }
  void SetExAttributes(TStringList* List);
  TVyxStorXMLTags* GetSubTags() const { return FSubTags; }
  void SetSubTags(TVyxStorXMLTags* Tags);
  void SetQuotes();
  // The value of the attribute, quotes included; "" when there is none.
  String GetAttribute(const String& Name) const;
  // Quotes Value and stores it under Name; an empty Value removes the attribute.
  void SetAttribute(const String& Name, const String& Value);

 private:
  String FName;
  String FText;
  TStringList* FExAttributes;
  TStringList* FAttributes;
  TVyxStorXMLTags* FSubTags;
};

class TVyxStorXMLTags : public TCollection {
  VYX_CLASS(TVyxStorXMLTags, TCollection)
  TVyxStorXMLTags();
  TVyxStorXMLTag* Add() { return static_cast<TVyxStorXMLTag*>(TCollection::Add()); }
  TVyxStorXMLTag* GetItems(Integer Index) const { return static_cast<TVyxStorXMLTag*>(GetItem(Index)); }
  TVyxStorXMLTag* Items(Integer Index) const { return GetItems(Index); }
  // The first direct tag of that name, else (Recursive) the first found below, level by level.
  TVyxStorXMLTag* FindByName(const String& Name, bool CaseSensitive, bool Recursive) const;
};

class TVyxStorXML : public TObject {
  VYX_CLASS(TVyxStorXML, TObject)
  TVyxStorXML();
  ~TVyxStorXML() override;

  void Clear();
  void Parse(const String& Text);
  void SaveTag(TVyxStorXMLTag* Tag, TStrings* Strings, Integer Level);
  void SaveToStrings(TStrings* Strings);
  // The lines joined with CR LF, in the encoding the header declares (UTF-8 when it declares
  // none), written to a temporary file that replaces FileName when complete.
  void SaveToFile(const String& FileName);
  // The bytes SaveToFile writes.
  String SaveToText();
  // Converts source text into the program's strings, from the encoding the declaration names.
  virtual String Encode(const String& S);
  // Whether the text written for Header is UTF-8.
  bool HeaderIsUtf8() const;
  // The encoding the text written for Header is in.
  TVyxStorXMLCharset HeaderCharset() const;

  void SetEncoding(const String& Value) { Encoding = Value; }
  void SetXMLStorTags(TVyxStorXMLTags* Tags) { XMLStorTags->Assign(Tags); }

  TVyxStorXMLTags* XMLStorTags;
  // Off: a tag whose name is empty or blank is not written. On: such a name is written encoded
  // (empty as _x0000_, each blank as _x0020_), and Parse reads it back.
  bool WriteBlankNames = false;
  String Encoding;
  String Header;
  String Footer;

 private:
  bool FReadAsUtf8 = false;  // the source came as UTF-16 and Parse turned it into UTF-8
};

// The escapes the document uses, for callers that build or check text themselves.
String VyxStorXMLEscape(const String& S, bool InAttribute);
String VyxStorXMLUnescape(const String& S);
String VyxStorXMLEncodeName(const String& Name);
String VyxStorXMLDecodeName(const String& Name);
