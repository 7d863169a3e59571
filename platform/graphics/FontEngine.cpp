// Face lookup (fontconfig), glyphs and metrics (FreeType), and the caches behind the text functions.
#include "FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <tuple>

#include "CodePage.h"
#include "GdiInternal.h"
#include "SysUtils.h"

// An opened face file. FreeType lets one thread at a time use a face (its glyph slot and its active
// size), so every use goes through Lock; each instance owns an FT_Size of its own on the face.
struct TVyxFace {
  std::mutex Lock;
  FT_Face Face = nullptr;
  ~TVyxFace();
};

namespace {

using TInstanceKey = std::tuple<std::string, int, int, int, bool, bool, bool, bool, bool, int, String>;

// The library is created once and never destroyed: faces held by stock objects may outlive any
// static destructor order.
// Locks are taken in this order: Lock, an instance's FLock, a face's Lock, LibLock.
struct TEngine {
  std::mutex Lock;     // the caches below
  std::mutex LibLock;  // the FT_Library: opening and closing faces
  FT_Library Lib = nullptr;
  bool FcReady = false;
  struct TMatch {
    std::string File;
    int Index = 0;
    String Family;
    int FcWeight = FC_WEIGHT_REGULAR;
    int FcSlant = FC_SLANT_ROMAN;
    bool Mono = false;
  };
  std::map<std::tuple<String, bool, bool, bool>, TMatch> Matches;
  std::map<std::pair<std::string, int>, std::weak_ptr<TVyxFace>> Faces;
  // Every instance still alive, held by an HFONT or by Recent, so that equal LOGFONTs share one.
  struct TEntry;
  using TInstances = std::map<TInstanceKey, TEntry>;
  // The instances kept alive after their fonts are gone, most recently asked for first.
  struct TRecent {
    TInstances::iterator Entry;
    std::shared_ptr<TVyxFontInstance> Inst;
  };
  struct TEntry {
    std::weak_ptr<TVyxFontInstance> Inst;
    bool InRecent = false;
    std::list<TRecent>::iterator Pos;
  };
  TInstances Instances;
  std::list<TRecent> Recent;
  size_t PruneAt = 256;
  uint64_t Realizations = 0, FaceOpens = 0;
};

TEngine& Engine() {
  static TEngine* E = [] {
    auto* e = new TEngine;
    FT_Init_FreeType(&e->Lib);
    e->FcReady = FcInit();
    return e;
  }();
  return *E;
}

String Lower(const String& S) {
  String r = S;
  CharLowerBuff1252(r.data(), r.size());
  return r;
}

struct TMapEntry {
  const char* Name;
  const char* Families[2];
  int Family;
};
// Windows faces and the installed families that stand in for them, first choice first.
const TMapEntry FaceMap[] = {
    {"ms sans serif", {"Liberation Sans", "DejaVu Sans"}, FF_SWISS},
    {"ms shell dlg", {"Liberation Sans", "DejaVu Sans"}, FF_SWISS},
    {"ms shell dlg 2", {"Liberation Sans", "DejaVu Sans"}, FF_SWISS},
    {"arial", {"Liberation Sans", "DejaVu Sans"}, FF_SWISS},
    {"tahoma", {"Liberation Sans", "DejaVu Sans"}, FF_SWISS},
    {"verdana", {"Liberation Sans", "DejaVu Sans"}, FF_SWISS},
    {"times new roman", {"Liberation Serif", "DejaVu Serif"}, FF_ROMAN},
    {"courier new", {"Liberation Mono", "DejaVu Sans Mono"}, FF_MODERN},
    {"courier", {"Liberation Mono", "DejaVu Sans Mono"}, FF_MODERN},
};

const TMapEntry* FindMapped(const String& Face) {
  String l = Lower(Face);
  for (const TMapEntry& e : FaceMap)
    if (l == e.Name) return &e;
  return nullptr;
}

String FcString(FcPattern* P, const char* Object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(P, Object, 0, &s) != FcResultMatch || !s) return String();
  return Utf8ToAnsi(reinterpret_cast<const char*>(s));
}

