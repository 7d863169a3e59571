// Messages: window message numbers (WM_, CM_, CN_, EM_), TMessage and the message record views.
//
// A record view is TMessage seen with the field names of one message, as Delphi's TWMMouse & co.:
//
//   void WMMouseMove(TWMMouseMove& Message) { ... Message.XPos() ... Message.Result = 0; }
//   ...
//   case WM_MOUSEMOVE: WMMouseMove(MessageAs<TWMMouseMove>(Message)); break;
//
// The views add no data to TMessage, so one TMessage can be handed to any of them.
#pragma once

#include <type_traits>

#include "System.h"
#include "Types.h"
#include "Windows.h"

using HWND = HANDLE;
// Declared but not defined: HDC is a pointer to its own struct type, so the compiler keeps device
// contexts apart from pointers of other types.
struct HDC__;
using HDC = HDC__*;
// The views below only pass on pointers to these structs. Code that reads their fields has to
// include the full definitions.
struct tagWINDOWPOS;
struct tagMINMAXINFO;
struct tagNMHDR;
struct tagDRAWITEMSTRUCT;
struct tagMEASUREITEMSTRUCT;
struct tagPAINTSTRUCT;
struct tagNCCALCSIZE_PARAMS;
struct THintInfo;
class TControl;
class TWinControl;

// Takes uintptr_t so that a whole WPARAM or LPARAM fits: 0x00120034 gives 0x0034.
constexpr Word LOWORD(uintptr_t V) { return Word(V & 0xFFFF); }
// Takes bits 16 to 31, so 0x00120034 gives 0x0012. Bits above 31 of a 64-bit parameter are
// dropped.
constexpr Word HIWORD(uintptr_t V) { return Word((V >> 16) & 0xFFFF); }
// The high word is widened to DWORD before the shift. Left as a Word it would be promoted to int,
// and 0x8000 shifted by 16 does not fit there.
constexpr DWORD MAKELONG(Word Lo, Word Hi) { return DWORD(Lo) | (DWORD(Hi) << 16); }
// Negative coordinates go in as Words, so -10 is stored as 0xFFF6. GET_X_LPARAM and GET_Y_LPARAM
// turn them back into signed values.
constexpr LPARAM MAKELPARAM(Word Lo, Word Hi) { return LPARAM(MAKELONG(Lo, Hi)); }
constexpr WPARAM MAKEWPARAM(Word Lo, Word Hi) { return WPARAM(MAKELONG(Lo, Hi)); }
// Signed coordinates packed in an LPARAM (GET_X_LPARAM / GET_Y_LPARAM).
constexpr SmallInt GET_X_LPARAM(LPARAM L) { return SmallInt(LOWORD(uintptr_t(L))); }
// The cast to SmallInt restores the sign: a high word of 0xFFF6 reads as -10, which is normal for
// points above the origin.
constexpr SmallInt GET_Y_LPARAM(LPARAM L) { return SmallInt(HIWORD(uintptr_t(L))); }

// ---- Window messages ----
constexpr UINT WM_NULL = 0x0000;
// These are the Win32 numbers, and the CN_ constants are computed from some of them, so a changed
// value here also moves its reflected message.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WININICHANGE = 0x001A;
// The same number as WM_WININICHANGE, so one switch cannot have a case for both.
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages carry a hit-test code in WParam and screen coordinates in LParam,
// unlike their client-area counterparts, which carry key flags and client coordinates.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
// WM_KEYFIRST and WM_KEYLAST bound a range test for keyboard messages. The lower bound is
// WM_KEYDOWN itself, so the two cannot be separate cases of one switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// The SYS variants arrive in place of the plain key messages while Alt is held, so a handler for
// WM_KEYDOWN alone misses those keys.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Lower bound of the client mouse range and equal to WM_MOUSEMOVE. WM_MOUSELAST equals
// WM_MOUSEWHEEL, so a range test includes the wheel.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_THEMECHANGED = 0x031A;
// From here up to WM_APP the meaning of a number depends on the window class that receives it, so
// the same value can mean different things to different windows.
constexpr UINT WM_USER = 0x0400;
// Start of the range for an application's own messages, which ends below 0xC000, where registered
// messages begin. The CM_ and CN_ numbers all lie inside it.
constexpr UINT WM_APP = 0x8000;

