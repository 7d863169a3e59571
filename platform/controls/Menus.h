// Menus: TMenuItem, TMenu, TPopupMenu, TMainMenu and short cuts.
//
// Headless, a popup menu does not show: Popup fires OnPopup and asks the popup handler (tests
// install one) which item to choose; the chosen item is clicked as if picked from the menu.
#pragma once

#include <functional>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"

using TShortCut = Word;
PTypeInfo TypeInfo_TShortCut();
constexpr Word scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
// "Ctrl+S", "Shift+F1", "Del"; an unknown text gives 0.
TShortCut TextToShortCut(const String& Text);
String ShortCutToText(TShortCut ShortCut);

class TMenu;

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
VYX_ENUM_INFO(TMenuBreak, mbNone, mbBreak, mbBarBreak)

class TMenuItem : public TComponent {
  VYX_CLASS(TMenuItem, TComponent)
  VYX_PUBLISHED(TMenuItem)
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  Integer GetCount() const { return Integer(FItems.size()); }
  Integer Count() const { return GetCount(); }
  TMenuItem* GetItem(Integer Index) const;  // EMenuError "Menu index out of range" outside
  TMenuItem* Items(Integer Index) const { return GetItem(Index); }
  void Add(TMenuItem* Item);
  void Insert(Integer Index, TMenuItem* Item);
  void Delete(Integer Index);  // removes without freeing
  void Remove(TMenuItem* Item);
  void Clear();                // frees the sub-items
  Integer IndexOf(TMenuItem* Item) const;
  // The sub-item whose caption, without '&', equals ACaption ignoring case.
  TMenuItem* Find(const String& ACaption) const;
  TMenuItem* GetParent() const { return FParent; }
  Integer GetMenuIndex() const;
  void SetMenuIndex(Integer Value);
  bool IsLine() const { return FCaption == "-"; }
  virtual void Click();

  const String& GetCaption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  bool GetChecked() const { return FChecked; }
  void SetChecked(bool Value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool GetRadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; }
  bool GetAutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  Byte GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  Integer GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  const String& GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  Integer GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  TMenuBreak GetBreak() const { return FBreak; }
  void SetBreak(TMenuBreak Value) { FBreak = Value; }

  TNotifyEvent OnClick;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool HasParent() override { return true; }
  TComponent* GetParentComponent() override;
  void SetParentComponent(TComponent* Value) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

 private:
  friend class TMenu;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // for the root item of a menu
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  bool FRadioItem = false;
  bool FAutoCheck = false;
  Byte FGroupIndex = 0;
  TShortCut FShortCut = 0;
  Integer FImageIndex = -1;
  String FHint;
  Integer FHelpContext = 0;
  TMenuBreak FBreak = mbNone;
};

VYX_EXCEPTION(EMenuError, Exception)

class TMenu : public TComponent {
  VYX_CLASS(TMenu, TComponent)
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* GetItems() const { return FItems; }
  TMenuItem* Items() const { return FItems; }
  // The item (at any depth) with this short cut, or nullptr.
  TMenuItem* FindItemByShortCut(TShortCut ShortCut) const;
  // Clicks the enabled item with this short cut; false when there is none.
  bool IsShortCut(TShortCut ShortCut);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 private:
  TMenuItem* FItems;
};

class TPopupMenu;
// Chooses the item a popup menu picks (nullptr: the menu is dismissed).
using TVyxPopupHandler = std::function<TMenuItem*(TPopupMenu* Menu, Integer X, Integer Y)>;
void VyxSetPopupHandler(TVyxPopupHandler Handler);

// Scoped: markup's paragraph alignment uses the same enumerator names.
enum class TPopupAlignment { paLeft, paRight, paCenter };
VYX_ENUM_INFO(TPopupAlignment, paLeft, paRight, paCenter)

class TPopupMenu : public TMenu {
  VYX_CLASS(TPopupMenu, TMenu)
  VYX_PUBLISHED(TPopupMenu)
  explicit TPopupMenu(TComponent* AOwner);
  // At the screen point X, Y.
  virtual void Popup(Integer X, Integer Y);
  TComponent* GetPopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value) { FPopupComponent = Value; }
  bool GetAutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TPopupAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  // The point of the last Popup.
  TPoint GetPopupPoint() const { return FPopupPoint; }
  TNotifyEvent OnPopup;

 private:
  TComponent* FPopupComponent = nullptr;
  bool FAutoPopup = true;
  TPopupAlignment FAlignment = TPopupAlignment::paLeft;
  TPoint FPopupPoint{0, 0};
};

class TMainMenu : public TMenu {
  VYX_CLASS(TMainMenu, TMenu)
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};
