// The Win32 GDI functions, structures and constants the suite draws through.
//
// Handles are typed pointers (HDC, HBITMAP, HPEN, HBRUSH, HFONT, HRGN); HGDIOBJ is void* so that any
// of them converts to it, as in Windows. A handle that was deleted or never created is refused with
// the function's failure value; no call dereferences it. Only the MM_TEXT mapping mode exists.
#pragma once

#include <cstdint>

#include "System.h"
#include "Types.h"
#include "Windows.h"

using BYTE = uint8_t;
using WORD = uint16_t;
using COLORREF = DWORD;
using LPVOID = void*;

struct HDC__;
struct HBITMAP__;
struct HPEN__;
struct HBRUSH__;
struct HFONT__;
struct HRGN__;
struct HPALETTE__;
using HDC = HDC__*;
using HBITMAP = HBITMAP__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;
using HGDIOBJ = void*;

constexpr DWORD CLR_INVALID = 0xFFFFFFFF;
inline const HGDIOBJ HGDI_ERROR = reinterpret_cast<HGDIOBJ>(intptr_t(-1));

// ---- Colours ----

constexpr COLORREF RGB(BYTE R, BYTE G, BYTE B) { return COLORREF(R) | (COLORREF(G) << 8) | (COLORREF(B) << 16); }
constexpr BYTE GetRValue(COLORREF C) { return BYTE(C); }
constexpr BYTE GetGValue(COLORREF C) { return BYTE(C >> 8); }
constexpr BYTE GetBValue(COLORREF C) { return BYTE(C >> 16); }
constexpr COLORREF PALETTEINDEX(WORD I) { return 0x01000000u | I; }
constexpr COLORREF PALETTERGB(BYTE R, BYTE G, BYTE B) { return 0x02000000u | RGB(R, G, B); }

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue, rgbtGreen, rgbtRed;
};
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// System colour indexes (GetSysColor).
enum : int {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
  COLOR_DESKTOP = COLOR_BACKGROUND, COLOR_3DFACE = COLOR_BTNFACE, COLOR_3DSHADOW = COLOR_BTNSHADOW,
  COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT, COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT, COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT,
};
constexpr int VYX_SYSCOLOR_COUNT = 31;
// The classic Windows scheme; an index outside the table gives 0.
DWORD GetSysColor(int Index);
// A stock solid brush of the system colour; never delete it.
HBRUSH GetSysColorBrush(int Index);

// ---- Object types and stock objects ----

enum : int {
  OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_METADC = 4, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
  OBJ_REGION = 8, OBJ_METAFILE = 9, OBJ_MEMDC = 10, OBJ_EXTPEN = 11, OBJ_ENHMETADC = 12,
};
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
  ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
  DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19,
};

// ---- Pens ----

enum : int {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
  PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
  PS_ENDCAP_ROUND = 0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
  PS_JOIN_ROUND = 0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
  PS_COSMETIC = 0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000,
};
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // X is the width
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  uintptr_t lbHatch;  // hatch style, or the HBITMAP of a pattern brush
};
struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  uintptr_t elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
};
HPEN CreatePen(int Style, int Width, COLORREF Color);
HPEN CreatePenIndirect(const LOGPEN* Pen);
// Geometric pens take the brush's colour; PS_USERSTYLE takes the dash lengths.
HPEN ExtCreatePen(DWORD Style, DWORD Width, const LOGBRUSH* Brush, DWORD StyleCount, const DWORD* StyleEntries);

// ---- Brushes ----

enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5 };
enum : int {
  HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5,
};
HBRUSH CreateSolidBrush(COLORREF Color);
HBRUSH CreateHatchBrush(int Hatch, COLORREF Color);
// The brush keeps its own copy of the bitmap (up to 256 x 256 pixels of it), tiled from the brush
// origin; a monochrome pattern takes the DC's text (0 bits) and background (1 bits) colours when drawn.
HBRUSH CreatePatternBrush(HBITMAP Bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush);