// The suite's own messages.
constexpr UINT WM_DOWNLOADPROCESSED = 0x0416;  // posted to the download dialog itself
// A post returns before the message is handled, so whatever its parameters point to must live
// until then. A sent message such as WM_SYNCEXEC is handled before the sender goes on.
constexpr UINT WM_POSTEXEC = 0x8FFD;           // posted call to a sync window
constexpr UINT WM_SYNCEXEC = 0x8FFF;           // sent call to a sync window

// ---- Edit control messages ----
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SCROLL = 0x00B5, EM_LINESCROLL = 0x00B6, EM_SCROLLCARET = 0x00B7, EM_GETLINECOUNT = 0x00BA,
               EM_LINEINDEX = 0x00BB, EM_LINELENGTH = 0x00C1, EM_GETFIRSTVISIBLELINE = 0x00CE,
               EM_LINEFROMCHAR = 0x00C9, EM_POSFROMCHAR = 0x00D6, EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
// A rich edit message in the class-private range: 0x0400 + 68 = 0x0444. It has this meaning only
// for a window that is a rich edit control.
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;

// ---- Control messages (notifications between controls) ----
constexpr UINT CM_BASE = 0xB000;
// The offsets run without gaps from 0 to 67, giving 0xB000 to 0xB043. A new message needs an
// unused number, also clear of the effects messages further up.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
// Not the same message as WM_MOUSELEAVE (0x02A3), despite the similar name.
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
// This and the next three have WM_ namesakes but their own numbers (0xB024 here against 0x0015),
// so a window can handle both forms separately.
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
// The effects package's own control messages.
constexpr UINT CM_FXSHOWANIMATION = 0xB1B0;  // posted to a form to play its show animation
// Its parameters are read through TCMFxGrabForm, at the end of the file.
constexpr UINT CM_FXGRABFORM = 0xB1C8;       // sent to a form before its image is captured

// ---- Notifications reflected back to the control that caused them ----
constexpr UINT CN_BASE = 0xBC00;
// Adding the base keeps the original number recoverable: CN_COMMAND is 0xBC00 + 0x0111 = 0xBD11. A
// control can thus tell a notification it caused itself from a WM_COMMAND sent to it by its own
// children.
constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
// Key messages are shifted by the same rule, WM_KEYDOWN becoming 0xBD00, so a handler can tell
// this form from the plain key message.
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// ---- Records ----

struct TMessage {
  UINT Msg = 0;
  // What WParam and LParam hold depends on Msg alone: numbers, packed words, handles or pointers.
  // The views below give them types.
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  // The handler's answer to the sender. It starts at 0, so a message that nobody answers returns
  // 0.
  LRESULT Result = 0;

  // The halves are computed from the full value at each read, so they follow later changes to
  // WParam. They cannot be assigned to.
  Word WParamLo() const { return LOWORD(WParam); }
  Word WParamHi() const { return HIWORD(WParam); }
  Word LParamLo() const { return LOWORD(uintptr_t(LParam)); }
  Word LParamHi() const { return HIWORD(uintptr_t(LParam)); }
  Word ResultLo() const { return LOWORD(uintptr_t(Result)); }
  Word ResultHi() const { return HIWORD(uintptr_t(Result)); }
};
using PMessage = TMessage*;

// A message handler in the manner of Delphi's `procedure(var Message: TMessage) of object`.
using TWndMethod = TEvent<void(TMessage&)>;

// Sees M through the view T (one of the records below).
template <class T>
T& MessageAs(TMessage& M) {
  // A view that gained a field or a virtual method would be larger than TMessage, and using it
  // would reach past the end of the caller's record. This stops such a view at compile time.
  static_assert(std::is_base_of_v<TMessage, T> && sizeof(T) == sizeof(TMessage), "a view adds no data");
  // The result refers to M itself, not a copy, so a Result set through the view reaches the
  // sender. Nothing compares Msg with T; the caller has to pick the view that fits the message.
  return static_cast<T&>(M);
}

struct TWMNoParams : TMessage {};

// Coordinates are signed because a window that has captured the mouse also gets points outside
// itself: LParam 0x0005FFFE is X = -2, Y = 5.
struct TWMMouse : TMessage {
  LONG Keys() const { return LONG(WParam); }
  SmallInt XPos() const { return GET_X_LPARAM(LParam); }
  SmallInt YPos() const { return GET_Y_LPARAM(LParam); }
  TSmallPoint Pos() const { return {XPos(), YPos()}; }
};
using TWMMouseMove = TWMMouse;
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;
using TCMMouseEnter = TMessage;
using TCMMouseLeave = TMessage;

