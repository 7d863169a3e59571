// A serializable object read from a stream (first byte even: binary form, odd: text form); what
// it holds afterwards must write and read back in the same form.
#include "FuzzSupport.h"
#include "TypInfo.h"
#include "VyxSerializable.h"

VYX_ENUM(TFuzzMode, fmA, fmB, fmC)
VYX_SET_INFO(TSet<TFuzzMode>, TFuzzMode)

class TFuzzObject : public TVyxSerializable {
  VYX_CLASS(TFuzzObject, TVyxSerializable)
  VYX_PUBLISHED(TFuzzObject)
  TFuzzObject() : FLog(new TStringList) {}
  ~TFuzzObject() override { delete FLog; }
  void SetLog(TStringList* V) { FLog->Assign(V); }
  String FTitle;
  Integer FDepth = 0;
  Boolean FOn = false;
  TFuzzMode FMode = fmA;
  TSet<TFuzzMode> FModes;
  Int64 FBig = 0;
  Double FRatio = 0;
  TStringList* FLog;
};

VYX_IMPLEMENT_CLASS(TFuzzObject)
VYX_BEGIN_PUBLISHED(TFuzzObject)
  VYX_PROP(Title, FTitle, FTitle),
  VYX_PROP(Depth, FDepth, FDepth),
  VYX_PROP(On, FOn, FOn),
  VYX_PROP(Mode, FMode, FMode),
  VYX_PROP(Modes, FModes, FModes),
  VYX_PROP(Big, FBig, FBig),
  VYX_PROP(Ratio, FRatio, FRatio),
  VYX_PROP(Log, FLog, SetLog),
VYX_END_PUBLISHED

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  bool Binary = (Data[0] & 1) == 0;
  TMemoryStream S;
  vyxfuzz::Fill(S, Data + 1, Size - 1);
  TFuzzObject O;
  O.BinaryFormat = Binary;
  try {
    O.ReadObject(&S);
  } catch (Exception&) {
  }
  TMemoryStream Out;
  O.WriteObject(&Out);
  Out.SetPosition(0);
  TFuzzObject Back;
  Back.BinaryFormat = Binary;
  Back.ReadObject(&Out);  // our own output must read back cleanly
  if (!Back.SkippedProperties().empty() || Back.FTitle != O.FTitle || Back.FBig != O.FBig ||
      Back.FLog->Text() != O.FLog->Text())
    abort();
  return 0;
}
