/*
 * Raises the change events of the library's base classes and counts same-class components on an
 * owner to enforce a one-instance rule.
 */
#include "VyxClasses.h"

VYX_IMPLEMENT_CLASS(TVyxObject)
VYX_IMPLEMENT_CLASS(TVyxCustomComponent)
VYX_IMPLEMENT_CLASS(VyxEOneInstError)

void TVyxObject::Changed() { OnChange(this); }

TVyxCustomComponent::TVyxCustomComponent(TComponent* AOwner) : TComponent(AOwner) {}

void TVyxCustomComponent::Change() { OnChange(this); }

VYX_BEGIN_PUBLISHED(TVyxCustomComponent)
  VYX_PROP(About, GetAbout, SetAbout).Stored(false),
  VYX_PROP(OnChange, OnChange, OnChange),
VYX_END_PUBLISHED

VyxEOneInstError::VyxEOneInstError(const String& AClassName)
    : Exception("Only one instance of %s is allowed on a form", {AClassName}) {}

void VyxCheckForSameClass(TComponent* Owner, TClass AClass, Boolean Descendants) {
  // Without an owner or a class there is nothing to count, so the check passes silently.
  if (!Owner || !AClass) return;
  Integer Found = 0;
  for (Integer I = 0; I < Owner->ComponentCount(); ++I) {
    TClass C = Owner->Components(I)->ClassType();
    if (C == AClass || (Descendants && C->InheritsFrom(AClass))) ++Found;
  }
  // The newly placed instance is counted too, so one match is normal and two raise.
  if (Found > 1) throw VyxEOneInstError(AClass->ClassName());
}
