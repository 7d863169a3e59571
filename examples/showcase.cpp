// The showcase: a form with rich-text labels and a text container whose items link to each
// other. A link click on the browsing label switches it to the item the link names. The form is
// painted and saved as a PNG file whose path is printed; with a display (VYX_DISPLAY=x11, or
// DISPLAY set and VYX_DISPLAY unset) it is then shown there until it is closed.
//
//   vyx_showcase [file.png]
#include <cstdio>
#include <cstdlib>

#include "DisplayBackend.h"
#include "Forms.h"
#include "PngImage.h"
#include "VyxTextContainer.h"
#include "VyxTextLabel.h"

namespace {

// The items are HTML with links when the HTML reader is there, plain text otherwise (plain text
// has no links: the showcase then follows one the way a click would, through DoLinkClick).
struct TPage {
  const char* Name;
  const char* Html;
  const char* Plain;
};
const TPage Pages[] = {
    {"home",
     "<B>Welcome.</B> These pages live in one text container.<BR>"
     "Read <A HREF=\"about\">about</A> the labels, or how they <A HREF=\"links\">link</A>.",
     "Welcome. These pages live in one text container.\n"
     "Read 'about' the labels, or how they 'link'."},
    {"about",
     "A rich-text label parses its markup through its text settings and paints the document "
     "aligned in its area. Back <A HREF=\"home\">home</A>.",
     "A rich-text label parses its markup through its text settings and paints the document "
     "aligned in its area. Back 'home'."},
    {"links",
     "A link whose target names a container item switches the label to that item; any other "
     "link raises OnLinkClick. Back <A HREF=\"home\">home</A>.",
     "A link whose target names a container item switches the label to that item; any other "
     "link raises OnLinkClick. Back 'home'."},
};

TVyxTextLabel* AddLabel(TForm* Form, const TRect& R) {
  auto* L = new TVyxTextLabel(Form);
  L->SetParent(Form);
  L->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  return L;
}

String OutputPath(int argc, char** argv) {
  if (argc > 1) return argv[1];
  const char* Tmp = std::getenv("TMPDIR");
  return IncludeTrailingPathDelimiter(Tmp && *Tmp ? Tmp : "/tmp") + "vyx_showcase.png";
}

// X11 when asked for, or when a display is there and nothing else was asked for.
void ChooseDisplay() {
  const char* Asked = std::getenv("VYX_DISPLAY");
  const char* Display = std::getenv("DISPLAY");
  if ((!Asked || !*Asked) && Display && *Display) {
    String Error;
    if (!VyxSelectDisplay("x11", "", &Error)) std::printf("no display (%s): painting off screen\n", Error.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    ChooseDisplay();
    const bool Html = FindParserClass("TVyxHTMLParser") != nullptr;
    auto* Form = new TForm(Application());
    Form->SetBounds(0, 0, 480, 300);
    Form->SetColor(clWhite);
    Form->GetFont()->SetName("Arial");
    Form->GetFont()->SetSize(10);

    auto* Pages_ = new TVyxTextContainer(Form);
    for (const TPage& P : Pages) {
      TVyxTextListItem* I = Pages_->GetItems()->Add();
      I->SetName(P.Name);
      I->GetLines()->SetText(Html ? P.Html : P.Plain);
    }

    TVyxTextLabel* Title = AddLabel(Form, TRect(12, 10, 468, 40));
    Title->GetFont()->SetSize(16);
    Title->SetAutoSize(true);
    Title->GetLines()->SetText("Rich-text labels");

    TVyxTextLabel* Browser = AddLabel(Form, TRect(12, 50, 468, 130));
    Browser->GetTextSettings()->SetParserClass("TVyxHTMLParser");
    Browser->SetContainer(Pages_);
    Browser->SetCheckContainerLinks(true);
    Browser->SetTransparent(false);
    Browser->SetParentColor(false);
    Browser->SetColor(TColor(0xF0E8E0));

    TVyxTextLabel* About = AddLabel(Form, TRect(12, 140, 232, 290));
    About->GetTextSettings()->SetParserClass("TVyxHTMLParser");
    About->SetContainer(Pages_);
    About->SetIndex(1);

    TVyxTextLabel* Centred = AddLabel(Form, TRect(244, 140, 468, 290));
    Centred->SetAlignment(agCenter);
    Centred->SetWordWrap(false);
    Centred->GetFont()->SetColor(TColor(0x804000));
    Centred->GetLines()->SetText("centred,\nwithout word wrap");

    Browser->OnLinkClick = [](TMouseButton, TShiftState, const String& Link) {
      std::printf("link to '%s' names no page\n", Link.c_str());
    };
    std::printf("browsing label shows '%s'\n", Pages_->GetItems()->GetItem(Browser->GetIndex())->GetName().c_str());
    Browser->DoLinkClick(mbLeft, TShiftState(), "links");
    std::printf("after following 'links' it shows '%s'\n",
                Pages_->GetItems()->GetItem(Browser->GetIndex())->GetName().c_str());
    Browser->DoLinkClick(mbLeft, TShiftState(), "elsewhere");

    Form->Show();
    Application()->ProcessMessages();
    TBitmap* Shot = VyxWindowSnapshot(Form->GetHandle());
    if (!Shot) throw Exception("the form has no window to take a picture of");
    TPngImage Png;
    Png.Assign(Shot);
    delete Shot;
    const String Path = OutputPath(argc, argv);
    Png.SaveToFile(Path);
    std::printf("%s\n", Path.c_str());
    std::fflush(stdout);
    if (VyxDisplay().Name() != "headless") {
      Application()->SetMainForm(Form);
      Application()->Run();
    }
    delete Form;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", E.ClassName().c_str(), E.Message().c_str());
    return 1;
  }
  return 0;
}