// fontconfig's best match for a family and style; Exact asks that the family be the one named.
bool FcMatchFamily(const String& Family, bool Bold, bool Italic, bool Mono, bool Exact, TEngine::TMatch& Out) {
  FcPattern* p = FcPatternCreate();
  if (!Family.empty()) {
    UTF8String u = UTF8Encode(Family);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(u.c_str()));
  }
  if (Mono) FcPatternAddInteger(p, FC_SPACING, FC_MONO);
  FcPatternAddInteger(p, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r = FcResultNoMatch;
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  FcPatternDestroy(p);
  if (!m) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
    Out.File = reinterpret_cast<const char*>(file);
    Out.Family = FcString(m, FC_FAMILY);
    int v = 0;
    Out.Index = FcPatternGetInteger(m, FC_INDEX, 0, &v) == FcResultMatch ? v : 0;
    Out.FcWeight = FcPatternGetInteger(m, FC_WEIGHT, 0, &v) == FcResultMatch ? v : FC_WEIGHT_REGULAR;
    Out.FcSlant = FcPatternGetInteger(m, FC_SLANT, 0, &v) == FcResultMatch ? v : FC_SLANT_ROMAN;
    Out.Mono = FcPatternGetInteger(m, FC_SPACING, 0, &v) == FcResultMatch && v == FC_MONO;
    ok = !Exact || SameText(Out.Family, Family);
  }
  FcPatternDestroy(m);
  return ok;
}

// Under Engine().Lock.
TEngine::TMatch Match(TEngine& E, const String& Face, bool Bold, bool Italic, bool Mono) {
  auto key = std::make_tuple(Lower(Face), Bold, Italic, Mono);
  auto it = E.Matches.find(key);
  if (it != E.Matches.end()) return it->second;
  TEngine::TMatch m;
  bool found = false;
  if (E.FcReady) {
    String face = Face.empty() ? String("MS Sans Serif") : Face;
    if (const TMapEntry* e = FindMapped(face)) {
      for (const char* fam : e->Families)
        if ((found = FcMatchFamily(fam, Bold, Italic, false, true, m))) break;
    }
    if (!found) found = FcMatchFamily(face, Bold, Italic, Mono, false, m);
  }
  if (!found) m = TEngine::TMatch{};
  E.Matches.emplace(key, m);
  return m;
}

inline int RoundDiv(long long A, long long B) {
  // Rounded A / B for B > 0, halves away from zero.
  return int(A >= 0 ? (A + B / 2) / B : -((-A + B / 2) / B));
}

// The face file at File and Index, opened once however many instances use it. Under Engine().Lock.
std::shared_ptr<TVyxFace> OpenFace(TEngine& E, const std::string& File, int Index) {
  if (!E.Lib || File.empty()) return nullptr;
  auto key = std::make_pair(File, Index);
  auto it = E.Faces.find(key);
  if (it != E.Faces.end())
    if (auto face = it->second.lock()) return face;
  auto face = std::make_shared<TVyxFace>();
  {
    std::lock_guard<std::mutex> g(E.LibLock);
    if (FT_New_Face(E.Lib, File.c_str(), Index, &face->Face)) face->Face = nullptr;
  }
  ++E.FaceOpens;
  if (!face->Face) return nullptr;
  for (auto i = E.Faces.begin(); i != E.Faces.end();) i = i->second.expired() ? E.Faces.erase(i) : std::next(i);
  E.Faces[key] = face;
  return face;
}

// Moves the entry to the front of the recent list and trims the list to its bounds. Trimmed
// instances go to Dropped, to be released once Engine().Lock is let go. Under Engine().Lock.
void Touch(TEngine& E, TEngine::TInstances::iterator It, const std::shared_ptr<TVyxFontInstance>& Inst,
           std::vector<std::shared_ptr<TVyxFontInstance>>& Dropped) {
  TEngine::TEntry& e = It->second;
  if (e.InRecent) {
    E.Recent.splice(E.Recent.begin(), E.Recent, e.Pos);
  } else {
    E.Recent.push_front({It, Inst});
    e.InRecent = true;
    e.Pos = E.Recent.begin();
  }
  size_t bytes = 0;
  for (const TEngine::TRecent& r : E.Recent) bytes += r.Inst->CachedBytes();
  // The instance just asked for always stays.
  while (E.Recent.size() > 1 && (E.Recent.size() > VyxFontCacheCount || bytes > VyxFontCacheBytes)) {
    TEngine::TRecent& last = E.Recent.back();
    bytes -= last.Inst->CachedBytes();
    last.Entry->second.InRecent = false;
    Dropped.push_back(std::move(last.Inst));
    E.Recent.pop_back();
  }
}

