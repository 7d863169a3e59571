// TMemIniFile loading a file, then every section and value read back.
#include "FuzzSupport.h"
#include "IniFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String File = vyxfuzz::ScratchFile("in.ini", Data, Size);
  try {
    TMemIniFile Ini(File);
    TStringList Sections, Values, Lines;
    Ini.ReadSections(&Sections);
    for (Integer I = 0; I < Sections.Count(); ++I) {
      Values.Clear();
      Ini.ReadSectionValues(Sections.Get(I), &Values);
      // Keys is made anew for each section, so names from an earlier section cannot be looked up
      // in this one.
      TStringList Keys;
      Ini.ReadSection(Sections.Get(I), &Keys);
      // The cap bounds the work per input. Each key is read as three types whatever its text is,
      // and an exception ends the whole pass.
      for (Integer K = 0; K < Keys.Count() && K < 64; ++K) {
        Ini.ReadInteger(Sections.Get(I), Keys.Get(K), 0);
        Ini.ReadFloat(Sections.Get(I), Keys.Get(K), 0);
        Ini.ReadBool(Sections.Get(I), Keys.Get(K), false);
      }
    }
    Ini.GetStrings(&Lines);
  } catch (Exception&) {
  }
  return 0;
}