// ---- Fonts (the objects; text output is in the text functions below) ----

constexpr int LF_FACESIZE = 32;
enum : int {
  FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
  FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900,
};
enum : int {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, MAC_CHARSET = 77, SHIFTJIS_CHARSET = 128,
  HANGEUL_CHARSET = 129, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161,
  TURKISH_CHARSET = 162, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
  RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255,
};
enum : int {
  OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, OUT_CHARACTER_PRECIS = 2, OUT_STROKE_PRECIS = 3,
  OUT_TT_PRECIS = 4, OUT_DEVICE_PRECIS = 5, OUT_RASTER_PRECIS = 6, OUT_TT_ONLY_PRECIS = 7,
  OUT_OUTLINE_PRECIS = 8,
  CLIP_DEFAULT_PRECIS = 0, CLIP_CHARACTER_PRECIS = 1, CLIP_STROKE_PRECIS = 2, CLIP_LH_ANGLES = 0x10,
};
enum : int {
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5, CLEARTYPE_NATURAL_QUALITY = 6,
};
enum : int {
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50,
};
struct LOGFONTA {
  LONG lfHeight;      // < 0: character height in pixels; > 0: cell height; 0: default
  LONG lfWidth;
  LONG lfEscapement;  // tenths of a degree, counter-clockwise
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // Windows-1252, NUL-terminated
};
using LOGFONT = LOGFONTA;
struct LOGFONTW {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  char16_t lfFaceName[LF_FACESIZE];
};
HFONT CreateFontIndirect(const LOGFONTA* Font);
HFONT CreateFontIndirectW(const LOGFONTW* Font);
HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight, DWORD Italic,
                 DWORD Underline, DWORD StrikeOut, DWORD CharSet, DWORD OutPrecision, DWORD ClipPrecision,
                 DWORD Quality, DWORD PitchAndFamily, const char* FaceName);

// ---- Bitmaps and DIBs ----

enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
constexpr DWORD CBM_INIT = 4;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPCOREHEADER {
  DWORD bcSize;  // 12
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
struct BITMAPINFOHEADER {
  DWORD biSize;  // 40
  LONG biWidth;
  LONG biHeight;  // > 0 bottom-up, < 0 top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
// The header followed by the colour table (or the three BI_BITFIELDS masks). Callers that pass more
// than one entry allocate the room behind bmiColors, as in Windows.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;  // the pixels of a DIB section; nullptr for a device-dependent bitmap
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  void* dshSection;
  DWORD dsOffset;
};

// A device-dependent bitmap: BitCount 1 (monochrome) or 32 (the device's format).
HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitCount, const void* Bits);
HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height);
// A DIB section of 1, 4, 8, 16, 24 or 32 bits; *Bits receives the pixels (rows DWORD-aligned,
// bottom-up when biHeight > 0). Section and Offset are ignored.
HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, UINT Usage, void** Bits, void* Section, DWORD Offset);
HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits,
                       const BITMAPINFO* Info, UINT Usage);
// Reads lines StartScan .. StartScan+Lines-1 (counted from the bottom for a bottom-up Info) in the
// format Info asks for. With Bits nullptr, fills Info's header (and colour table) and returns the lines.
int GetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, void* Bits, BITMAPINFO* Info, UINT Usage);
int SetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT Usage);
int SetDIBitsToDevice(HDC DC, int XDest, int YDest, DWORD Width, DWORD Height, int XSrc, int YSrc,
                      UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT Usage);
int StretchDIBits(HDC DC, int XDest, int YDest, int DestWidth, int DestHeight, int XSrc, int YSrc, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage, DWORD Rop);
LONG GetBitmapBits(HBITMAP Bitmap, LONG Count, void* Bits);
LONG SetBitmapBits(HBITMAP Bitmap, DWORD Count, const void* Bits);
BOOL GetBitmapDimensionEx(HBITMAP Bitmap, SIZE* Size);
UINT GetDIBColorTable(HDC DC, UINT Start, UINT Entries, RGBQUAD* Colors);
UINT SetDIBColorTable(HDC DC, UINT Start, UINT Entries, const RGBQUAD* Colors);