// Forgets entries whose instance is gone, once the map has grown well past what is alive.
void Prune(TEngine& E) {
  if (E.Instances.size() <= E.PruneAt) return;
  for (auto i = E.Instances.begin(); i != E.Instances.end();)
    i = !i->second.InRecent && i->second.Inst.expired() ? E.Instances.erase(i) : std::next(i);
  E.PruneAt = std::max<size_t>(256, E.Instances.size() * 2);
}

}  // namespace

TVyxFace::~TVyxFace() {
  if (!Face) return;
  std::lock_guard<std::mutex> g(Engine().LibLock);
  FT_Done_Face(Face);
}

class TVyxFontInstance::TFaceUse {
 public:
  explicit TFaceUse(TVyxFontInstance& I) : FInst(I) {}
  // The face ready to load glyphs at the instance's size; nullptr when the instance has no face.
  FT_Face Face() {
    if (!FInst.FFace) return nullptr;
    if (!FLock.owns_lock()) {
      FLock = std::unique_lock<std::mutex>(FInst.FFace->Lock);
      FT_Activate_Size(static_cast<FT_Size>(FInst.FSize));
    }
    return FInst.FFace->Face;
  }

 private:
  TVyxFontInstance& FInst;
  std::unique_lock<std::mutex> FLock;
};

// ---- Public helpers ----

String VyxMappedFamily(const String& FaceName) {
  if (const TMapEntry* e = FindMapped(FaceName)) return e->Families[0];
  return FaceName;
}

std::u32string VyxCodePoints(const char* Text, int Count) {
  std::u32string r;
  if (!Text || Count <= 0) return r;
  r.resize(size_t(Count));
  for (int i = 0; i < Count; ++i) r[size_t(i)] = char32_t(AnsiCharToWide(Text[i]));
  return r;
}

