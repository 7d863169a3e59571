// DrawText: line breaking, the '&' prefix, tabs, ellipses, alignment and DT_CALCRECT.
#include <algorithm>
#include <cstring>

#include "FontEngine.h"
#include "CodePage.h"
#include "GdiInternal.h"

namespace {

struct TLine {
  std::u32string Text;
  std::vector<int> Underlined;  // indexes into Text
  int Width = 0;
  bool More = false;  // text follows that is not shown: the end ellipsis is due even if the line fits
};

class TLayout {
 public:
  TLayout(HDC__* DC, UINT Format, int TabWidth) : FDC(DC), FFormat(Format), FTab(std::max(1, TabWidth)) {
    FFont = VyxDCFont(DC);
  }

  // Width of Text[From, To) with tabs expanded from x = 0 when asked.
  int Width(const std::u32string& Text, size_t From, size_t To) const {
    int x = 0;
    size_t seg = From;
    for (size_t i = From; i < To; ++i) {
      if (Text[i] == U'\t' && (FFormat & DT_EXPANDTABS)) {
        x += Measure(Text, seg, i);
        x = (x / FTab + 1) * FTab;
        seg = i + 1;
      }
    }
    return x + Measure(Text, seg, To);
  }

  // Draws Line at (X, Y), tab segments at their stops.
  void Draw(const TLine& Line, int X, int Y, const RECT* Clip, bool PrefixOnly) const {
    const std::u32string& t = Line.Text;
    size_t seg = 0;
    int x = 0;
    auto flush = [&](size_t To) {
      std::vector<int> ul;
      for (int i : Line.Underlined)
        if (size_t(i) >= seg && size_t(i) < To) ul.push_back(i - int(seg));
      TVyxTextDecor decor{&ul, PrefixOnly};
      VyxExtTextOut(FDC, X + x, Y, Clip ? UINT(ETO_CLIPPED) : 0u, Clip, t.data() + seg, int(To - seg), nullptr,
                    TA_LEFT | TA_TOP, &decor);
      x += Measure(t, seg, To);
    };
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == U'\t' && (FFormat & DT_EXPANDTABS)) {
        flush(i);
        x = (x / FTab + 1) * FTab;
        seg = i + 1;
      }
    }
    flush(t.size());
  }

  const TVyxFontInstance& Font() const { return *FFont; }

 private:
  int Measure(const std::u32string& Text, size_t From, size_t To) const {
    if (To <= From) return 0;
    return FFont->Extent(Text.data() + From, int(To - From)) + FDC->S.CharExtra * int(To - From);
  }

  HDC__* FDC;
  UINT FFormat;
  int FTab;
  std::shared_ptr<TVyxFontInstance> FFont;
};

// Removes the '&' prefixes: "&x" underlines x, "&&" is one '&', a lone '&' at the end goes.
TLine StripPrefix(const std::u32string& P, bool Prefix) {
  TLine l;
  if (!Prefix) {
    l.Text = P;
    return l;
  }
  for (size_t i = 0; i < P.size(); ++i) {
    if (P[i] != U'&') {
      l.Text += P[i];
      continue;
    }
    if (i + 1 >= P.size()) break;
    ++i;
    if (P[i] != U'&') l.Underlined.push_back(int(l.Text.size()));
    l.Text += P[i];
  }
  return l;
}

TLine Sub(const TLine& L, size_t From, size_t To) {
  TLine r;
  r.Text = L.Text.substr(From, To - From);
  for (int i : L.Underlined)
    if (size_t(i) >= From && size_t(i) < To) r.Underlined.push_back(i - int(From));
  return r;
}

bool IsSpace(char32_t C) { return C == U' '; }

