/*
 * Copies one persistent into another through the source's AssignTo, whose base version raises
 * EConvertError; Assign(nullptr) calls AssignTo on the target itself, so the error names "nil" as
 * the source.
 */
#include "Classes.h"

VYX_IMPLEMENT_CLASS(TPersistent)
VYX_BEGIN_PUBLISHED(TPersistent)
VYX_END_PUBLISHED

void TPersistent::Assign(TPersistent* Source) {
  if (Source) Source->AssignTo(this);
  else AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  String src = "nil";
  if (Dest != this) src = ClassName();
  throw EConvertError("Cannot assign a %s to a %s", {src, Dest->ClassName()});
}

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() { return nullptr; }

String TPersistent::GetNamePath() {
  String s = ClassName();
  if (TPersistent* o = GetOwner()) {
    String p = o->GetNamePath();
    if (!p.empty()) s = p + "." + s;
  }
  return s;
}
