// Start-up and shut-down of the package vaultkit: the initializations of its units in link order
// (helpers, vault interface, lexer, XML document, form hook, properties storage, XML vault), the
// finalizations in reverse.
//
// Only the components that form files name need registering, so that the form reader can make
// them; the other units keep no global state.
#include "VyxStorPropertiesStorage.h"
#include "VyxStorTemplateStorage.h"
#include "VyxStorXMLVault.h"

namespace {

struct TVaultkitPackage {
  TVaultkitPackage() {
    RegisterClasses({TVyxStorTemplateStorage::StaticClass(), TVyxStorPropertiesStorage::StaticClass(),
                     TVyxStorXMLVault::StaticClass()});
  }
  ~TVaultkitPackage() {
    UnRegisterClass(TVyxStorXMLVault::StaticClass());
    UnRegisterClass(TVyxStorPropertiesStorage::StaticClass());
    UnRegisterClass(TVyxStorTemplateStorage::StaticClass());
  }
};

const TVaultkitPackage VaultkitPackage;

}  // namespace
