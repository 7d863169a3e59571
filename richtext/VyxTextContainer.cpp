/*
 * Keeps named text items in a container component and tells registered links when any of them
 * changes. An edit to an item's lines travels from the string list to LinesChange and on to the
 * container's Change, while the collection's own updates reach Change through Update. Change then
 * calls each link still registered. Container and link point at each other, so whichever is
 * destroyed first clears the other's reference.
 */
#include "VyxTextContainer.h"

#include <algorithm>

VYX_IMPLEMENT_CLASS(TVyxTextChangeLink)
VYX_IMPLEMENT_CLASS(TVyxTextListItem)
VYX_IMPLEMENT_CLASS(TVyxTextListItems)
VYX_IMPLEMENT_CLASS(TVyxTextContainer)

VYX_BEGIN_PUBLISHED(TVyxTextListItem)
  VYX_PROP(Name, GetName, SetName),
  VYX_PROP(Lines, GetLines, SetLines),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TVyxTextContainer)
  VYX_PROP(Items, GetItems, SetItems),
VYX_END_PUBLISHED

// ---- change link ----

TVyxTextChangeLink::~TVyxTextChangeLink() {
  if (FContainer) FContainer->UnRegisterChanges(this);
}

void TVyxTextChangeLink::Change() { OnChange(FContainer); }

// ---- item ----

TVyxTextListItem::TVyxTextListItem(TCollection* Collection) : TCollectionItem(Collection), FLines(new TVyxStrings) {
  FLines->OnChange = TNotifyEvent::Bind<&TVyxTextListItem::LinesChange>(this);
}

TVyxTextListItem::~TVyxTextListItem() { delete FLines; }

// Copies the contents of the lines, so each item keeps its own FLines, which its destructor
// deletes.
void TVyxTextListItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TVyxTextListItem*>(Source)) {
    SetName(S->FName);
    FLines->Assign(S->FLines);
    return;
  }
  inherited::Assign(Source);
}

void TVyxTextListItem::SetName(const String& Value) {
  if (FName == Value) return;
  FName = Value;
  TCollectionItem::SetDisplayName(GetDisplayName());
}

String TVyxTextListItem::GetDisplayName() { return FName.empty() ? inherited::GetDisplayName() : FName; }

void TVyxTextListItem::LinesChange(TObject*) {
  auto* Items = dynamic_cast<TVyxTextListItems*>(GetCollection());
  // Inside BeginUpdate (a bulk Assign) the collection reports once at EndUpdate.
  if (Items && Items->UpdateCount() == 0 && Items->GetContainer()) Items->GetContainer()->Change();
}

// ---- collection ----

namespace {
// A null owner fails the cast too and throws, so Update can use FContainer without a null test.
TVyxTextContainer* CheckedContainer(TComponent* AOwner) {
  auto* C = dynamic_cast<TVyxTextContainer*>(AOwner);
  if (!C) throw EInvalidCast("Invalid class typecast");
  return C;
}
}  // namespace

TVyxTextListItems::TVyxTextListItems(TComponent* AOwner)
    : TCollection(TVyxTextListItem::StaticClass()), FContainer(CheckedContainer(AOwner)) {}

// When names repeat, the lowest index wins; -1 means no match.
Integer TVyxTextListItems::GetItemByName(const String& Name) const {
  for (Integer I = 0; I < GetCount(); ++I)
    if (GetItem(I)->GetName() == Name) return I;
  return -1;
}

TPersistent* TVyxTextListItems::GetOwner() { return FContainer; }

void TVyxTextListItems::Update(TCollectionItem*) { FContainer->Change(); }

// ---- container ----

TVyxTextContainer::TVyxTextContainer(TComponent* AOwner) : TVyxCustomComponent(AOwner) {}

TVyxTextContainer::~TVyxTextContainer() {
  Destroying();
  // Links are detached, not deleted: a link that outlives the container finds a null FContainer
  // and skips unregistering.
  while (!FLinks.empty()) {
    FLinks.back()->SetContainer(nullptr);
    FLinks.pop_back();
  }
  delete FItems;
  FItems = nullptr;
}

// The collection is created on first use; GetCount and GetNamedIndex don't create it and answer 0
// and -1 instead.
TVyxTextListItems* TVyxTextContainer::GetItems() {
  if (!FItems) FItems = new TVyxTextListItems(this);
  return FItems;
}

void TVyxTextContainer::SetItems(TVyxTextListItems* Value) {
  if (Value == FItems) return;
  GetItems()->Assign(Value);
}

Integer TVyxTextContainer::GetCount() const { return FItems ? FItems->GetCount() : 0; }

Integer TVyxTextContainer::GetNamedIndex(const String& Name) const {
  return FItems ? FItems->GetItemByName(Name) : -1;
}

void TVyxTextContainer::RegisterChanges(TVyxTextChangeLink* Link) {
  if (!Link) return;
  // A link belongs to one container at a time, so it leaves the old one first; registering twice
  // here stores it once.
  if (Link->GetContainer() && Link->GetContainer() != this) Link->GetContainer()->UnRegisterChanges(Link);
  Link->SetContainer(this);
  if (std::find(FLinks.begin(), FLinks.end(), Link) == FLinks.end()) FLinks.push_back(Link);
}

void TVyxTextContainer::UnRegisterChanges(TVyxTextChangeLink* Link) {
  auto It = std::find(FLinks.begin(), FLinks.end(), Link);
  if (It == FLinks.end()) return;
  FLinks.erase(It);
  Link->SetContainer(nullptr);
}

void TVyxTextContainer::Change() {
  const TComponentState S = ComponentState();
  if (S.Contains(csLoading) || S.Contains(csDestroying)) return;
  inherited::Change();
  // A handler may unregister links (a label freed or relinked): walk a copy, skip what left.
  const std::vector<TVyxTextChangeLink*> Links = FLinks;
  // If links A, B and C are registered and A's handler frees B, the copy still holds B's pointer,
  // but FLinks no longer does, so B is skipped without being dereferenced. A link added during the
  // walk waits for the next change.
  for (TVyxTextChangeLink* L : Links)
    if (std::find(FLinks.begin(), FLinks.end(), L) != FLinks.end()) L->Change();
}