// ---- Palettes (8-bit DIB colour tables; there is no palette device) ----

HPALETTE CreatePalette(const LOGPALETTE* Palette);
UINT GetPaletteEntries(HPALETTE Palette, UINT Start, UINT Entries, PALETTEENTRY* Out);
HPALETTE SelectPalette(HDC DC, HPALETTE Palette, BOOL ForceBackground);
UINT RealizePalette(HDC DC);

// ---- Objects ----

HGDIOBJ GetStockObject(int Object);
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);  // a region is copied into the clip and gives a region type
// An object still selected into a DC stays alive until it is deselected; its handle is invalid at once.
BOOL DeleteObject(HGDIOBJ Object);
// Fills BITMAP or DIBSECTION (by Size), LOGPEN, EXTLOGPEN, LOGBRUSH, LOGFONTA; returns the bytes written,
// or the size needed when Buffer is nullptr; 0 for an invalid handle.
int GetObject(HGDIOBJ Object, int Size, void* Buffer);
int GetObjectA(HGDIOBJ Object, int Size, void* Buffer);
DWORD GetObjectType(HGDIOBJ Object);
HGDIOBJ GetCurrentObject(HDC DC, UINT Type);

// ---- Device contexts ----

// A memory DC with a 1 x 1 monochrome bitmap selected, as in Windows.
HDC CreateCompatibleDC(HDC DC);
BOOL DeleteDC(HDC DC);
int SaveDC(HDC DC);                 // the new depth, 0 on failure
BOOL RestoreDC(HDC DC, int Saved);  // Saved > 0: that level; < 0: relative to the current one
BOOL GdiFlush();

enum : int {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
  PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88,
  LOGPIXELSY = 90, SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108, PHYSICALWIDTH = 110,
  PHYSICALHEIGHT = 111, DESKTOPVERTRES = 117, DESKTOPHORZRES = 118,
  DT_RASDISPLAY = 1, RC_BITBLT = 1, RC_STRETCHBLT = 0x800, RC_DI_BITMAP = 0x80, RC_DIBTODEV = 0x200,
  RC_STRETCHDIB = 0x2000, RC_PALETTE = 0x100,
};
// 96 dots per inch and 32 bits a pixel; HORZRES/VERTRES are the selected surface's size.
int GetDeviceCaps(HDC DC, int Index);

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
int SetBkMode(HDC DC, int Mode);  // the previous mode, 0 on failure
int GetBkMode(HDC DC);
COLORREF SetBkColor(HDC DC, COLORREF Color);  // the previous colour, CLR_INVALID on failure
COLORREF GetBkColor(HDC DC);
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
COLORREF SetDCBrushColor(HDC DC, COLORREF Color);
COLORREF SetDCPenColor(HDC DC, COLORREF Color);

enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
  R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
int SetROP2(HDC DC, int Mode);
int GetROP2(HDC DC);

enum : int {
  BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
  STRETCH_ANDSCANS = BLACKONWHITE, STRETCH_ORSCANS = WHITEONBLACK, STRETCH_DELETESCANS = COLORONCOLOR,
  STRETCH_HALFTONE = HALFTONE,
};
int SetStretchBltMode(HDC DC, int Mode);
int GetStretchBltMode(HDC DC);

enum : int { ALTERNATE = 1, WINDING = 2 };
int SetPolyFillMode(HDC DC, int Mode);
int GetPolyFillMode(HDC DC);
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
int SetArcDirection(HDC DC, int Direction);
int GetArcDirection(HDC DC);
BOOL SetBrushOrgEx(HDC DC, int X, int Y, POINT* Old);
BOOL GetBrushOrgEx(HDC DC, POINT* Org);

// ---- Coordinates (device = logical - window origin + viewport origin) ----

