/*
 * Keeps the tree of owned components: FComponents holds the children in order, FNameIndex finds
 * them by upper-cased name, and FOwner points back. Insert, Remove and ChangeName keep the three
 * in step, while InsertComponent and RemoveComponent wrap them in validation and Notification.
 * News of an arrival or departure travels down the owner's tree, and FFreeNotifies carries
 * departures to partners elsewhere. A separate list of lookup procedures, guarded by a mutex,
 * serves names outside the tree.
 */
#include "Classes.h"

#include <algorithm>
#include <mutex>

VYX_IMPLEMENT_CLASS(TComponent)
VYX_BEGIN_PUBLISHED(TComponent)
  // The name is written in the component's header, not as a property.
  VYX_PROP(Name, GetName, SetName).Stored(false),
  VYX_PROP(Tag, FTag, FTag).Default(0),
VYX_END_PUBLISHED

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks the whole subtree first, so partners told below can already see csDestroying on this
  // component and what it owns.
  Destroying();
  // Partners may remove themselves (or others) while being told, so walk by index from the end.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The links in both directions are gone before the partner is told, so its handler does not
    // find this component still listed.
    c->RemoveNotification(this);
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  // An owner that frees its components has cleared FOwner by now; this branch serves a component
  // freed directly.
  if (FOwner) FOwner->RemoveComponent(this);
  RemoveFixupReferences(this, "");
}

TComponent* TComponent::GetComponent(Integer Index) const {
  if (Index < 0 || Index >= Integer(FComponents.size())) throw EListError("List index out of bounds (%d)", {Index});
  return FComponents[size_t(Index)];
}

Integer TComponent::GetComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : Integer(it - v.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
  if (!FOwner) return;
  auto& v = FOwner->FComponents;
  Integer i = GetComponentIndex();
  if (i < 0) return;
  // Positions out of range are clamped, not refused: among three components 10 becomes 2 and -1
  // becomes 0.
  Value = std::clamp<Integer>(Value, 0, Integer(v.size()) - 1);
  if (Value == i) return;
  v.erase(v.begin() + i);
  v.insert(v.begin() + Value, this);
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'%s' is not a valid component name", {NewName});
  // The owner checks the name because it holds the index of the siblings. A refusal comes before
  // anything has changed.
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  // SetReference(false) runs under the old name and SetReference(true) under the new one, so an
  // override tied to the name can undo and redo its work.
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

// A change of case alone passes: going from button1 to Button1, the lookup would find the
// component itself under the shared key BUTTON1 and refuse.
void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
    throw EComponentError("A component named %s already exists", {NewName});
}

void TComponent::ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }
void TComponent::ValidateInsert(TComponent*) {}

TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  auto it = FNameIndex.find(UpperCase(AName));
  return it == FNameIndex.end() ? nullptr : it->second;
}

void TComponent::ChangeName(const String& NewName) {
  if (FOwner) {
    // The old key goes before the new one is added. For button1 to Button1 both are BUTTON1, and
    // the other order would erase the fresh entry. The pointer check spares an entry that belongs
    // to another component.
    if (!FName.empty()) {
      auto it = FOwner->FNameIndex.find(UpperCase(FName));
      if (it != FOwner->FNameIndex.end() && it->second == this) FOwner->FNameIndex.erase(it);
    }
    if (!NewName.empty()) FOwner->FNameIndex[UpperCase(NewName)] = this;
  }
  FName = NewName;
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (!AComponent->FName.empty()) FNameIndex.emplace(UpperCase(AComponent->FName), AComponent);
}

void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  if (!AComponent->FName.empty()) {
    auto n = FNameIndex.find(UpperCase(AComponent->FName));
    if (n != FNameIndex.end() && n->second == AComponent) FNameIndex.erase(n);
  }
  // The last is the usual one to go (DestroyComponents, frees in reverse).
  if (!FComponents.empty() && FComponents.back() == AComponent) {
    FComponents.pop_back();
    return;
  }
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  AComponent->ValidateContainer(this);
  // The name must be free here too, whoever owned the component before.
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName) && FindComponent(AComponent->FName) != AComponent)
    throw EComponentError("A component named %s already exists", {AComponent->FName});
  ValidateRename(AComponent, "", AComponent->FName);
  // The name checks come before this step, so a clash leaves the component with its former owner.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  AComponent->SetReference(true);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  // Sent after Insert, so the newcomer is part of the walk and hears of its own arrival.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->FOwner != this) return;
  ValidateRename(AComponent, AComponent->FName, "");
  // Sent while the component is still listed, so it is told as well and can still be found by
  // name.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Siblings that asked to be told hear of it through the owner's Notification.
    if (c->FComponentState.Contains(csFreeNotification)) RemoveComponent(c);
    else Remove(c);
    // The component has no owner by now, so its destructor does not call back into
    // RemoveComponent.
    delete c;
  }
}