// Breaks a paragraph into lines no wider than MaxWidth, at blanks or after a hyphen; the blank at a
// wrap point does not count toward the fit. A run of blanks that does not fit even without that one
// blank becomes a line of its own. A word wider than the line stays whole unless BreakWords (the
// edit-control behaviour).
void Wrap(const TLayout& L, const TLine& P, int MaxWidth, bool BreakWords, std::vector<TLine>& Out) {
  const std::u32string& t = P.Text;
  size_t pos = 0, n = t.size();
  if (n == 0) {
    Out.push_back(P);
    return;
  }
  while (pos < n) {
    size_t end = pos, lastBreak = std::string::npos, lastHyphen = std::string::npos;
    while (end < n) {
      if (IsSpace(t[end])) {
        lastBreak = end;
        ++end;
        continue;
      }
      // The line up to and including this character, without blanks before it counting as a break.
      if (L.Width(t, pos, end + 1) > MaxWidth && end > pos) break;
      if (t[end] == U'-' && end > pos) lastHyphen = end + 1;
      ++end;
    }
    if (end >= n) {
      Out.push_back(Sub(P, pos, n));
      break;
    }
    size_t lineEnd, next;
    bool blankLine = false;
    if (lastBreak != std::string::npos && lastBreak > pos &&
        (lastHyphen == std::string::npos || lastHyphen <= lastBreak)) {
      lineEnd = lastBreak;
      while (lineEnd > pos && IsSpace(t[lineEnd - 1])) --lineEnd;
      next = lastBreak;
      // The blanks from lineEnd to lastBreak, less the one at the wrap point, overflow the line.
      blankLine = lastBreak > lineEnd && L.Width(t, pos, lastBreak) > MaxWidth;
    } else if (lastHyphen != std::string::npos) {
      lineEnd = next = lastHyphen;
    } else if (BreakWords) {
      lineEnd = next = end;
    } else {
      // The long word runs over the edge whole.
      lineEnd = end;
      while (lineEnd < n && !IsSpace(t[lineEnd])) ++lineEnd;
      next = lineEnd;
    }
    while (next < n && IsSpace(t[next])) ++next;
    Out.push_back(Sub(P, pos, lineEnd));
    if (blankLine) Out.push_back(TLine());
    pos = next;
    if (pos >= n) break;
  }
}

// Shortens Line to fit MaxWidth with "..." at the end, or in the middle of a path.
void Ellipsize(const TLayout& L, TLine& Line, int MaxWidth, bool Path) {
  static const std::u32string dots = U"...";
  const std::u32string& t = Line.Text;
  if (L.Width(t, 0, t.size()) <= MaxWidth) return;
  size_t sep = Path ? t.find_last_of(U"\\/") : std::u32string::npos;
  if (sep != std::u32string::npos && sep > 0) {
    std::u32string tail = t.substr(sep);
    size_t k = sep;
    for (; k > 0; --k) {
      std::u32string c = t.substr(0, k) + dots + tail;
      if (L.Width(c, 0, c.size()) <= MaxWidth) break;
    }
    TLine r;
    r.Text = t.substr(0, k) + dots + tail;
    for (int i : Line.Underlined) {
      if (size_t(i) < k) r.Underlined.push_back(i);
      else if (size_t(i) >= sep) r.Underlined.push_back(i - int(sep) + int(k + dots.size()));
    }
    Line = std::move(r);
    return;
  }
  size_t k = t.size();
  for (; k > 0; --k) {
    std::u32string c = t.substr(0, k) + dots;
    if (L.Width(c, 0, c.size()) <= MaxWidth) break;
  }
  TLine r = Sub(Line, 0, k);
  r.Text += dots;
  Line = std::move(r);
}