enum : int { MM_TEXT = 1 };
int SetMapMode(HDC DC, int Mode);  // only MM_TEXT is accepted
int GetMapMode(HDC DC);
BOOL SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old);
BOOL GetWindowOrgEx(HDC DC, POINT* Org);
BOOL OffsetWindowOrgEx(HDC DC, int DX, int DY, POINT* Old);
BOOL SetViewportOrgEx(HDC DC, int X, int Y, POINT* Old);
BOOL GetViewportOrgEx(HDC DC, POINT* Org);
BOOL OffsetViewportOrgEx(HDC DC, int DX, int DY, POINT* Old);
BOOL LPtoDP(HDC DC, POINT* Points, int Count);
BOOL DPtoLP(HDC DC, POINT* Points, int Count);

// ---- Lines and shapes (right and bottom edges excluded, as in Windows) ----

BOOL MoveToEx(HDC DC, int X, int Y, POINT* Old);
BOOL LineTo(HDC DC, int X, int Y);  // the end point itself is not drawn
BOOL GetCurrentPositionEx(HDC DC, POINT* Pos);
BOOL Polyline(HDC DC, const POINT* Points, int Count);
BOOL PolylineTo(HDC DC, const POINT* Points, int Count);
BOOL Polygon(HDC DC, const POINT* Points, int Count);
BOOL PolyPolygon(HDC DC, const POINT* Points, const int* Counts, int Polygons);
BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom);
BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int Width, int Height);
BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom);
// Arcs go counter-clockwise (or by SetArcDirection) from the ray through (XStart, YStart) to the ray
// through (XEnd, YEnd); equal rays give the whole ellipse.
BOOL Arc(HDC DC, int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
BOOL Pie(HDC DC, int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
BOOL Chord(HDC DC, int Left, int Top, int Right, int Bottom, int XStart, int YStart, int XEnd, int YEnd);
COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color);  // the colour set, CLR_INVALID when clipped
BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color);
COLORREF GetPixel(HDC DC, int X, int Y);                   // CLR_INVALID outside the clip

// The user32 rectangle painters.
int FillRect(HDC DC, const RECT* Rect, HBRUSH Brush);  // Brush may be a system colour index + 1
int FrameRect(HDC DC, const RECT* Rect, HBRUSH Brush);
BOOL InvertRect(HDC DC, const RECT* Rect);
BOOL DrawFocusRect(HDC DC, const RECT* Rect);  // dotted XOR frame: drawing it twice restores the pixels

enum : UINT {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5, BDR_SUNKEN = 0xA,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_TOPLEFT = 0x3, BF_TOPRIGHT = 0x6,
  BF_BOTTOMLEFT = 0x9, BF_BOTTOMRIGHT = 0xC, BF_RECT = 0xF, BF_DIAGONAL = 0x10, BF_MIDDLE = 0x800,
  BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000,
};
// Classic 3-D edges in the system colours; BF_ADJUST shrinks *Rect by the edge drawn.
BOOL DrawEdge(HDC DC, RECT* Rect, UINT Edge, UINT Flags);

enum : UINT {
  DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4,
  DFCS_CAPTIONCLOSE = 0x0, DFCS_CAPTIONMIN = 0x1, DFCS_CAPTIONMAX = 0x2, DFCS_CAPTIONRESTORE = 0x3,
  DFCS_CAPTIONHELP = 0x4, DFCS_MENUARROW = 0x0, DFCS_MENUCHECK = 0x1, DFCS_MENUBULLET = 0x2,
  DFCS_SCROLLUP = 0x0, DFCS_SCROLLDOWN = 0x1, DFCS_SCROLLLEFT = 0x2, DFCS_SCROLLRIGHT = 0x3,
  DFCS_SCROLLCOMBOBOX = 0x5, DFCS_SCROLLSIZEGRIP = 0x8,
  DFCS_BUTTONCHECK = 0x0, DFCS_BUTTONRADIOIMAGE = 0x1, DFCS_BUTTONRADIOMASK = 0x2, DFCS_BUTTONRADIO = 0x4,
  DFCS_BUTTON3STATE = 0x8, DFCS_BUTTONPUSH = 0x10,
  DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_TRANSPARENT = 0x800, DFCS_HOT = 0x1000,
  DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000,
};
// The classic frame controls in the system colours: push buttons, check boxes, radio buttons,
// caption and scroll-bar buttons with their glyphs. DFCS_ADJUSTRECT shrinks *Rect to the face.
BOOL DrawFrameControl(HDC DC, RECT* Rect, UINT Type, UINT State);

