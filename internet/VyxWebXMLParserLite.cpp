/*
 * Turns markup text into a tree of tags. Parse copies the text into a stream, pulls tokens from
 * the lexer one at a time and hangs them below the current tag, with a stack of ancestors instead
 * of recursion. Names and text pass through Encode, which reads FEncoding, so an XML declaration
 * affects only the tokens after it.
 */
#include "VyxWebXMLParserLite.h"

#include <memory>
#include <vector>

#include "CodePage.h"
#include "VyxFSSupport.h"
#include "VyxWebHTMLLex.h"

VYX_IMPLEMENT_CLASS(TVyxXMLParserLite)

namespace VyxWebXMLParserLite {

namespace {
bool IsCont(unsigned char C) { return (C & 0xC0) == 0x80; }
}  // namespace

WideString Utf8Decode(const String& S) {
  WideString r;
  r.reserve(S.size());
  size_t i = 0, n = S.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(S[i]);
    if (c < 0x80) {
      r += WideChar(c);
      ++i;
      continue;
    }
    // Length and the range the second byte must lie in (this refuses overlong forms, surrogates
    // and values above U+10FFFF).
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    if (len == 0) {  // a stray continuation byte or a lead that never starts a valid sequence
      r += u'?';
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(S[i + k]);
      if (k == 1 ? (d < lo || d > hi) : !IsCont(d)) break;
      cp = (cp << 6) | (d & 0x3F);
    }
    // k counts the bytes accepted so far, so decoding resumes at the byte that broke the sequence:
    // E2 82 41 gives '?' and then 'A'.
    if (k < len) {  // cut short or broken: the valid start of it stands for one '?'
      r += u'?';
      i += k;
      continue;
    }
    // UTF-16 needs two units here. F0 9F 98 80 is U+1F600; less 0x10000 that is 0xF600, whose
    // upper bits give D83D and lower ten bits DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r += WideChar(0xD800 + (cp >> 10));
      r += WideChar(0xDC00 + (cp & 0x3FF));
    } else {
      r += WideChar(cp);
    }
    i += len;
  }
  return r;
}

String Utf8ToAnsi(const String& S) {
  WideString w = Utf8Decode(S);
  String r;
  r.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    WideChar c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF) {  // a pair from Utf8Decode: no code-page form
      r += '?';
      // Skips the low half too, so that one character gives one '?', not two.
      ++i;
      continue;
    }
    r += WideCharToAnsi(c);
  }
  return r;
}

}  // namespace VyxWebXMLParserLite

TVyxXMLParserLite::TVyxXMLParserLite() : FXMLTags(new TVyxXMLTags) {}

TVyxXMLParserLite::~TVyxXMLParserLite() { delete FXMLTags; }

String TVyxXMLParserLite::Encode(const String& S) {
  if (SameText(FEncoding, "UTF-8")) return VyxWebXMLParserLite::Utf8ToAnsi(S);
  return S;
}

void TVyxXMLParserLite::Parse(const String& Text) {
  FEncoding.clear();
  FXMLTags->Clear();
  TMemoryStream stream;
  VyxWebStringToStream(&stream, Text);
  // The lexer reads from the current position and takes position >= size as the end, so the stream
  // must be rewound first.
  stream.SetPosition(0);
  TVyxWebHTMLLex lex;
  TVyxXMLTag* current = nullptr;
  TVyxXMLTags* tags = FXMLTags;
  std::vector<TVyxXMLTag*> open;  // the ancestors of current
  for (;;) {
    std::unique_ptr<TVyxWebToken> token(lex.GetToken(&stream));
    if (!token || token->TokenType == ttEOF) break;
    if (token->TokenType == ttTEXT) {
      // Text outside every tag is dropped; inside one, the pieces around child tags join into a
      // single string.
      if (current) current->FText += Encode(static_cast<TVyxWebTextToken*>(token.get())->Text);
      continue;
    }
    auto* tag = dynamic_cast<TVyxWebTagToken*>(token.get());
    if (!tag || tag->Text.empty()) continue;
    const String& name = tag->Text;
    if (name[0] == '!') {
      if (name.compare(0, 3, "!--") != 0 && current) current->FExAttributes->Add(name);
    } else if (name[0] == '?') {
      if (SameText(name, "?XML")) {
        FEncoding.clear();
        TStringList* a = tag->Attributes;
        for (Integer i = 0; i < a->Count(); ++i) {
          if (SameText(a->Names(i), "ENCODING")) {
            FEncoding = a->ValueFromIndex(i);
            break;
          }
        }
      }
    } else if (name[0] == '/') {
      // An end tag with nothing open is ignored.
      if (!current) continue;
      if (open.empty()) {
        current = nullptr;
        tags = FXMLTags;
      } else {
        current = open.back();
        open.pop_back();
        tags = static_cast<TVyxXMLTags*>(current->Collection());
      }
    } else {
      // For <a><b>, b arrives while a is current: a goes onto the stack and b into a's FSubTags.
      // With no current tag, tags is still the root collection.
      if (current) {
        open.push_back(current);
        tags = current->FSubTags;
      }
      current = tags->Add();
      current->FName = Encode(name);
      current->FAttributes->Assign(tag->Attributes);
    }
  }
}
