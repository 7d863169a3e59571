// TPersistent: assignment between objects and the hook for defined properties in streaming.
#pragma once

#include "SysUtils.h"
#include "TypInfo.h"

class TFiler;

class TPersistent : public TObject {
  VYX_CLASS(TPersistent, TObject)
  VYX_PUBLISHED(TPersistent)  // persistents carry published information (none of their own)
  // Copies Source into this object; raises EConvertError "Cannot assign a %s to a %s" when
  // neither side knows how.
  virtual void Assign(TPersistent* Source);
  virtual String GetNamePath();

 protected:
  virtual void AssignTo(TPersistent* Dest);
  virtual void DefineProperties(TFiler* Filer);
  virtual TPersistent* GetOwner();

  friend class TFiler;
  friend class TWriter;
  friend class TReader;
};