// ---- Raster operations and blits ----

enum : DWORD {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
  MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
  DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062, NOMIRRORBITMAP = 0x80000000,
  CAPTUREBLT = 0x40000000,
};
// The ternary operation of a raster-operation code, for MaskBlt's MAKEROP4.
constexpr DWORD MAKEROP4(DWORD Fore, DWORD Back) { return ((Back << 8) & 0xFF000000u) | Fore; }

// On a 32-bit destination the raster operation takes all 32 bits: SRCCOPY copies a 32-bit source's
// alpha byte, WHITENESS and DSTINVERT set it, SRCPAINT merges it; a brush, and a 24-bit or monochrome
// source, has alpha 0. The line, shape and text functions leave the alpha byte 0.
BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, DWORD Rop);
// Nearest-neighbour; a negative width or height mirrors.
BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, DWORD Rop);
BOOL PatBlt(HDC DC, int X, int Y, int Width, int Height, DWORD Rop);
// Where the monochrome Mask has a 1 the foreground operation (low 24 bits of Rop) applies, elsewhere
// the background one (high byte).
BOOL MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, HBITMAP Mask, int XMask,
             int YMask, DWORD Rop);
// Copies every source pixel whose RGB differs from Transparent (the alpha byte is not compared).
BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                    int SrcHeight, UINT Transparent);
struct BLENDFUNCTION {
  BYTE BlendOp;  // AC_SRC_OVER
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;  // AC_SRC_ALPHA: the source is premultiplied 32-bit with alpha
};
enum : BYTE { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
BOOL AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, BLENDFUNCTION Blend);

// ---- Regions: lists of rectangles ----

enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const RECT* Rect);
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateEllipticRgnIndirect(const RECT* Rect);
HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int Width, int Height);
HRGN CreatePolygonRgn(const POINT* Points, int Count, int FillMode);
HRGN CreatePolyPolygonRgn(const POINT* Points, const int* Counts, int Polygons, int FillMode);
// Dest may be one of the sources. Returns the region type of the result, ERROR on a bad handle or mode.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
int OffsetRgn(HRGN Rgn, int DX, int DY);
BOOL SetRectRgn(HRGN Rgn, int Left, int Top, int Right, int Bottom);
BOOL PtInRegion(HRGN Rgn, int X, int Y);
BOOL RectInRegion(HRGN Rgn, const RECT* Rect);  // true when any part of Rect is inside
int GetRgnBox(HRGN Rgn, RECT* Box);
BOOL EqualRgn(HRGN A, HRGN B);
BOOL FillRgn(HDC DC, HRGN Rgn, HBRUSH Brush);
BOOL FrameRgn(HDC DC, HRGN Rgn, HBRUSH Brush, int Width, int Height);
BOOL PaintRgn(HDC DC, HRGN Rgn);
BOOL InvertRgn(HDC DC, HRGN Rgn);

struct RGNDATAHEADER {
  DWORD dwSize;  // 32
  DWORD iType;   // RDH_RECTANGLES
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];  // nCount rectangles follow the header
};
constexpr DWORD RDH_RECTANGLES = 1;
struct XFORM {
  float eM11, eM12, eM21, eM22, eDx, eDy;
};
// Only a nullptr or identity transform is accepted. Returns nullptr for a malformed RGNDATA.
HRGN ExtCreateRegion(const XFORM* Xform, DWORD Count, const RGNDATA* Data);
// Returns the bytes needed; fills Data when Count is at least that.
DWORD GetRegionData(HRGN Rgn, DWORD Count, RGNDATA* Data);

