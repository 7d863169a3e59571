// The rich-text label: a window-less control that shows its own Lines, or an item of a linked
// text container, as a formatted document; links switch the container item or raise OnLinkClick.
#pragma once

#include "VyxBaseGraphicControl.h"
#include "VyxDraw.h"
#include "VyxTextContainer.h"

class TVyxTextCustomLabel : public TVyxBaseGraphicControl {
  VYX_CLASS(TVyxTextCustomLabel, TVyxBaseGraphicControl)
  VYX_PUBLISHED(TVyxTextCustomLabel)
  explicit TVyxTextCustomLabel(TComponent* AOwner);
  ~TVyxTextCustomLabel() override;

  void Loaded() override;
  Boolean GetEmpty() override;
  // The markup to parse: the shown container item's lines, or the label's own.
  virtual String GetLabelText();

  // Parse, invalidate and auto-size; nothing while loading.
  void DoTxtChange(TObject* Sender);
  void OnlyReParse();
  void ReParse() { DoTxtChange(this); }
  // True when no container item is shown: no container, or TextIndex outside its items.
  Boolean LinkEmpty() const;
  void DoLinkClick(TMouseButton Button, TShiftState Shift, const String& LinkText);

  TVyxTextObject* GetTextSettings() const { return FTextSettings; }
  void SetTextSettings(TVyxTextObject* Value) { FTextSettings->Assign(Value); }
  TVyxAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TVyxAlignment Value);
  Boolean GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(Boolean Value);
  TVyxTextContainer* GetContainer() const { return FTextContainer; }
  void SetContainer(TVyxTextContainer* Value);
  Integer GetIndex() const { return FTextIndex; }
  void SetIndex(Integer Value);
  Boolean GetCheckContainerLinks() const { return FCheckContainerLinks; }
  void SetCheckContainerLinks(Boolean Value) { FCheckContainerLinks = Value; }
  TVyxStrings* GetLines() const { return FLines; }
  void SetLines(TVyxStrings* Value) { FLines->Assign(Value); }

  TVyxLinkClickEvent OnLinkClick;
  TVyxGetVariableEvent OnGetVariable;
  TVyxRepeatEvent OnRepeat;

 protected:
  void Paint() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void DoGraphicError(TObject* Sender, TPicture* Picture, const String& FileName, Integer ImageIndex);
  virtual String DoGetVariable(TObject* Sender, const String& VarName);
  virtual void DoRepeat(TObject* Sender, Integer Number);

 private:
  // The event thunks call the virtual Do... so that descendants' overrides answer.
  void GraphicErrorThunk(TObject* S, TPicture* P, const String& F, Integer I) { DoGraphicError(S, P, F, I); }
  String GetVariableThunk(TObject* S, const String& V) { return DoGetVariable(S, V); }
  void RepeatThunk(TObject* S, Integer N) { DoRepeat(S, N); }

  TVyxTextObject* FTextSettings;
  TVyxStrings* FLines;
  TVyxTextChangeLink* FChangeLink;
  TVyxTextContainer* FTextContainer = nullptr;
  Integer FTextIndex = 0;
  Boolean FCheckContainerLinks = false;
  TVyxAlignment FAlignment = agTopLeft;
  Boolean FWordWrap = true;
};

// The label that publishes its own Lines.
class TVyxTextLabel : public TVyxTextCustomLabel {
  VYX_CLASS(TVyxTextLabel, TVyxTextCustomLabel)
  VYX_PUBLISHED(TVyxTextLabel)
  explicit TVyxTextLabel(TComponent* AOwner) : TVyxTextCustomLabel(AOwner) {}
};
