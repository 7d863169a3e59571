// download_all LIST: fetches every URL of the file LIST (one a line) through a download collection
// of 8 workers, each body streamed into a stream that drops it (as curl writes to /dev/null), and
// prints the number of downloads that ended well, so that it can be timed beside
// curl --parallel --parallel-max 8.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VyxDownloads.h"

// Takes every byte and keeps none; one for each item, so no two workers share it.
class TNullStream : public TStream {
 public:
  Int64 Read(void*, Int64) override { return 0; }
  Int64 Write(const void*, Int64 Count) override {
    FPos += Count;
    if (FPos > FSize) FSize = FPos;
    return Count;
  }
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    FPos = Origin == soBeginning ? Offset : Origin == soCurrent ? FPos + Offset : FSize + Offset;
    return FPos;
  }

 private:
  Int64 FPos = 0, FSize = 0;
};

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: download_all LIST\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "download_all: cannot read %s\n", argv[1]);
    return 2;
  }
  TVyxDownloads d;
  d.ThreadCount = 8;
  std::vector<std::unique_ptr<TNullStream>> sinks;
  for (std::string url; std::getline(list, url);)
    if (!url.empty()) {
      TVyxDownloadItem* item = d.Add();
      item->URL = url;
      sinks.push_back(std::make_unique<TNullStream>());
      item->Stream = sinks.back().get();
      item->Ready = true;
    }
  d.Process();
  int ok = 0;
  for (int i = 0; i < d.Count(); ++i) ok += d.Items(i)->State.load() == DS_PROCESSED;
  std::printf("%d\n", ok);
  return ok == d.Count() ? 0 : 1;
}
