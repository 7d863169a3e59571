#include "VyxWebHTMLLex.h"

#include <memory>

VYX_IMPLEMENT_CLASS(TVyxWebHTMLLex)

TSysCharSet TVyxWebHTMLLex::GetDelimChars() const { return TSysCharSet{'<', '=', '>'} + GetSpaceChars(); }

TVyxWebTagToken* TVyxWebHTMLLex::NewTagToken(const String& Name) { return new TVyxWebTagToken(Name); }
TVyxWebTextToken* TVyxWebHTMLLex::NewTextToken(const String& Text) { return new TVyxWebTextToken(Text); }
TVyxWebToken* TVyxWebHTMLLex::NewEofToken() { return new TVyxWebEofToken; }

TVyxWebToken* TVyxWebHTMLLex::GetToken(TStream* Stream) {
  const TSysCharSet spaces = GetSpaceChars();
  const TSysCharSet quotes = GetQuoteChars();
  // A run of NUL bytes yields no token: loop rather than recurse, so hostile input cannot
  // exhaust the stack.
  for (;;) {
    if (IsEof(Stream)) return NewEofToken();
    Char c = GetNextChar(Stream);
    if (spaces.Contains(c)) {
      BackChar(Stream);
      SkipSpaces(Stream);
      return NewTextToken(" ");
    }
    if (c != '<') {
      BackChar(Stream);
      String w = GetWord(Stream, TSysCharSet{'<'});
      if (!w.empty()) return NewTextToken(w);
      continue;
    }
    const TSysCharSet nameDelims{'>', '"', '\''};
    String name = GetWord(Stream, nameDelims);
    if (name.empty() && !IsEof(Stream)) {
      if (GetNextChar(Stream) == '/') name = "/" + GetWord(Stream, nameDelims);
    }
    if (IsEof(Stream)) return NewEofToken();

    if (name.compare(0, 3, "!--") == 0) {
      std::unique_ptr<TVyxWebTagToken> tok(NewTagToken("!--"));
      if (name.find("--", 3) != String::npos) {
        if (GetNextChar(Stream) == '>') return tok.release();
        BackChar(Stream);
      }
      String buf = "   ";
      while (!IsEof(Stream) && buf.compare(buf.size() - 3, 3, "-->") != 0) buf += GetNextChar(Stream);
      buf.pop_back();
      tok->Attributes->Add(buf);
      return tok.release();
    }

    std::unique_ptr<TVyxWebTagToken> tok(NewTagToken(name));
    for (;;) {
      SkipSpaces(Stream);
      if (IsEof(Stream)) return tok.release();
      if (GetNextChar(Stream) == '>') return tok.release();
      BackChar(Stream);
      String attr = GetString(Stream, TSysCharSet{'=', '>'});
      SkipSpaces(Stream);
      if (IsEof(Stream)) return tok.release();
      Char e = GetNextChar(Stream);
      if (e == '>') return tok.release();
      if (e != '=') {
        BackChar(Stream);
        continue;
      }
      SkipSpaces(Stream);
      if (IsEof(Stream)) return tok.release();
      Char first = GetNextChar(Stream);
      Int64 p = quotes.Contains(first) ? Stream->Position() : Stream->Position() - 1;
      BackChar(Stream);
      String value = GetString(Stream, TSysCharSet{'>'});
      tok->Attributes->SetValue(attr, value);
      tok->SetPosition(attr, Integer(p));
    }
  }
}
