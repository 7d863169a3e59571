/*
 * Rows live in the base collection in the order they were added, and a row that
 * InvalidateProperties has switched off becomes available again only through SetText.
 */
#include "VyxSysPropertyDesc.h"

VYX_IMPLEMENT_CLASS(TVyxSysPropertyDesc)
VYX_IMPLEMENT_CLASS(TVyxSysPropertiesDesc)

void TVyxSysPropertyDesc::SetText(const String& Value) {
  FText = Value;
  Available = true;
}

TVyxSysPropertiesDesc::TVyxSysPropertiesDesc() : TCollection(TVyxSysPropertyDesc::StaticClass()) {}

TVyxSysPropertyDesc* TVyxSysPropertiesDesc::Add(Integer ID, const String& Title, const String& Description) {
  auto* p = static_cast<TVyxSysPropertyDesc*>(TCollection::Add());
  p->ID = ID;
  p->Title = Title;
  p->Description = Description;
  return p;
}

TVyxSysPropertyDesc* TVyxSysPropertiesDesc::PropertyByID(Integer ID) const {
  // A linear scan from the front, so of two rows with the same ID the later one is not reached.
  for (Integer i = 0; i < Count(); ++i) {
    auto* p = GetItem(i);
    if (p->ID == ID) return p;
  }
  return nullptr;
}

void TVyxSysPropertiesDesc::InvalidateProperties() {
  for (Integer i = 0; i < Count(); ++i) GetItem(i)->Available = false;
}

TVyxSysPropertyDesc* TVyxSysPropertiesDesc::GetItem(Integer Index) const {
  return static_cast<TVyxSysPropertyDesc*>(TCollection::GetItem(Index));
}