std::u32string VyxCodePointsW(const char16_t* Text, int Count) {
  std::u32string r;
  if (!Text || Count <= 0) return r;
  r.reserve(size_t(Count));
  for (int i = 0; i < Count; ++i) {
    char32_t c = Text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < Count && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(Text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    r.push_back(c);
  }
  return r;
}

// ---- Realizing a font ----

std::shared_ptr<TVyxFontInstance> VyxRealizeFont(const LOGFONTA& Log) {
  TEngine& E = Engine();
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, Log.lfFaceName, LF_FACESIZE);
  String face = name;
  int weight = Log.lfWeight <= 0 ? FW_NORMAL : std::min<int>(Log.lfWeight, 1000);
  bool bold = weight >= FW_SEMIBOLD, italic = Log.lfItalic != 0;
  bool mono = (Log.lfPitchAndFamily & 3) == FIXED_PITCH || (Log.lfPitchAndFamily & 0xF0) == FF_MODERN;
  bool aa = Log.lfQuality != NONANTIALIASED_QUALITY;

  // Declared before the lock so that instances trimmed from the cache are released after it.
  std::vector<std::shared_ptr<TVyxFontInstance>> dropped;
  std::lock_guard<std::mutex> g(E.Lock);
  TEngine::TMatch m = Match(E, face, bold, italic, mono);
  // Everything the instance's metrics, glyphs and reported name depend on: the name keeps its case,
  // since GetTextFace gives it back as asked. The escapement does not enter; rotated glyphs are
  // rendered from the same instance.
  TInstanceKey key(m.File, m.Index, int(Log.lfHeight), int(Log.lfWidth), bold, italic, aa, Log.lfUnderline != 0,
                   Log.lfStrikeOut != 0, weight, face);
  auto it = E.Instances.find(key);
  if (it != E.Instances.end())
    if (auto inst = it->second.Inst.lock()) {
      Touch(E, it, inst, dropped);
      return inst;
    }

  std::shared_ptr<TVyxFontInstance> f(new TVyxFontInstance);
  ++E.Realizations;
  f->FFace = OpenFace(E, m.File, m.Index);
  std::unique_lock<std::mutex> faceLock;
  FT_Face ft = nullptr;
  if (f->FFace) {
    faceLock = std::unique_lock<std::mutex>(f->FFace->Lock);
    FT_Size size = nullptr;
    if (FT_New_Size(f->FFace->Face, &size) == 0) {
      f->FSize = size;
      FT_Activate_Size(size);
      ft = f->FFace->Face;
    } else {
      faceLock.unlock();
      f->FFace.reset();
    }
  }
  f->FilePath = m.File;
  const TMapEntry* mapped = FindMapped(face.empty() ? String("MS Sans Serif") : face);
  f->FaceName = mapped && !face.empty() ? face : (m.Family.empty() ? face : m.Family);
  f->Family = mapped ? mapped->Family : (m.Mono ? FF_MODERN : FF_SWISS);
  f->FixedPitch = m.Mono || (mapped && mapped->Family == FF_MODERN);
  f->Weight = weight;
  f->Italic = italic;
  f->Underline = Log.lfUnderline != 0;
  f->StrikeOut = Log.lfStrikeOut != 0;
  f->Antialiased = aa;
  f->CharSet = Log.lfCharSet == DEFAULT_CHARSET ? int(ANSI_CHARSET) : int(Log.lfCharSet);
  // The face's own style decides: fontconfig's match reports the weight and slant asked for when it
  // plans to embolden or slant a face itself.
  bool faceBold = false, faceItalic = false;
  if (ft) {
    faceBold = ft->style_flags & FT_STYLE_FLAG_BOLD;
    faceItalic = ft->style_flags & FT_STYLE_FLAG_ITALIC;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)))
      faceBold = faceBold || os2->usWeightClass >= FW_SEMIBOLD;
  }
  f->SyntheticBold = bold && !faceBold;
  f->SyntheticItalic = italic && !faceItalic;

  // Design metrics, with fall-backs for faces without an OS/2 table.
  int upem = 2048, winAsc = 1854, winDesc = 434, hAsc = 1854, hDesc = -434, gap = 67, avg = 0, maxAdv = 0;
  int strikePos = 0, strikeSize = 0, ulPos = -217, ulSize = 150;
  if (ft) {
    upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    hAsc = ft->ascender;
    hDesc = ft->descender;
    gap = std::max(0, ft->height - (ft->ascender - ft->descender));
    maxAdv = ft->max_advance_width;
    ulPos = ft->underline_position;
    ulSize = ft->underline_thickness;
    winAsc = hAsc;
    winDesc = -hDesc;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        winAsc = os2->usWinAscent;
        winDesc = os2->usWinDescent;
      }
      avg = os2->xAvgCharWidth;
      strikePos = os2->yStrikeoutPosition;
      strikeSize = os2->yStrikeoutSize;
    }
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA))) gap = hhea->Line_Gap;
  }
  int ppem;
  if (Log.lfHeight < 0) ppem = -Log.lfHeight;
  else if (Log.lfHeight > 0) ppem = std::max(1, RoundDiv(int64_t(Log.lfHeight) * upem, winAsc + winDesc));
  else ppem = 12;  // no height asked for: about 9 points
  ppem = std::min(ppem, 16384);
  int xppem = ppem;
  if (Log.lfWidth > 0 && avg > 0) xppem = std::max(1, RoundDiv(int64_t(Log.lfWidth) * upem, avg));
  if (ft) FT_Set_Pixel_Sizes(ft, FT_UInt(std::min(xppem, 16384)), FT_UInt(ppem));
  f->Ppem = ppem;
  f->Ascent = RoundDiv(int64_t(winAsc) * ppem, upem);
  f->Descent = RoundDiv(int64_t(winDesc) * ppem, upem);
  f->Height = f->Ascent + f->Descent;
  f->InternalLeading = std::max(0, f->Height - ppem);
  f->ExternalLeading = std::max(0, RoundDiv(int64_t(hAsc - hDesc + gap - winAsc - winDesc) * ppem, upem));
  f->MaxCharWidth = RoundDiv(int64_t(maxAdv) * xppem, upem) + (f->SyntheticBold ? 1 : 0);
  f->UnderlineThickness = std::max(1, RoundDiv(int64_t(ulSize) * ppem, upem));
  f->UnderlineOffset = std::max(0, RoundDiv(int64_t(-ulPos) * ppem, upem) - f->UnderlineThickness / 2);
  if (f->UnderlineOffset + f->UnderlineThickness > f->Descent)
    f->UnderlineOffset = std::max(0, f->Descent - f->UnderlineThickness);
  if (strikeSize > 0) {
    f->StrikeThickness = std::max(1, RoundDiv(int64_t(strikeSize) * ppem, upem));
    f->StrikeOffset = std::max(1, RoundDiv(int64_t(strikePos) * ppem, upem));
  } else {
    f->StrikeThickness = f->UnderlineThickness;
    f->StrikeOffset = std::max(1, f->Ascent * 3 / 10);
  }
  if (faceLock.owns_lock()) faceLock.unlock();
  // The average width needs the glyphs, so it is taken after the instance exists (and before any
  // other thread can see it).
  f->AveCharWidth = avg > 0 ? RoundDiv(int64_t(avg) * xppem, upem) : f->Advance(U'x');
  it = E.Instances.insert_or_assign(key, TEngine::TEntry{f, false, {}}).first;
  Touch(E, it, f, dropped);
  Prune(E);
  return f;
}

