// Menu items, menus, popup menus and short-cut texts.
#include "Menus.h"

#include <algorithm>

#include "SysUtils.h"

// Builds menus as a tree of items linked both ways: a parent lists its sub-items and each sub-item
// points back to it. Insert and Delete are where both links change together, and the other tree
// edits go through them. A menu owns one root item, whose FMenu leads back to the menu. Short cuts
// and popup choices both end in Click. Deleting an item deletes its whole subtree, and the
// destructor takes the item out of its parent first.
VYX_IMPLEMENT_CLASS(TMenuItem)
VYX_IMPLEMENT_CLASS(TMenu)
VYX_IMPLEMENT_CLASS(TPopupMenu)
VYX_IMPLEMENT_CLASS(TMainMenu)
VYX_IMPLEMENT_CLASS(EMenuError)

PTypeInfo TypeInfo_TShortCut() {
  static PTypeInfo ti = MakeIntegerTypeInfo("TShortCut", otUWord, 0, 65535);
  return ti;
}

VYX_BEGIN_PUBLISHED(TMenuItem)
  VYX_PROP(AutoCheck, GetAutoCheck, SetAutoCheck).Default(false),
  VYX_PROP(Break, GetBreak, SetBreak).Default(mbNone),
  VYX_PROP(Caption, GetCaption, SetCaption),
  VYX_PROP(Checked, GetChecked, SetChecked).Default(false),
  VYX_PROP(Default, GetDefault, SetDefault).Default(false),
  VYX_PROP(Enabled, GetEnabled, SetEnabled).Default(true),
  VYX_PROP(GroupIndex, GetGroupIndex, SetGroupIndex).Default(0),
  VYX_PROP(HelpContext, GetHelpContext, SetHelpContext).Default(0),
  VYX_PROP(Hint, GetHint, SetHint),
  VYX_PROP(ImageIndex, GetImageIndex, SetImageIndex).Default(-1),
  VYX_PROP(RadioItem, GetRadioItem, SetRadioItem).Default(false),
  VYX_PROP(ShortCut, GetShortCut, SetShortCut).Type(TypeInfo_TShortCut()).Default(0),
  VYX_PROP(Visible, GetVisible, SetVisible).Default(true),
  VYX_PROP(OnClick, OnClick, OnClick),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TPopupMenu)
  VYX_PROP(Alignment, GetAlignment, SetAlignment).Default(Int64(TPopupAlignment::paLeft)),
  VYX_PROP(AutoPopup, GetAutoPopup, SetAutoPopup).Default(true),
  VYX_PROP(OnPopup, OnPopup, OnPopup),
VYX_END_PUBLISHED

namespace {

struct TKeyName {
  Word Key;
  const char* Name;
};
constexpr TKeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"}, {0x21, "PgUp"},
    {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},  {0x26, "Up"},    {0x27, "Right"},
    {0x28, "Down"}, {0x2D, "Ins"},   {0x2E, "Del"},
};

// Digits and capitals name themselves, 0x70 to 0x87 give F1 to F24 (0x70 - 0x6F = 1), and the rest
// come from the table. An empty result means the key has no name, which both text conversions rely
// on.
String KeyName(Word Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return String(1, char(Key));
  if (Key >= 0x70 && Key <= 0x87) return "F" + IntToStr(Key - 0x6F);
  for (auto& k : kKeyNames)
    if (k.Key == Key) return k.Name;
  return "";
}

// The local static is built on first use, so a handler can be installed even during static
// initialisation.
TVyxPopupHandler& PopupHandler() {
  static TVyxPopupHandler h;
  return h;
}

// Drops single '&' marks and turns "&&" into one '&': "Save && E&xit" becomes "Save & Exit".
String StripAmpersands(const String& S) {
  String r;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '&') {
      if (i + 1 < S.size() && S[i + 1] == '&') r += S[++i];
      continue;
    }
    r += S[i];
  }
  return r;
}

}  // namespace

// The low byte is the key and the high bits are modifiers: 0x4053 gives "Ctrl+S". A key without a
// name gives an empty text, whatever the modifiers.
String ShortCutToText(TShortCut ShortCut) {
  String name = KeyName(Word(ShortCut & 0xFF));
  if (name.empty()) return "";
  String r;
  if (ShortCut & scShift) r += "Shift+";
  if (ShortCut & scCtrl) r += "Ctrl+";
  if (ShortCut & scAlt) r += "Alt+";
  return r + name;
}

