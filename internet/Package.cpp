// The netreach package: unit initializations in order at load, finalizations in reverse at unload.
#include "VyxInetConst.h"
#include "VyxSyncUnit.h"
#include "VyxURLSupp.h"

namespace {
struct TNetreachPackage {
  TNetreachPackage() {
    VyxSyncUnitInitialize();
    VyxInetConstInitialize();
    VyxURLSuppInitialize();
  }
  ~TNetreachPackage() {
    VyxURLSuppFinalize();
    VyxInetConstFinalize();
    VyxSyncUnitFinalize();
  }
};
TNetreachPackage Package;
}  // namespace
