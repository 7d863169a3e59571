// The text settings object every rich-text control owns: one parser chosen by class name, the
// document of the last parse, measuring, painting at an origin and hit tests for links. Also the
// string-list type of every Lines property and a read-only stream over borrowed memory.
#pragma once

#include "Controls.h"
#include "VyxClasses.h"
#include "VyxParser.h"

// The type of every Lines property; the designer registers its markup editor for it.
class TVyxStrings : public TStringList {
  VYX_CLASS(TVyxStrings, TStringList)
  TVyxStrings() = default;
};

// Reads a block it does not own; writing writes nothing.
class TVyxMemoryStream : public TCustomMemoryStream {
  VYX_CLASS(TVyxMemoryStream, TCustomMemoryStream)
  TVyxMemoryStream() = default;
  TVyxMemoryStream(const void* Ptr, Int64 Size) : TCustomMemoryStream(Ptr, Size) {}
  Int64 Write(const void* Buffer, Int64 Count) override;
  using TCustomMemoryStream::SetPointer;
};

using TVyxLinkClickEvent = TEvent<void(TMouseButton Button, TShiftState aShift, const String& aLinkText)>;
VYX_EVENT_INFO(TVyxLinkClickEvent, "Button", "aShift", "aLinkText")

class TVyxTextObject : public TVyxObject {
  VYX_CLASS(TVyxTextObject, TVyxObject)
  VYX_PUBLISHED(TVyxTextObject)
  // A parser of DefaultParserClass; the registry's error propagates when none is registered.
  TVyxTextObject();
  // No parser until ParserClass is set; with ANotifyAlways every parser change notifies.
  explicit TVyxTextObject(Boolean ANotifyAlways);
  TVyxTextObject(TControl* AOwner, TWinControl* AParent);
  ~TVyxTextObject() override;

  // Copies ParserClass and DropDownFlag from another text object; anything else raises EConvertError.
  void Assign(TPersistent* Source) override;

  String GetParserClass() const;
  // Case-insensitive; an unregistered name (or "") changes nothing. Inside a parse the change waits
  // until the parse has returned, so the running parser is never freed under itself.
  void SetParserClass(const String& Value);

  // Replaces the document by the parse of Stream's remaining bytes. A parse asked for while one runs
  // (from a callback) takes a copy of the bytes and runs once the outer parse has returned.
  virtual void Parse(TStream* Stream);
  void Parse(const String& Text);
  void Parse(TStrings* Strings);

  // The document's size at (0, 0); (0, 0, 10, 10) without a document.
  TRect GetClientRect(TCanvas* Canvas, const TRect& Rect, TFont* Font, Boolean AutoSize, Boolean WordWrap);
  // Paints the document at Origin and remembers Origin, Rect and the flags for the hit tests.
  void Render(TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font, TColor Color,
              Boolean AutoSize, Boolean WordWrap);
  // Without a canvas: only resets the origin.
  virtual void Render(const TRect& Rect, TFont* Font, TColor Color, Boolean AutoSize, Boolean WordWrap);
  void ParseAndRender(const String& Text, TCanvas* Canvas, const TRect& Rect, const TPoint& Origin, TFont* Font,
                      TColor Color, Boolean AutoSize, Boolean WordWrap);

  // Hit tests relative to the last paint's origin, laid out in the last paint's rectangle with its
  // flags (before any paint: the control's client rectangle and the flags given).
  void MouseMove(TControl* Control, TShiftState Shift, Integer X, Integer Y, Boolean AutoSize, Boolean WordWrap,
                 TFont* Font, TCanvas* Canvas);
  void MouseDown(TControl* Control, TMouseButton Button, TShiftState Shift, Integer X, Integer Y,
                 Boolean AutoSize, Boolean WordWrap, TFont* Font, TCanvas* Canvas);
  // The link under X, Y as MouseDown finds it; nullptr when none.
  TVyxPieceOfText* LinkAt(TControl* Control, Integer X, Integer Y, Boolean AutoSize, Boolean WordWrap, TFont* Font,
                          TCanvas* Canvas);
  void DoLinkClick(TMouseButton Button, TShiftState Shift, const String& LinkText);

  TVyxParser* GetParser() const { return FParser; }
  TVyxParsedTextList* GetRoot() const { return FRoot; }
  Boolean GetParsing() const { return FParseDepth > 0; }
  Boolean GetNotifyAlways() const { return FNotifyAlways; }
  Boolean GetDropDownFlag() const { return FDropDownFlag; }
  void SetDropDownFlag(Boolean Value) { FDropDownFlag = Value; }
  const TPoint& GetRenderOrigin() const { return FRenderOrigin; }
  TControl* GetOwnerControl() const { return FOwnerControl; }
  void SetOwnerControl(TControl* Value) { FOwnerControl = Value; }
  TWinControl* GetParentControl() const { return FParentControl; }
  void SetParentControl(TWinControl* Value) { FParentControl = Value; }

  TVyxLinkClickEvent OnLinkClick;
  TVyxGraphicErrorEvent OnGraphicError;
  TVyxGetVariableEvent OnGetVariable;
  TVyxEmbdControlEvent OnControlCreated;
  TVyxRepeatEvent OnRepeat;

 protected:
  virtual void DoBeforeParse() {}
  virtual void DoAfterParse() {}

 private:
  void ParseNow(TStream* Stream);
  void RunPending();
  TVyxPieceOfText* HitTest(TControl* Control, Integer X, Integer Y, Boolean AutoSize, Boolean WordWrap,
                           TFont* Font, TCanvas* Canvas);

  TVyxParser* FParser = nullptr;
  TVyxParsedTextList* FRoot = nullptr;
  Boolean FDropDownFlag = false;
  Boolean FNotifyAlways = false;
  TPoint FRenderOrigin;
  TControl* FOwnerControl = nullptr;
  TWinControl* FParentControl = nullptr;
  // What the last paint laid out with; the hit tests use the same.
  Boolean FRendered = false;
  TRect FRenderRect;
  Boolean FRenderAutoSize = false;
  Boolean FRenderWordWrap = false;
  // Requests made from callbacks while a parse runs.
  Integer FParseDepth = 0;
  Boolean FPendingParse = false;
  String FPendingText;
  Boolean FPendingParser = false;
  String FPendingParserClass;
};
