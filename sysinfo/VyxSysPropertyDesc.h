// VyxSysPropertyDesc: one displayable row of a data object or item, and the row list.
#pragma once

#include "Classes.h"

class TVyxSysPropertyDesc : public TCollectionItem {
  VYX_CLASS(TVyxSysPropertyDesc, TCollectionItem)
  explicit TVyxSysPropertyDesc(TCollection* Collection) : TCollectionItem(Collection) {}

  Integer ID = -1;  // the ordinal of the owner's display-info element
  String Title;
  String Description;
  Boolean Available = false;

  const String& GetText() const { return FText; }
  const String& Text() const { return FText; }
  // Stores the text and makes the row available.
  void SetText(const String& Value);

 private:
  String FText;
};

class TVyxSysPropertiesDesc : public TCollection {
  VYX_CLASS(TVyxSysPropertiesDesc, TCollection)
  TVyxSysPropertiesDesc();

  // Appends a row (unavailable, no text); a duplicate ID is added like any other.
  TVyxSysPropertyDesc* Add(Integer ID, const String& Title, const String& Description);
  // The first row with this ID; nullptr when there is none.
  TVyxSysPropertyDesc* PropertyByID(Integer ID) const;
  // Every row unavailable; the texts stay.
  void InvalidateProperties();
  TVyxSysPropertyDesc* GetItem(Integer Index) const;
};
