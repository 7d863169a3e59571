// Start-up and shut-down of the package scripthost: the registries of method wrappers and unit
// dispatchers exist from load to unload, and are freed with everything generated units put there.
#include "VyxSctWrapper.h"

namespace {

struct TScriptHostPackage {
  TScriptHostPackage() { VyxSctWrapperInitialization(); }
  ~TScriptHostPackage() { VyxSctWrapperFinalization(); }
};

const TScriptHostPackage ScriptHostPackage;

}  // namespace