TVyxFontInstance::~TVyxFontInstance() {
  if (!FFace || !FSize) return;
  std::lock_guard<std::mutex> g(FFace->Lock);
  FT_Done_Size(static_cast<FT_Size>(FSize));
}

TVyxFontCacheStats VyxFontCacheStats() {
  TEngine& E = Engine();
  std::lock_guard<std::mutex> g(E.Lock);
  TVyxFontCacheStats r;
  r.Realizations = E.Realizations;
  r.FaceOpens = E.FaceOpens;
  r.Cached = E.Recent.size();
  for (const TEngine::TRecent& i : E.Recent) r.CachedBytes += i.Inst->CachedBytes();
  for (auto& [key, face] : E.Faces) r.OpenFaces += face.expired() ? 0 : 1;
  return r;
}

std::shared_ptr<TVyxFontInstance> VyxDCFont(HDC__* DC) {
  std::shared_ptr<HFONT__> font = DC ? DC->S.Font : nullptr;
  if (!font) font = VyxLookup<HFONT__>(GetStockObject(SYSTEM_FONT));
  if (!font) {
    LOGFONTA lf{};
    lf.lfHeight = -13;
    return VyxRealizeFont(lf);
  }
  // The HFONT keeps its instance; two threads realizing at once end with the same shared instance.
  static std::mutex lock;
  {
    std::lock_guard<std::mutex> g(lock);
    if (font->Engine) return std::static_pointer_cast<TVyxFontInstance>(font->Engine);
  }
  auto inst = VyxRealizeFont(font->Log);
  std::lock_guard<std::mutex> g(lock);
  if (!font->Engine) font->Engine = inst;
  return std::static_pointer_cast<TVyxFontInstance>(font->Engine);
}

// ---- Glyphs ----

TVyxFontInstance::TSlot& TVyxFontInstance::SlotOf(char32_t C) { return C < 256 ? FLow[C] : FHigh[C]; }

bool TVyxFontInstance::LoadOutline(char32_t C, bool Hinted, TFaceUse& U) {
  FT_Face ft = U.Face();
  if (!ft) return false;
  FT_UInt gi = FT_Get_Char_Index(ft, C);
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (!Hinted) flags |= FT_LOAD_NO_HINTING;
  else if (!Antialiased) flags |= FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(ft, gi, flags)) return false;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline* o = &ft->glyph->outline;
  if (SyntheticBold) FT_Outline_EmboldenXY(o, std::max<FT_Pos>(64, Ppem * 4), 0);
  if (SyntheticItalic) {
    FT_Matrix shear{0x10000, 0x3666, 0, 0x10000};  // about 12 degrees
    FT_Outline_Transform(o, &shear);
  }
  return o->n_points > 0;
}

