// Start-up and shut-down of the package richlabels: the initializations of its units in link
// order (text settings object, label, container), the finalizations in reverse. Each unit
// registers its streamable classes, so form files can name them.
#include "VyxTextContainer.h"
#include "VyxTextLabel.h"
#include "VyxTextObject.h"

namespace {

void VyxTextObjectInitialization() { RegisterClasses({TVyxStrings::StaticClass(), TVyxTextObject::StaticClass()}); }
void VyxTextObjectFinalization() {
  UnRegisterClass(TVyxTextObject::StaticClass());
  UnRegisterClass(TVyxStrings::StaticClass());
}
void VyxTextLabelInitialization() { RegisterClass(TVyxTextLabel::StaticClass()); }
void VyxTextLabelFinalization() { UnRegisterClass(TVyxTextLabel::StaticClass()); }
void VyxTextContainerInitialization() {
  RegisterClasses({TVyxTextContainer::StaticClass(), TVyxTextListItems::StaticClass(),
                   TVyxTextListItem::StaticClass()});
}
void VyxTextContainerFinalization() {
  UnRegisterClass(TVyxTextListItem::StaticClass());
  UnRegisterClass(TVyxTextListItems::StaticClass());
  UnRegisterClass(TVyxTextContainer::StaticClass());
}

struct TRichLabelsPackage {
  TRichLabelsPackage() {
    VyxTextObjectInitialization();
    VyxTextLabelInitialization();
    VyxTextContainerInitialization();
  }
  ~TRichLabelsPackage() {
    VyxTextContainerFinalization();
    VyxTextLabelFinalization();
    VyxTextObjectFinalization();
  }
};

const TRichLabelsPackage RichLabelsPackage;

}  // namespace