void TComponent::Destroying() {
  // The flag also ends the walk at a subtree that is already marked, as when an owner's Destroying
  // came first.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // A departing component is unlinked in both directions, so neither side later calls the other
  // through a stale pointer.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Owned components may go away while being told; keep the index inside the list.
  size_t i = FComponents.size();
  while (i > 0) {
    --i;
    FComponents[i]->Notification(AComponent, Operation);
    // If the list shrinks from 5 to 2 while item 4 is being told, i drops to 2 and the walk goes
    // on with item 1.
    if (i > FComponents.size()) i = FComponents.size();
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Components of the same owner hear of each other through the owner already.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      // The entry is added before the partner is called. The partner calls back here in turn,
      // finds itself listed, and the recursion ends.
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

String TComponent::GetNamePath() { return FName; }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}
TComponent* TComponent::GetParentComponent() { return nullptr; }
bool TComponent::HasParent() { return false; }
void TComponent::SetParentComponent(TComponent*) {}
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
void TComponent::SetChildOrder(TComponent*, Integer) {}
void TComponent::SetReference(bool) {}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }
void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::Updating() { FComponentState.Include(csUpdating); }
void TComponent::Updated() { FComponentState.Exclude(csUpdating); }

void TComponent::SetState(TComponentStateFlag Flag, bool On) {
  if (On) FComponentState.Include(Flag);
  else FComponentState.Exclude(Flag);
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetState(csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetLoading(bool Value) { SetState(csLoading, Value); }

void TComponent::SetInline(bool Value) { SetState(csInline, Value); }

void TComponent::SetAncestor(bool Value) {
  SetState(csAncestor, Value);
  for (TComponent* c : FComponents) c->SetAncestor(Value);
}

void TComponent::SetSubComponent(bool Value) {
  if (Value) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

// A component that is no control keeps its place on a design surface in DesignInfo, streamed as
// the two 16-bit halves "Left" and "Top".
void TComponent::DefineProperties(TFiler* Filer) {
  Integer info = 0;
  // With an ancestor, a half is written when it differs from the ancestor's; without one, when it
  // is not zero.
  if (auto* a = dynamic_cast<TComponent*>(Filer->Ancestor())) info = a->FDesignInfo;
  Filer->DefineProperty("Left", TReaderProc::Bind<&TComponent::ReadLeft>(this),
                        TWriterProc::Bind<&TComponent::WriteLeft>(this), Word(FDesignInfo) != Word(info));
  Filer->DefineProperty("Top", TReaderProc::Bind<&TComponent::ReadTop>(this),
                        TWriterProc::Bind<&TComponent::WriteTop>(this),
                        Word(uint32_t(FDesignInfo) >> 16) != Word(uint32_t(info) >> 16));
}

void TComponent::ReadLeft(TReader* Reader) {
  // Replaces the low half and keeps Top. A Left of -5 is held as 0xFFFB, and WriteLeft turns it
  // back into -5 through SmallInt.
  FDesignInfo = Integer((uint32_t(FDesignInfo) & 0xFFFF0000u) | Word(Reader->ReadInteger()));
}
void TComponent::ReadTop(TReader* Reader) {
  // Replaces the high half and keeps Left: Left 10 and Top 20 give 20 * 65536 + 10 = 1310730.
  FDesignInfo = Integer((uint32_t(FDesignInfo) & 0xFFFFu) | (uint32_t(Word(Reader->ReadInteger())) << 16));
}
void TComponent::WriteLeft(TWriter* Writer) { Writer->WriteInteger(SmallInt(Word(FDesignInfo))); }
void TComponent::WriteTop(TWriter* Writer) { Writer->WriteInteger(SmallInt(Word(uint32_t(FDesignInfo) >> 16))); }

namespace {
struct TGlobalFinders {
  std::mutex Lock;
  std::vector<TFindGlobalComponent> Procs;
};
TGlobalFinders& Finders() {
  // Built on first use, so a registration from another unit's static initializer finds it ready.
  static TGlobalFinders f;
  return f;
}
}  // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  auto& f = Finders();
  std::lock_guard<std::mutex> g(f.Lock);
  if (std::find(f.Procs.begin(), f.Procs.end(), Proc) == f.Procs.end()) f.Procs.push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  auto& f = Finders();
  std::lock_guard<std::mutex> g(f.Lock);
  f.Procs.erase(std::remove(f.Procs.begin(), f.Procs.end(), Proc), f.Procs.end());
}

TComponent* FindGlobalComponent(const String& Name) {
  std::vector<TFindGlobalComponent> procs;
  {
    auto& f = Finders();
    std::lock_guard<std::mutex> g(f.Lock);
    // The procedures run on a copy, outside the lock. One that registers or unregisters while
    // being called would otherwise deadlock, as std::mutex is not recursive.
    procs = f.Procs;
  }
  // The procedure registered last is asked first, and the first component found wins.
  for (auto it = procs.rbegin(); it != procs.rend(); ++it)
    if (TComponent* c = (*it)(Name)) return c;
  return nullptr;
}

String UniqueComponentName(TComponent* Owner, const String& Base) {
  // Gaps are filled: if Button1 and Button3 exist, Base "Button" gives Button2. Without an owner
  // the result is Base followed by 1.
  for (Integer i = 1;; ++i) {
    String n = Base + IntToStr(i);
    if (!Owner || !Owner->FindComponent(n)) return n;
  }
}