void TVyxFontInstance::LoadAdvance(char32_t C, TSlot& S, TFaceUse& U) {
  S.HasAdvance = true;
  FT_Face ft = U.Face();
  if (!ft) return;
  // The advance is always the normally hinted one, so that extents do not depend on the quality.
  FT_UInt gi = FT_Get_Char_Index(ft, C);
  if (FT_Load_Glyph(ft, gi, FT_LOAD_NO_BITMAP | FT_LOAD_DEFAULT)) return;
  S.G.Advance = int((ft->glyph->advance.x + 32) >> 6) + (SyntheticBold ? 1 : 0);
}

int TVyxFontInstance::Advance(char32_t C) {
  std::lock_guard<std::mutex> g(FLock);
  TFaceUse u(*this);
  TSlot& s = SlotOf(C);
  if (!s.HasAdvance) LoadAdvance(C, s, u);
  return s.G.Advance;
}

TVyxFontInstance::TVyxFontInstance() {
  for (auto& a : FCodeAdv) a.store(-1, std::memory_order_relaxed);
  for (auto& a : FByteAdv) a.store(-1, std::memory_order_relaxed);
}

int TVyxFontInstance::FillAdvances(const char32_t* Text, int Count, int* Out) {
  std::lock_guard<std::mutex> g(FLock);
  TFaceUse u(*this);
  int sum = 0;
  for (int i = 0; i < Count; ++i) {
    char32_t c = Text[i];
    TSlot& s = SlotOf(c);
    if (!s.HasAdvance) LoadAdvance(c, s, u);
    if (c < 256) FCodeAdv[c].store(s.G.Advance, std::memory_order_relaxed);
    if (Out) Out[i] = s.G.Advance;
    sum += s.G.Advance;
  }
  return sum;
}

int TVyxFontInstance::Advances(const char32_t* Text, int Count, int* Out) {
  // Table lookups while every code point is below 256 and known; a missing one (-1) shows in the
  // sign of the running OR, so the loop has no branch on it.
  int sum = 0, missing = 0;
  for (int i = 0; i < Count; ++i) {
    char32_t c = Text[i];
    int a = c < 256 ? FCodeAdv[c].load(std::memory_order_relaxed) : -1;
    missing |= a;
    sum += a;
    if (Out) Out[i] = a;
  }
  return missing >= 0 ? sum : FillAdvances(Text, Count, Out);
}

int TVyxFontInstance::AdvancesAnsi(const char* Text, int Count, int* Out) {
  int sum = 0, missing = 0;
  const auto* t = reinterpret_cast<const unsigned char*>(Text);
  if (Out) {
    for (int i = 0; i < Count; ++i) {
      int a = FByteAdv[t[i]].load(std::memory_order_relaxed);
      missing |= a;
      sum += Out[i] = a;
    }
  } else {
    for (int i = 0; i < Count; ++i) {
      int a = FByteAdv[t[i]].load(std::memory_order_relaxed);
      missing |= a;
      sum += a;
    }
  }
  if (missing >= 0) return sum;
  // Fills the byte table for the bytes seen, then measures the text as code points.
  std::u32string cps = VyxCodePoints(Text, Count);
  std::vector<int> adv(static_cast<size_t>(Count));
  sum = FillAdvances(cps.data(), Count, adv.data());
  for (int i = 0; i < Count; ++i) {
    FByteAdv[t[i]].store(adv[size_t(i)], std::memory_order_relaxed);
    if (Out) Out[i] = adv[size_t(i)];
  }
  return sum;
}

int TVyxFontInstance::Extent(const char32_t* Text, int Count) { return Advances(Text, Count, nullptr); }

