#include "VyxWebHTMLLex.h"

#include <memory>
#include <unordered_map>
#include <vector>

VYX_IMPLEMENT_CLASS(TVyxWebHTMLLex)

namespace {
// The attribute lines of the tag being lexed, with the effect SetValue and SetPosition on the
// token's list would have, but found through an index by name instead of a scan of every line:
// one tag with many attributes costs time linear in its size. The lines reach the list at the end.
class TAttributeBuilder {
 public:
  explicit TAttributeBuilder(TStringList* List) : FList(List), FCaseSensitive(List->CaseSensitive()) {}

  // SetValue(Name, Value), then SetPosition(Name, Position).
  void Set(const String& Name, const String& Value, Integer Position) {
    // A name holding '=' matches no line's name part, as in IndexOfName.
    const bool plain = Name.find('=') == String::npos;
    TChain* chain = nullptr;
    if (plain) {
      auto it = FIndex.find(Key(Name));
      if (it != FIndex.end() && it->second.Head != None) chain = &it->second;
    }
    if (!Value.empty()) {
      String line = Name + "=" + Value;
      if (!chain) {
        FLines.push_back({line, 0, None, true});
        const size_t i = FLines.size() - 1;
        TChain& c = FIndex[Key(plain ? Name : Name.substr(0, Name.find('=')))];
        if (c.Head == None) c.Head = i;
        else FLines[c.Tail].Next = i;
        c.Tail = i;
        if (plain) FLines[i].Position = Position;
        return;
      }
      FLines[chain->Head].Text = line;  // the first line of that name wins; its slot is kept
    } else if (chain) {
      FLines[chain->Head].Alive = false;  // an empty value removes the line
      chain->Head = FLines[chain->Head].Next;
      if (chain->Head == None) chain = nullptr;
    }
    if (chain) FLines[chain->Head].Position = Position;
  }

  void Flush() {
    for (const TLine& l : FLines)
      if (l.Alive) FList->AddObject(l.Text, reinterpret_cast<TObject*>(intptr_t(l.Position)));
    FLines.clear();
    FIndex.clear();
  }

 private:
  static constexpr size_t None = size_t(-1);
  struct TLine {
    String Text;
    Integer Position;
    size_t Next;  // the next live line with the same name part
    bool Alive;
  };
  struct TChain {
    size_t Head = None, Tail = None;
  };
  String Key(const String& Name) const { return FCaseSensitive ? Name : AnsiUpperCase(Name); }

  TStringList* FList;
  bool FCaseSensitive;
  std::vector<TLine> FLines;
  std::unordered_map<String, TChain> FIndex;
};
}  // namespace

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
    TAttributeBuilder attrs(tok->Attributes);
    auto done = [&] {
      attrs.Flush();
      return tok.release();
    };
    for (;;) {
      SkipSpaces(Stream);
      if (IsEof(Stream)) return done();
      if (GetNextChar(Stream) == '>') return done();
      BackChar(Stream);
      String attr = GetString(Stream, TSysCharSet{'=', '>'});
      SkipSpaces(Stream);
      if (IsEof(Stream)) return done();
      Char e = GetNextChar(Stream);
      if (e == '>') return done();
      if (e != '=') {
        BackChar(Stream);
        continue;
      }
      SkipSpaces(Stream);
      if (IsEof(Stream)) return done();
      Char first = GetNextChar(Stream);
      Int64 p = quotes.Contains(first) ? Stream->Position() : Stream->Position() - 1;
      BackChar(Stream);
      String value = GetString(Stream, TSysCharSet{'>'});
      attrs.Set(attr, value, Integer(p));
    }
  }
}
