#include "VyxWebXML.h"

#include <utility>
#include <vector>

#include "SysUtils.h"

VYX_IMPLEMENT_CLASS(TVyxXMLTag)
VYX_BEGIN_PUBLISHED(TVyxXMLTag)
  VYX_PROP(Name, GetName, SetName),
  VYX_PROP(Text, GetText, SetText),
  VYX_PROP(ExAttributes, GetExAttributes, SetExAttributes),
  VYX_PROP(Attributes, GetAttributes, SetAttributes),
  VYX_PROP(SubTags, GetSubTags, SetSubTags),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TVyxXMLTags)

TVyxXMLTag::TVyxXMLTag(TCollection* Collection)
    : TCollectionItem(Collection),
      FExAttributes(new TStringList),
      FAttributes(new TStringList),
      FSubTags(new TVyxXMLTags) {}

TVyxXMLTag::~TVyxXMLTag() {
  // Parsed trees may be as deep as their input: detach every descendant and free them one by one.
  std::vector<TVyxXMLTag*> work;
  auto detach = [&work](TVyxXMLTags* Tags) {
    while (Tags->Count() > 0) {
      TVyxXMLTag* t = Tags->GetItem(Tags->Count() - 1);
      t->SetCollection(nullptr);
      work.push_back(t);
    }
  };
  detach(FSubTags);
  while (!work.empty()) {
    TVyxXMLTag* t = work.back();
    work.pop_back();
    detach(t->FSubTags);
    delete t;
  }
  delete FSubTags;
  delete FAttributes;
  delete FExAttributes;
}

void TVyxXMLTag::CopyOwnFields(const TVyxXMLTag* Source) {
  FName = Source->FName;
  FText = Source->FText;
  FExAttributes->Assign(Source->FExAttributes);
  FAttributes->Assign(Source->FAttributes);
}

namespace {
// Replaces the tags of Dest by copies of those of Source, level by level, without recursing.
void CopyTree(TVyxXMLTags* Dest, const TVyxXMLTags* Source) {
  if (Dest == Source) return;
  Dest->Clear();
  std::vector<std::pair<TVyxXMLTags*, const TVyxXMLTags*>> work{{Dest, Source}};
  while (!work.empty()) {
    auto [d, s] = work.back();
    work.pop_back();
    for (Integer i = 0; i < s->Count(); ++i) {
      const TVyxXMLTag* from = s->GetItem(i);
      TVyxXMLTag* to = d->Add();
      to->FName = from->FName;
      to->FText = from->FText;
      to->FExAttributes->Assign(from->FExAttributes);
      to->FAttributes->Assign(from->FAttributes);
      work.emplace_back(to->FSubTags, from->FSubTags);
    }
  }
}
}  // namespace

void TVyxXMLTag::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TVyxXMLTag*>(Source)) {
    if (t == this) return;
    // A copy of the source first: the source may sit inside this tag's own subtree.
    TVyxXMLTags copy;
    CopyTree(&copy, t->FSubTags);
    CopyOwnFields(t);
    CopyTree(FSubTags, &copy);
    return;
  }
  inherited::Assign(Source);
}

void TVyxXMLTag::SetSubTags(TVyxXMLTags* Value) { FSubTags->Assign(Value); }

void TVyxXMLTags::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TVyxXMLTags*>(Source)) {
    TVyxXMLTags copy;
    CopyTree(&copy, t);
    CopyTree(this, &copy);
    return;
  }
  inherited::Assign(Source);
}

TVyxXMLTag* TVyxXMLTags::FindByName(const String& Name, Boolean CaseSensitive, Boolean Recursive) const {
  auto level = [&](const TVyxXMLTags* Tags) -> TVyxXMLTag* {
    for (Integer i = 0; i < Tags->Count(); ++i) {
      TVyxXMLTag* t = Tags->GetItem(i);
      if (CaseSensitive ? t->FName == Name : AnsiSameText(t->FName, Name)) return t;
    }
    return nullptr;
  };
  if (TVyxXMLTag* t = level(this)) return t;
  if (!Recursive) return nullptr;
  // The recursive search with an explicit stack: each frame is a collection whose own level has
  // been searched, and the next of its tags whose subtree comes next.
  std::vector<std::pair<const TVyxXMLTags*, Integer>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [tags, next] = stack.back();
    if (next >= tags->Count()) {
      stack.pop_back();
      continue;
    }
    const TVyxXMLTags* sub = tags->GetItem(next++)->FSubTags;
    if (TVyxXMLTag* t = level(sub)) return t;
    stack.emplace_back(sub, 0);
  }
  return nullptr;
}