namespace {

// Copies FreeType's rendered bitmap into G as 8-bit coverage.
void CopyBitmap(FT_GlyphSlot Slot, TVyxGlyph& G) {
  const FT_Bitmap& b = Slot->bitmap;
  G.Left = Slot->bitmap_left;
  G.Top = Slot->bitmap_top;
  G.Width = int(b.width);
  G.Height = int(b.rows);
  G.Coverage.assign(size_t(G.Width) * size_t(G.Height), 0);
  for (int y = 0; y < G.Height; ++y) {
    const uint8_t* src = b.buffer + ptrdiff_t(y) * b.pitch;
    uint8_t* dst = G.Coverage.data() + size_t(y) * size_t(G.Width);
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < G.Width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
      int levels = b.num_grays > 1 ? b.num_grays - 1 : 255;
      for (int x = 0; x < G.Width; ++x) dst[x] = uint8_t(levels == 255 ? src[x] : src[x] * 255 / levels);
    }
  }
}

}  // namespace

void TVyxFontInstance::Render(char32_t C, TSlot& S, TFaceUse& U) {
  S.HasGlyph = true;
  if (!S.HasAdvance) LoadAdvance(C, S, U);
  if (!LoadOutline(C, true, U)) return;
  FT_Face ft = U.Face();
  if (FT_Render_Glyph(ft->glyph, Antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) return;
  CopyBitmap(ft->glyph, S.G);
  FBytes.fetch_add(S.G.Coverage.size() + sizeof(TSlot), std::memory_order_relaxed);
}

const TVyxGlyph& TVyxFontInstance::Glyph(char32_t C) {
  std::lock_guard<std::mutex> g(FLock);
  TFaceUse u(*this);
  TSlot& s = SlotOf(C);
  if (!s.HasGlyph) Render(C, s, u);
  return s.G;
}

TVyxGlyph TVyxFontInstance::RotatedGlyph(char32_t C, double Angle, double FracX, double FracY) {
  std::lock_guard<std::mutex> g(FLock);
  TFaceUse u(*this);
  TSlot& s = SlotOf(C);
  if (!s.HasAdvance) LoadAdvance(C, s, u);
  TVyxGlyph out;
  out.Advance = s.G.Advance;
  if (!LoadOutline(C, false, u)) return out;
  FT_Face ft = u.Face();
  double c = std::cos(Angle), sn = std::sin(Angle);
  FT_Matrix rot{FT_Fixed(std::lround(c * 65536)), FT_Fixed(std::lround(-sn * 65536)),
                FT_Fixed(std::lround(sn * 65536)), FT_Fixed(std::lround(c * 65536))};
  FT_Outline_Transform(&ft->glyph->outline, &rot);
  // FreeType's y grows upwards: a pen lower on the screen is a negative shift.
  FT_Outline_Translate(&ft->glyph->outline, FT_Pos(std::lround(FracX * 64)), FT_Pos(std::lround(-FracY * 64)));
  if (FT_Render_Glyph(ft->glyph, Antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) return out;
  CopyBitmap(ft->glyph, out);
  return out;
}

namespace {

struct TDecompose {
  std::vector<TVyxContour> Contours;
  double LastX = 0, LastY = 0;
  double C = 1, S = 0;
  void Add(double X, double Y) {
    // Outline units are 26.6 with y upwards; contours are pixels with y downwards, then rotated.
    double x = X / 64.0, y = -Y / 64.0;
    Contours.back().push_back({x * C + y * S, -x * S + y * C});
    LastX = X;
    LastY = Y;
  }
  static int Move(const FT_Vector* To, void* U) {
    auto* d = static_cast<TDecompose*>(U);
    d->Contours.emplace_back();
    d->Add(double(To->x), double(To->y));
    return 0;
  }
  static int Line(const FT_Vector* To, void* U) {
    static_cast<TDecompose*>(U)->Add(double(To->x), double(To->y));
    return 0;
  }
  static int Conic(const FT_Vector* Ctl, const FT_Vector* To, void* U) {
    auto* d = static_cast<TDecompose*>(U);
    double x0 = d->LastX, y0 = d->LastY;
    for (int i = 1; i <= 8; ++i) {
      double t = i / 8.0, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
      d->Add(a * x0 + b * double(Ctl->x) + c * double(To->x), a * y0 + b * double(Ctl->y) + c * double(To->y));
    }
    return 0;
  }
  static int Cubic(const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* U) {
    auto* d = static_cast<TDecompose*>(U);
    double x0 = d->LastX, y0 = d->LastY;
    for (int i = 1; i <= 8; ++i) {
      double t = i / 8.0, u = 1 - t;
      double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
      d->Add(a * x0 + b * double(C1->x) + c * double(C2->x) + e * double(To->x),
             a * y0 + b * double(C1->y) + c * double(C2->y) + e * double(To->y));
    }
    return 0;
  }
};

}  // namespace

std::vector<TVyxContour> TVyxFontInstance::Outline(char32_t C, double Angle) {
  std::lock_guard<std::mutex> g(FLock);
  TFaceUse u(*this);
  TDecompose d;
  d.C = std::cos(Angle);
  d.S = std::sin(Angle);
  if (!LoadOutline(C, true, u)) return {};
  FT_Outline_Funcs fn{};
  fn.move_to = &TDecompose::Move;
  fn.line_to = &TDecompose::Line;
  fn.conic_to = &TDecompose::Conic;
  fn.cubic_to = &TDecompose::Cubic;
  FT_Outline_Decompose(&u.Face()->glyph->outline, &fn, &d);
  return std::move(d.Contours);
}

// ---- Families ----

namespace {

std::vector<TVyxFontStyle> ListStyles(const String& Family) {
  std::vector<TVyxFontStyle> out;
  TEngine& E = Engine();
  std::lock_guard<std::mutex> g(E.Lock);
  if (!E.FcReady) return out;
  FcPattern* p = FcPatternCreate();
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  if (!Family.empty()) {
    UTF8String u = UTF8Encode(Family);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(u.c_str()));
  }
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
  FcFontSet* fs = FcFontList(nullptr, p, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  if (!fs) return out;
  for (int i = 0; i < fs->nfont; ++i) {
    FcPattern* f = fs->fonts[i];
    TVyxFontStyle s;
    s.Family = FcString(f, FC_FAMILY);
    // Names the code page cannot hold would not round-trip through a LOGFONT.
    if (s.Family.empty() || s.Family.size() >= LF_FACESIZE || s.Family.find('?') != String::npos) continue;
    s.Style = FcString(f, FC_STYLE);
    int v = 0;
    int w = FcPatternGetInteger(f, FC_WEIGHT, 0, &v) == FcResultMatch ? v : FC_WEIGHT_REGULAR;
    s.Weight = int(FcWeightToOpenType(w));
    if (s.Weight <= 0) s.Weight = FW_NORMAL;
    s.Italic = FcPatternGetInteger(f, FC_SLANT, 0, &v) == FcResultMatch && v != FC_SLANT_ROMAN;
    s.FixedPitch = FcPatternGetInteger(f, FC_SPACING, 0, &v) == FcResultMatch && v == FC_MONO;
    out.push_back(std::move(s));
  }
  FcFontSetDestroy(fs);
  std::sort(out.begin(), out.end(), [](const TVyxFontStyle& A, const TVyxFontStyle& B) {
    return std::tie(A.Family, A.Weight, A.Italic, A.Style) < std::tie(B.Family, B.Weight, B.Italic, B.Style);
  });
  return out;
}

}  // namespace

std::vector<String> VyxFontFamilies() {
  std::vector<String> out;
  std::set<String> seen;
  for (auto& s : ListStyles(String()))
    if (seen.insert(Lower(s.Family)).second) out.push_back(s.Family);
  std::sort(out.begin(), out.end(), [](const String& A, const String& B) { return CompareText(A, B) < 0; });
  return out;
}

std::vector<TVyxFontStyle> VyxFontStyles(const String& Family) {
  if (Family.empty()) return {};
  auto r = ListStyles(VyxMappedFamily(Family));
  // fontconfig lists the family under each of its names; keep the one asked for.
  r.erase(std::remove_if(r.begin(), r.end(),
                         [&](const TVyxFontStyle& S) { return !SameText(S.Family, VyxMappedFamily(Family)); }),
          r.end());
  return r;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes while it parses its configuration files at start-up; that is not ours,
// and it would fail every sanitized run that touches a font.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
