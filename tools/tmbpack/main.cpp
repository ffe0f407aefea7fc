// tmbpack <folder> <archive.tmb>: packs the regular files directly in a folder
// into a .tmb archive, names in sorted order, every time stamp taken from
// SOURCE_DATE_EPOCH (a fixed default when unset), so that the same files give
// the same archive on every build.
#include <cstdio>
#include <string>

#include "tools/tmbpack/tmb_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tmbpack <folder> <archive.tmb>\n");
    return 2;
  }
  std::string error;
  int64_t epoch = 0;
  if (!tmbpack::sourceDateEpoch(&epoch, &error) || !tmbpack::packFolder(argv[1], argv[2], epoch, &error)) {
    std::fprintf(stderr, "tmbpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
