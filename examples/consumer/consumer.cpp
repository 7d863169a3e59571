// A rich-text label read from a component text form, painted headless and saved as a PNG.
//
//   consumer picture.png
//
// The label's text goes through the markup package's default reader, which that package registers
// when it is loaded: the program calls nothing to start it.
#include <cstdio>

#include "Forms.h"
#include "PngImage.h"
#include "VyxParser.h"
#include "VyxTextLabel.h"
#include "WinUserUI.h"

namespace {

const char* const FormText = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 240
  Height = 80
  Color = clWhite
  object Label1: TVyxTextLabel
    Left = 8
    Top = 8
    Width = 224
    Height = 64
    Lines.Strings = (
      'Hello from an application'
      'that links the installed suite.')
  end
end
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer picture.png\n");
    return 2;
  }
  try {
    if (!FindParserClass("TVyxPlainTextParser")) {
      std::fprintf(stderr, "the plain-text reader is not registered\n");
      return 1;
    }
    auto* Form = new TForm(Application());
    ReadComponentFromText(FormText, Form);
    Form->Show();
    Application()->ProcessMessages();
    TBitmap* Shot = VyxWindowSnapshot(Form->GetHandle());
    if (!Shot) throw Exception("the form has no window to take a picture of");
    TPngImage Png;
    Png.Assign(Shot);
    delete Shot;
    Png.SaveToFile(argv[1]);
    delete Form;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", E.ClassName().c_str(), E.Message().c_str());
    return 1;
  }
  return 0;
}
