// ExtCtrls: panels with bevels, bevels, images, paint boxes and timers.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"

// Declares panels, bevels, paint boxes, images and a timer on top of the base control classes. The
// visual classes keep their look in private fields that setters change and a protected Paint
// override reads. TImage owns a picture and watches it for changes, and TTimer owns a window
// handle that receives its ticks. Field initialisers repeat the published defaults, so the two
// must be changed together.
class TCustomPanel : public TCustomControl {
  VYX_CLASS(TCustomPanel, TCustomControl)
  VYX_PUBLISHED(TCustomPanel)
  explicit TCustomPanel(TComponent* AOwner);

  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  Integer GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(Integer Value);
  Integer GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool GetFullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

 private:
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  Integer FBevelWidth = 1;
  Integer FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  TAlignment FAlignment = taCenter;
  bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
  VYX_CLASS(TPanel, TCustomPanel)
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

enum TBevelStyle { bsLowered, bsRaised };
VYX_ENUM_INFO(TBevelStyle, bsLowered, bsRaised)
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
// Repeats the enumerators of TBevelShape in their declared order; a new shape has to be added here
// too.
VYX_ENUM_INFO(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)

class TBevel : public TGraphicControl {
  VYX_CLASS(TBevel, TGraphicControl)
  VYX_PUBLISHED(TBevel)
  explicit TBevel(TComponent* AOwner);
  TBevelShape GetShape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle GetStyle() const { return FStyle; }
  void SetStyle(TBevelStyle Value);

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

class TPaintBox : public TGraphicControl {
  VYX_CLASS(TPaintBox, TGraphicControl)
  VYX_PUBLISHED(TPaintBox)
  explicit TPaintBox(TComponent* AOwner);
  // May be left empty, in which case the box draws nothing.
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

class TImage : public TGraphicControl {
  VYX_CLASS(TImage, TGraphicControl)
  VYX_PUBLISHED(TImage)
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* GetPicture() const { return FPicture; }
  // FPicture stays the same object, so its OnChange link survives the assignment and the image
  // does not take over Value.
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool GetCenter() const { return FCenter; }
  void SetCenter(bool Value);
  bool GetProportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Reports the picture's size, or returns false when either side is 0 or less.
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  // Where the picture is drawn (client coordinates).
  TRect DestRect();

 protected:
  void Paint() override;

 private:
  void PictureChanged(TObject* Sender);
  bool GetAutoSizeProp() const { return FAutoSize; }
  // Created in the constructor and deleted in the destructor, so it can be used without a null
  // check; the graphic inside it may be null.
  TPicture* FPicture;
  bool FStretch = false;
  bool FCenter = false;
  bool FProportional = false;
  bool FTransparent = false;
};

// Fires OnTimer every Interval milliseconds of the run-time clock while Enabled, through a hidden
// window of the thread that made it.
class TTimer : public TComponent {
  VYX_CLASS(TTimer, TComponent)
  VYX_PUBLISHED(TTimer)
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal GetInterval() const { return FInterval; }
  void SetInterval(Cardinal Value);
  TNotifyEvent OnTimer;

 protected:
  // Called by WndProc for each WM_TIMER. An override replaces the OnTimer call unless it calls
  // this version, and its exceptions are caught by WndProc.
  virtual void Timer();
  void Loaded() override;

 private:
  // Has to run after each change to FEnabled or FInterval, since the system timer does not see the
  // fields. Throws EOutOfResources if no timer can be had.
  void UpdateTimer();
  void WndProc(TMessage& Message);
  // Receives the ticks; UpdateTimer does nothing while it is null.
  HWND FWindow = 0;
  bool FEnabled = true;
  // In milliseconds; 0 keeps the timer stopped even while FEnabled is true.
  Cardinal FInterval = 1000;
};
