// download_all LIST: fetches every URL of the file LIST (one a line) through a download collection
// of 8 workers, keeping each body until the end as the collection does, and prints the number of
// downloads that ended well, so that it can be timed beside curl --parallel --parallel-max 8.
#include <cstdio>
#include <fstream>
#include <string>

#include "VyxDownloads.h"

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
  for (std::string url; std::getline(list, url);)
    if (!url.empty()) {
      TVyxDownloadItem* item = d.Add();
      item->URL = url;
      item->Ready = true;
    }
  d.Process();
  int ok = 0;
  for (int i = 0; i < d.Count(); ++i) ok += d.Items(i)->State.load() == DS_PROCESSED;
  std::printf("%d\n", ok);
  return ok == d.Count() ? 0 : 1;
}