// WParam is split here, so Keys takes just the low word; TWMMouse::Keys would mix in the wheel
// delta. Positions are screen coordinates, unlike those of the other client mouse messages.
struct TWMMouseWheel : TMessage {
  Word Keys() const { return LOWORD(WParam); }
  // Signed, as the direction is in the sign: a high word of 0xFF88 is -120, one notch towards the
  // user.
  SmallInt WheelDelta() const { return SmallInt(HIWORD(WParam)); }
  SmallInt XPos() const { return GET_X_LPARAM(LParam); }
  SmallInt YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TWMKey : TMessage {
  // A virtual key code for key-down and key-up messages but a character for WM_CHAR, so the two
  // kinds of value must not be compared with each other.
  Word CharCode() const { return LOWORD(WParam); }
  // Setting 0 tells the sender that the key was handled.
  void SetCharCode(Word Value) { WParam = Value; }
  // Packed bits: the repeat count is in the low 16, and bit 30 is set if the key was already down,
  // which tells auto-repeat from a first press.
  LONG KeyData() const { return LONG(LParam); }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysKeyUp = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;
using TCMChildKey = TWMKey;

struct TWMPaint : TMessage {
  // The system does not use the parameters of WM_PAINT, so test DC for null before drawing on it.
  // A sender that wants the output elsewhere can put its own DC here.
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
  tagPAINTSTRUCT* PaintStruct() const { return reinterpret_cast<tagPAINTSTRUCT*>(LParam); }
};

// A nonzero Result tells the system that the background has been erased.
struct TWMEraseBkgnd : TMessage {
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};

struct TWMNCPaint : TMessage {
  HANDLE RGN() const { return HANDLE(WParam); }
};

struct TWMTimer : TMessage {
  WPARAM TimerID() const { return WParam; }
  // Null for a timer that was set without a callback; such a timer is told apart by TimerID.
  Pointer TimerProc() const { return reinterpret_cast<Pointer>(LParam); }
};

// Sizes are unsigned, unlike positions: LParam 0x02580320 is 800 wide and 600 high. They describe
// the client area, not the whole window.
struct TWMSize : TMessage {
  LONG SizeType() const { return LONG(WParam); }  // SIZE_RESTORED, SIZE_MINIMIZED, ...
  Word Width() const { return LParamLo(); }
  Word Height() const { return LParamHi(); }
};

// Signed, since a window can lie left of or above the origin.
struct TWMMove : TMessage {
  SmallInt XPos() const { return GET_X_LPARAM(LParam); }
  SmallInt YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TWMSetCursor : TMessage {
  HWND CursorWnd() const { return HWND(WParam); }
  // Signed because some hit-test codes are negative, such as HTERROR (-2).
  SmallInt HitTest() const { return SmallInt(LParamLo()); }
  Word MouseMsg() const { return LParamHi(); }
};

// The handler answers with a hit-test code in Result. Coordinates can be negative on a monitor
// left of or above the primary one.
struct TWMNCHitTest : TMessage {
  SmallInt XPos() const { return GET_X_LPARAM(LParam); }  // screen coordinates
  SmallInt YPos() const { return GET_Y_LPARAM(LParam); }
  TSmallPoint Pos() const { return {XPos(), YPos()}; }
};

struct TWMSetFocus : TMessage {
  // For WM_SETFOCUS this is the window that lost the focus, for WM_KILLFOCUS the one that receives
  // it. It can be null in both cases.
  HWND FocusedWnd() const { return HWND(WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TWMActivate : TMessage {
  Word Active() const { return WParamLo(); }  // WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE
  bool Minimized() const { return WParamHi() != 0; }
  // The other window involved: the one being deactivated if Active is nonzero, otherwise the one
  // being activated. It can be null.
  HWND ActiveWindow() const { return HWND(LParam); }
};

// Ctl is null when the command comes from a menu or an accelerator. NotifyCode is then 0 or 1, so
// check Ctl before treating it as a control's notification.
struct TWMCommand : TMessage {
  Word ItemID() const { return WParamLo(); }
  Word NotifyCode() const { return WParamHi(); }
  HWND Ctl() const { return HWND(LParam); }
};

struct TWMNotify : TMessage {
  Integer IDCtrl() const { return Integer(WParam); }
  // NMHDR is often just the head of a larger struct. Its code field tells which one, so check that
  // before casting further.
  tagNMHDR* NMHdr() const { return reinterpret_cast<tagNMHDR*>(LParam); }
};

struct TWMDrawItem : TMessage {
  // Zero when a menu, not a control, asks for the drawing.
  UINT Ctl() const { return UINT(WParam); }
  tagDRAWITEMSTRUCT* DrawItemStruct() const { return reinterpret_cast<tagDRAWITEMSTRUCT*>(LParam); }
};

struct TWMMeasureItem : TMessage {
  UINT IDCtl() const { return UINT(WParam); }
  // The handler returns the size by writing into this struct, so the pointer leads to the sender's
  // data.
  tagMEASUREITEMSTRUCT* MeasureItemStruct() const { return reinterpret_cast<tagMEASUREITEMSTRUCT*>(LParam); }
};

// Both messages share this layout, but only edits made during WM_WINDOWPOSCHANGING affect the new
// position; at WM_WINDOWPOSCHANGED the move is done.
struct TWMWindowPosMsg : TMessage {
  tagWINDOWPOS* WindowPos() const { return reinterpret_cast<tagWINDOWPOS*>(LParam); }
};
using TWMWindowPosChanging = TWMWindowPosMsg;
using TWMWindowPosChanged = TWMWindowPosMsg;

// Limits are changed by writing into the struct, which comes already filled with defaults.
struct TWMGetMinMaxInfo : TMessage {
  tagMINMAXINFO* MinMaxInfo() const { return reinterpret_cast<tagMINMAXINFO*>(LParam); }
};

struct TWMNCCalcSize : TMessage {
  bool CalcValidRects() const { return WParam != 0; }
  // Valid as this type only if CalcValidRects is true. Otherwise LParam points to a single RECT,
  // and reading the later fields would run past it.
  tagNCCALCSIZE_PARAMS* CalcSize_Params() const { return reinterpret_cast<tagNCCALCSIZE_PARAMS*>(LParam); }
};

struct TWMShowWindow : TMessage {
  bool Show() const { return WParam != 0; }
  // Zero means that the message comes from a ShowWindow call; other values tell of a change to the
  // owner or another window.
  Integer Status() const { return Integer(LParam); }
};

struct TWMScroll : TMessage {
  SmallInt ScrollCode() const { return SmallInt(WParamLo()); }
  // Meaningful only for the thumb scroll codes, and limited to 16 signed bits, -32768 to 32767.
  SmallInt Pos() const { return SmallInt(WParamHi()); }
  // Null when the scroll bar is part of the window itself and not a separate control.
  HWND ScrollBar() const { return HWND(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSetText : TMessage {
  // The text belongs to the sender, so copy it if it is needed after the message.
  const char* Text() const { return reinterpret_cast<const char*>(LParam); }
};

struct TWMGetText : TMessage {
  // The buffer size counts the terminating zero, so 10 leaves room for 9 characters.
  Integer TextMax() const { return Integer(WParam); }
  char* Text() const { return reinterpret_cast<char*>(LParam); }
};

// A menu asked for from the keyboard has LParam -1, so XPos and YPos both read -1. Test for this
// pair before using them as a screen point.
struct TWMContextMenu : TMessage {
  HWND hWnd() const { return HWND(WParam); }
  SmallInt XPos() const { return GET_X_LPARAM(LParam); }
  SmallInt YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TCMHintShow : TMessage {
  // Leads to a record held elsewhere, so what the handler writes there is seen by whoever else
  // holds the pointer.
  THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(LParam); }
};

// Packed just like TWMNCHitTest but in another coordinate system, so convert a point before
// passing it from one to the other.
struct TCMHitTest : TMessage {
  SmallInt XPos() const { return GET_X_LPARAM(LParam); }  // client coordinates
  SmallInt YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TCMFocusChanged : TMessage {
  // The cast does not adjust the pointer, so the sender must store exactly a TWinControl*, not a
  // pointer to some other base of the same object.
  TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};

// The control travels in WParam here, while TCMFocusChanged has it in LParam. LParam is just a
// flag: nonzero for inserting, zero for removing.
struct TCMControlChange : TMessage {
  TControl* Control() const { return reinterpret_cast<TControl*>(WParam); }
  bool Inserting() const { return LParam != 0; }
};

// The offsets fill both halves of WParam, so the DC is in LParam, unlike in TWMPaint and
// TWMEraseBkgnd. They are signed: WParam 0xFFE2FFFC gives X = -4 and Y = -30.
struct TCMFxGrabForm : TMessage {
  SmallInt XOffset() const { return SmallInt(WParamLo()); }  // X in the low word
  SmallInt YOffset() const { return SmallInt(WParamHi()); }
  HDC DC() const { return reinterpret_cast<HDC>(LParam); }
};