// Shown receives the first line as drawn (for DT_MODIFYSTRING).
int DoDrawText(HDC__* DC, const std::u32string& Text, RECT* Rect, UINT Format, DRAWTEXTPARAMS* Params,
               std::u32string* Shown = nullptr) {
  if (!DC || !Rect) return 0;
  int tabChars = 8;
  if (Format & DT_TABSTOP) {
    // The tab length sits in the format's second byte, which then holds no flags.
    tabChars = int((Format >> 8) & 0xFF);
    Format &= ~0xFF00u;
    if (tabChars <= 0) tabChars = 8;
  }
  if (Params && Params->iTabLength > 0) tabChars = Params->iTabLength;
  int leftMargin = Params ? Params->iLeftMargin : 0, rightMargin = Params ? Params->iRightMargin : 0;
  if (Params) Params->uiLengthDrawn = UINT(Text.size());

  auto font = VyxDCFont(DC);
  TLayout L(DC, Format, tabChars * std::max(1, font->AveCharWidth));
  int lineH = font->Height + ((Format & DT_EXTERNALLEADING) ? font->ExternalLeading : 0);
  int left = Rect->Left + leftMargin, right = Rect->Right - rightMargin;
  int maxW = right - left;
  bool single = Format & DT_SINGLELINE;
  bool prefix = !(Format & DT_NOPREFIX);
  bool calc = Format & DT_CALCRECT;

  // Paragraphs at CR LF, CR or LF.
  std::vector<TLine> lines;
  if (!Text.empty()) {
    std::vector<std::u32string> paras;
    if (single) {
      paras.push_back(Text);
    } else {
      std::u32string cur;
      for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == U'\r' || Text[i] == U'\n') {
          if (Text[i] == U'\r' && i + 1 < Text.size() && Text[i + 1] == U'\n') ++i;
          paras.push_back(cur);
          cur.clear();
        } else {
          cur += Text[i];
        }
      }
      paras.push_back(cur);
    }
    for (const std::u32string& p : paras) {
      TLine l = StripPrefix(p, prefix);
      if ((Format & DT_WORDBREAK) && !single) Wrap(L, l, maxW, Format & DT_EDITCONTROL, lines);
      else lines.push_back(std::move(l));
    }
  }

  // An edit control shows only whole lines; with an end ellipsis the last one shows that more follows.
  if ((Format & DT_EDITCONTROL) && !single && !calc && !lines.empty()) {
    size_t fit = size_t(std::max(1, (Rect->Bottom - Rect->Top) / std::max(1, lineH)));
    if (fit < lines.size()) {
      if (Format & DT_END_ELLIPSIS) lines[fit - 1].More = true;
      lines.resize(fit);
    }
  }

  bool ellipsis = Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
  int widest = 0;
  for (TLine& l : lines) {
    if (ellipsis) {
      if (l.More) {
        size_t k = l.Text.size();
        while (k > 0 && L.Width(l.Text.substr(0, k) + U"...", 0, k + 3) > maxW) --k;
        l = Sub(l, 0, k);
        l.Text += U"...";
      } else {
        Ellipsize(L, l, maxW, (Format & DT_PATH_ELLIPSIS) != 0);
      }
    }
    l.Width = L.Width(l.Text, 0, l.Text.size());
    widest = std::max(widest, l.Width);
  }

  int height = int(lines.size()) * lineH;
  if (Shown && !lines.empty()) *Shown = lines.front().Text;
  // A single line sits at the bottom, or in the middle rounded down in pixels (half a pixel up);
  // DT_CALCRECT keeps that offset.
  int offset = 0;
  if (single && !lines.empty()) {
    if (Format & DT_BOTTOM) offset = Rect->Bottom - Rect->Top - lineH;
    else if (Format & DT_VCENTER) offset = (Rect->Bottom - Rect->Top - lineH + 1) / 2;
  }
  if (calc) {
    Rect->Right = Rect->Left + leftMargin + widest + rightMargin;
    if (lines.empty()) {
      // An empty text gives an empty rectangle, and still the height of one line.
      Rect->Bottom = Rect->Top;
      return lineH;
    }
    Rect->Bottom = Rect->Top + offset + height;
    return offset + height;
  }
  if (lines.empty()) return lineH;

  int y = Rect->Top + offset;
  const RECT* clip = (Format & DT_NOCLIP) ? nullptr : Rect;
  bool prefixOnly = Format & DT_PREFIXONLY;
  bool hide = Format & DT_HIDEPREFIX;
  int top = y;
  for (TLine& l : lines) {
    int x = left;
    if (Format & DT_CENTER) x = left + (maxW - l.Width) / 2;
    else if (Format & DT_RIGHT) x = right - l.Width;
    if (hide) l.Underlined.clear();
    L.Draw(l, x, y, clip, prefixOnly);
    y += lineH;
  }
  return single ? top - Rect->Top + lineH * int(!lines.empty()) : height;
}

}  // namespace

int DrawText(HDC DC, const char* Text, int Count, RECT* Rect, UINT Format) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect || (!Text && Count != 0)) return 0;
  if (Count < 0) Count = Text ? int(std::strlen(Text)) : 0;
  return DoDrawText(dc, VyxCodePoints(Text, Count), Rect, Format, nullptr);
}

int DrawTextW(HDC DC, const char16_t* Text, int Count, RECT* Rect, UINT Format) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect || (!Text && Count != 0)) return 0;
  if (Count < 0) {
    Count = 0;
    while (Text[Count]) ++Count;
  }
  return DoDrawText(dc, VyxCodePointsW(Text, Count), Rect, Format, nullptr);
}

int DrawTextEx(HDC DC, char* Text, int Count, RECT* Rect, UINT Format, DRAWTEXTPARAMS* Params) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Rect || (!Text && Count != 0)) return 0;
  if (Params && Params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
  if (Count < 0) Count = Text ? int(std::strlen(Text)) : 0;
  std::u32string shown;
  bool modify = (Format & DT_MODIFYSTRING) && (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS));
  int r = DoDrawText(dc, VyxCodePoints(Text, Count), Rect, Format, Params, modify ? &shown : nullptr);
  // As in Windows the buffer must hold Count + 4 characters; the shortened text is NUL-terminated.
  if (modify && !shown.empty()) {
    size_t n = std::min(shown.size(), size_t(Count) + 3);
    for (size_t i = 0; i < n; ++i) Text[i] = WideCharToAnsi(WideChar(shown[i] <= 0xFFFF ? shown[i] : U'?'));
    Text[n] = 0;
  }
  return r;
}