// ---- Clipping (the clip region is in device coordinates) ----

// A nullptr region removes the clip. The region is copied.
int SelectClipRgn(HDC DC, HRGN Rgn);
int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode);
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);  // logical coordinates
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int OffsetClipRgn(HDC DC, int DX, int DY);
int GetClipBox(HDC DC, RECT* Rect);  // logical coordinates of what can be drawn
// 1 and a copy into Rgn when the DC has a clip region, 0 when it has none, -1 on failure.
int GetClipRgn(HDC DC, HRGN Rgn);
BOOL PtVisible(HDC DC, int X, int Y);
BOOL RectVisible(HDC DC, const RECT* Rect);

// ---- Paths ----

BOOL BeginPath(HDC DC);
BOOL EndPath(HDC DC);
BOOL AbortPath(HDC DC);
BOOL CloseFigure(HDC DC);
BOOL StrokePath(HDC DC);
BOOL FillPath(HDC DC);
BOOL StrokeAndFillPath(HDC DC);
HRGN PathToRegion(HDC DC);
BOOL SelectClipPath(HDC DC, int Mode);

// ---- Text (implemented with the font engine) ----

enum : UINT {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
  TA_BASELINE = 24, TA_RTLREADING = 256,
};
UINT SetTextAlign(HDC DC, UINT Align);  // the previous alignment, GDI_ERROR on failure
UINT GetTextAlign(HDC DC);
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80 };
struct TEXTMETRICA {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
      tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
  char tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
enum : BYTE { TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08 };

BOOL TextOut(HDC DC, int X, int Y, const char* Text, int Count);
BOOL TextOutW(HDC DC, int X, int Y, const char16_t* Text, int Count);
BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char* Text, UINT Count, const int* Dx);
BOOL ExtTextOutW(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char16_t* Text, UINT Count,
                 const int* Dx);
BOOL GetTextExtentPoint32(HDC DC, const char* Text, int Count, SIZE* Size);
BOOL GetTextExtentPoint32W(HDC DC, const char16_t* Text, int Count, SIZE* Size);
BOOL GetTextExtentExPoint(HDC DC, const char* Text, int Count, int MaxExtent, int* Fit, int* Dx, SIZE* Size);
BOOL GetTextMetrics(HDC DC, TEXTMETRICA* Metrics);
int GetTextFace(HDC DC, int Count, char* FaceName);
int SetTextCharacterExtra(HDC DC, int Extra);  // the previous extra, 0x80000000 on failure
int GetTextCharacterExtra(HDC DC);

enum : UINT {
  DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000,
  DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
  DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000,
  DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000,
};
struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};
// Count -1: the text is NUL-terminated. Returns the height of the text drawn (0 on failure).
int DrawText(HDC DC, const char* Text, int Count, RECT* Rect, UINT Format);
int DrawTextW(HDC DC, const char16_t* Text, int Count, RECT* Rect, UINT Format);
int DrawTextEx(HDC DC, char* Text, int Count, RECT* Rect, UINT Format, DRAWTEXTPARAMS* Params);

struct NEWTEXTMETRICA {
  TEXTMETRICA tm;
  DWORD ntmFlags;
  UINT ntmSizeEM, ntmCellHeight, ntmAvgWidth;
};
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};
struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  char elfFullName[64];
  char elfStyle[LF_FACESIZE];
  char elfScript[LF_FACESIZE];
};
enum : DWORD { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };
// Return 0 to stop the enumeration.
using FONTENUMPROCA = int (*)(const LOGFONTA* Font, const TEXTMETRICA* Metrics, DWORD FontType, LPARAM Data);
int EnumFontFamilies(HDC DC, const char* Family, FONTENUMPROCA Proc, LPARAM Data);
int EnumFontFamiliesEx(HDC DC, LOGFONTA* Font, FONTENUMPROCA Proc, LPARAM Data, DWORD Flags);
