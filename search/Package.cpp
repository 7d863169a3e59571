// Start-up and shut-down of the package refiner: the initializations of its units in link order,
// the finalizations in reverse.
//
// The lexer and parser run time, the refine language and its evaluator keep no global state:
// their tables are constants and every compilation or search makes its own objects. The units
// that follow them add their start-up here.
namespace {

struct TRefinerPackage {
  TRefinerPackage() {}
  ~TRefinerPackage() {}
};

const TRefinerPackage RefinerPackage;

}  // namespace
