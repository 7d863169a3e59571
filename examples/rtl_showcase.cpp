// The run-time library at work: a component tree read from its text form, changed, and written
// back in both forms.
#include <cstdio>

#include "Classes.h"
#include "TypInfo.h"

namespace {

VYX_ENUM(TMood, mdCalm, mdBusy, mdAway)

class TNote : public TComponent {
  VYX_CLASS(TNote, TComponent)
  VYX_PUBLISHED(TNote)
  using TComponent::TComponent;
  String FText;
  // The starting values here match the Default values published below. A property equal to its
  // default can be left out when written, and then only the initializer brings it back.
  TMood FMood = mdCalm;
  Integer FPriority = 1;
  TStringList* FLines = new TStringList;
  ~TNote() override { delete FLines; }
  // Copies the strings, so the note keeps its own list and the caller keeps Value.
  void SetLines(TStringList* Value) { FLines->Assign(Value); }
  // A board writes the notes it owns, as a form writes its components.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    // Only the root hands out its components. When First is written the root is still Board, so
    // First adds none.
    if (Root == this)
      for (Integer i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
};

VYX_IMPLEMENT_CLASS(TNote)
VYX_BEGIN_PUBLISHED(TNote)
  VYX_PROP(Text, FText, FText),
  VYX_PROP(Mood, FMood, FMood).Default(mdCalm),
  VYX_PROP(Priority, FPriority, FPriority).Default(1),
  VYX_PROP(Lines, FLines, SetLines),
VYX_END_PUBLISHED

const char* Board =
    "object Board: TNote\n"
    "  Text = 'Release checklist'\n"
    "  Lines.Strings = (\n"
    "    'build'\n"
    "    'test')\n"
    "  object First: TNote\n"
    "    Text = 'Write the notes'\n"
    "    Mood = mdBusy\n"
    "    Priority = 3\n"
    "  end\n"
    "end\n";

}  // namespace

int main() {
  std::printf("vyx run-time showcase\n\n");
  // Must come before the read, which finds TNote by the name in the text.
  RegisterClass(TNote::StaticClass());
  try {
    // No owner is passed, so the board is deleted by hand below, and its child goes with it.
    auto* board = static_cast<TNote*>(ReadComponentFromText(Board, nullptr));
    std::printf("read %s with %d child(ren); '%s' has priority %d\n", board->Name().c_str(),
                board->ComponentCount(), board->Components(0)->Name().c_str(),
                int(GetOrdProp(board->Components(0), "Priority")));
    board->FLines->Add("ship it");
    SetEnumProp(board, "Mood", "mdAway");
    String text = WriteComponentToText(board);
    std::printf("\nwritten back as text:\n%s\n", text.c_str());
    TMemoryStream binary;
    WriteComponentToStream(&binary, board);
    // The precision limits printing to four bytes, as the binary data is not a terminated string.
    std::printf("binary form: %lld bytes, starting with '%.4s'\n", (long long)binary.GetSize(),
                static_cast<const char*>(binary.Memory()));
    // The number comes out as 3.142, padded on the left to eight characters.
    std::printf("%s\n", Format("%-10s|%8.3f|%x|%s", {String("format"), 3.14159, 255, FormatDateTime("yyyy-mm-dd", EncodeDate(2026, 12, 21))}).c_str());
    delete board;
    // No such class is registered, so this raises an exception and the handler below prints it;
    // the program still returns 0.
    FindClass("TNoSuchClass");
  } catch (const Exception& E) {
    std::printf("%s: %s\n", E.ClassName().c_str(), E.Message().c_str());
  }
  return 0;
}
