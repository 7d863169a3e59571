// The XML vault reading a file: every section and key as text and as typed values, and a
// component read through the property lists.
#include <memory>

#include "FuzzSupport.h"
#include "StorTestForm.h"
#include "VyxStorXMLVault.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterStorTestClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String File = vyxfuzz::ScratchFile("vault.xml", Data, Size);
  try {
    auto V = std::make_unique<TVyxStorXMLVault>(nullptr);
    V->SetFilePrefix(ppCustom);
    V->SetFileName(File);
    TStringList Sections;
    V->ReadSections(&Sections);
    // The empty name makes the reads run without a named section too. It comes last, so the limit
    // of 32 leaves it out when that many sections are listed.
    Sections.Add("");
    for (Integer I = 0; I < Sections.Count() && I < 32; ++I) {
      const String Sec = Sections.Get(I);
      TStringList Keys, Lines;
      V->ReadKeys(&Keys, Sec);
      for (Integer K = 0; K < Keys.Count() && K < 32; ++K) {
        const String Key = Keys.Get(K);
        // Each key is read as every type, whatever its text looks like. An exception from one read
        // ends the pass, including the component read below.
        V->ReadString(Sec, Key, "");
        V->ReadInteger(Sec, Key, 0);
        V->ReadInt64(Sec, Key, 0);
        V->ReadFloat(Sec, Key, 0);
        V->ReadDateTime(Sec, Key, 0);
        V->ReadPoint(Sec, Key, TPoint());
        V->ReadRect(Sec, Key, TRect());
        V->ReadColor(Sec, Key, 0);
        V->ReadStrings(Sec, Key, &Lines);
      }
    }
    // Owns the component made next, so that component is freed even when ReadComponent throws.
    TComponent Owner(nullptr);
    auto* K = new TStorTestKinds(&Owner);
    K->SetName("Kinds1");
    V->ReadComponent("", K);
  } catch (Exception&) {
  }
  return 0;
}
