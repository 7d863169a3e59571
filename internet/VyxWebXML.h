// The tag tree the lite XML parser builds: each tag keeps its name, the text inside it, the
// declarations met inside it, its attribute lines and its child tags.
#pragma once

#include "Classes.h"
#include "TypInfo.h"

class TVyxXMLTags;

class TVyxXMLTag : public TCollectionItem {
  VYX_CLASS(TVyxXMLTag, TCollectionItem)
  VYX_PUBLISHED(TVyxXMLTag)
  explicit TVyxXMLTag(TCollection* Collection);
  // Frees the whole subtree without recursing, however deep it is.
  ~TVyxXMLTag() override;
  // From another tag: name, text, both lists and a copy of the whole subtree; anything else goes
  // to the inherited assignment.
  void Assign(TPersistent* Source) override;

  const String& GetName() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  TStringList* GetExAttributes() const { return FExAttributes; }
  void SetExAttributes(TStringList* Value) { FExAttributes->Assign(Value); }
  // name=value lines; each line's object slot holds the source offset of its value.
  TStringList* GetAttributes() const { return FAttributes; }
  void SetAttributes(TStringList* Value) { FAttributes->Assign(Value); }
  TVyxXMLTags* GetSubTags() const { return FSubTags; }
  void SetSubTags(TVyxXMLTags* Value);

  String FName;
  String FText;
  TStringList* FExAttributes;
  TStringList* FAttributes;
  TVyxXMLTags* FSubTags;

 private:
  void CopyOwnFields(const TVyxXMLTag* Source);
};

class TVyxXMLTags : public TCollection {
  VYX_CLASS(TVyxXMLTags, TCollection)
  TVyxXMLTags() : TCollection(TVyxXMLTag::StaticClass()) {}
  TVyxXMLTag* Add() { return static_cast<TVyxXMLTag*>(TCollection::Add()); }
  TVyxXMLTag* GetItem(Integer Index) const { return static_cast<TVyxXMLTag*>(TCollection::GetItem(Index)); }
  TVyxXMLTag* Items(Integer Index) const { return GetItem(Index); }
  void Assign(TPersistent* Source) override;
  // This collection's own tags first, then each tag's subtree in turn (when Recursive); nullptr
  // when none matches. Case-insensitive comparison uses the code page's rules.
  TVyxXMLTag* FindByName(const String& Name, Boolean CaseSensitive, Boolean Recursive) const;
};