// Strips modifier prefixes in any order and case, then looks up what is left: "ctrl+shift+f1"
// gives 0x4000 | 0x2000 | 0x70 = 0x6070.
TShortCut TextToShortCut(const String& Text) {
  String rest = Text;
  Word mods = 0;
  for (;;) {
    if (SameText(Copy(rest, 1, 6), "Shift+")) {
      mods |= scShift;
      rest = Copy(rest, 7, Integer(rest.size()));
    } else if (SameText(Copy(rest, 1, 5), "Ctrl+")) {
      mods |= scCtrl;
      rest = Copy(rest, 6, Integer(rest.size()));
    } else if (SameText(Copy(rest, 1, 4), "Alt+")) {
      mods |= scAlt;
      rest = Copy(rest, 5, Integer(rest.size()));
    } else {
      break;
    }
  }
  // Searching through KeyName keeps both directions in step. A modifier without a known key gives
  // 0, not the bare modifier bits.
  for (Word k = 1; k < 0x100; ++k) {
    String n = KeyName(k);
    if (!n.empty() && SameText(n, rest)) return TShortCut(mods | k);
  }
  return 0;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  Destroying();
  if (FParent) FParent->Remove(this);
  while (!FItems.empty()) delete FItems.back();  // each removes itself
}

TMenuItem* TMenuItem::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EMenuError("Menu index out of range");
  return FItems[size_t(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

// Every check comes before the first change, so an exception leaves the tree as it was. Index may
// equal the count, which appends.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  // Walking up from this item refuses the item itself or one of its ancestors, which would close a
  // loop and make recursive searches endless.
  for (TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EMenuError("Sub-menu is not in menu");
  if (Index < 0 || Index > GetCount()) throw EMenuError("Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Delete(Integer Index) {
  TMenuItem* item = GetItem(Index);
  FItems.erase(FItems.begin() + Index);
  item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
  Integer i = IndexOf(Item);
  if (i < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(i);
}

// The loop ends because each destructor takes its item out of FItems.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

Integer TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

// Looks at direct sub-items only and returns the first match, so "file" finds "&File".
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  String want = StripAmpersands(ACaption);
  for (TMenuItem* i : FItems)
    if (AnsiSameText(StripAmpersands(i->FCaption), want)) return i;
  return nullptr;
}

Integer TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(Integer Value) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  Integer count = p->GetCount();
  // The item is in the parent's list, so count is at least 1. With three items, 5 becomes 2, which
  // is still a valid insert position once removal leaves two.
  Value = std::clamp(Value, 0, count - 1);
  p->Remove(this);
  p->Insert(Value, this);
}

// Checking a radio item clears its siblings of the same group by writing FChecked directly, which
// avoids recursion. Unchecking leaves the siblings alone.
void TMenuItem::SetChecked(bool Value) {
  FChecked = Value;
  if (Value && FRadioItem && FParent)
    for (TMenuItem* i : FParent->FItems)
      if (i != this && i->FRadioItem && i->FGroupIndex == FGroupIndex) i->FChecked = false;
}

void TMenuItem::Click() {
  if (!FEnabled) return;
  // The check mark changes before OnClick, so the handler sees the new state.
  if (FAutoCheck) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TMenuItem* i : FItems)
    if (i->Owner() == Root) Proc(i);
}

TComponent* TMenuItem::GetParentComponent() {
  // For a top-level item the menu is reported instead of its root item, matching what
  // SetParentComponent accepts.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  // Detach first, because Insert refuses an item that still has a parent. A null Value therefore
  // just detaches.
  if (FParent) FParent->Remove(this);
  if (auto* m = dynamic_cast<TMenu*>(Value))
    m->GetItems()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(Value))
    i->Add(this);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* i = dynamic_cast<TMenuItem*>(Child)) i->SetMenuIndex(Order);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  // The root has no owner, so the menu's destructor is what frees it.
  FItems = new TMenuItem(nullptr);
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  Destroying();
  delete FItems;
}

namespace {
// Searches depth first, testing an item before its sub-items. Zero never matches, since it marks
// items without a short cut.
TMenuItem* FindShortCut(TMenuItem* Item, TShortCut ShortCut) {
  for (Integer i = 0; i < Item->GetCount(); ++i) {
    TMenuItem* c = Item->GetItem(i);
    if (c->GetShortCut() == ShortCut && ShortCut) return c;
    if (TMenuItem* f = FindShortCut(c, ShortCut)) return f;
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut ShortCut) const { return FindShortCut(FItems, ShortCut); }

bool TMenu::IsShortCut(TShortCut ShortCut) {
  TMenuItem* i = FindItemByShortCut(ShortCut);
  if (!i || !i->GetEnabled()) return false;
  i->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

// ---- TPopupMenu ----

void VyxSetPopupHandler(TVyxPopupHandler Handler) { PopupHandler() = std::move(Handler); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(Integer X, Integer Y) {
  // The point is stored before OnPopup so its handler can read it, and OnPopup runs before the
  // choice so it can still change the items.
  FPopupPoint = TPoint{X, Y};
  if (OnPopup) OnPopup(this);
  if (!PopupHandler()) return;
  TMenuItem* chosen = PopupHandler()(this, X, Y);
  // Visibility is tested here because Click tests only whether the item is enabled.
  if (chosen && chosen->GetVisible()) chosen->Click();
}
