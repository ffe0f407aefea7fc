// The dialog screen in the real program: Alt+F4's "Exit?" is drawn over the
// game in the frame it opens, and a headless run answers it in the next.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Pixels that are not black inside and outside a rectangle of an 800 x 600
// capture; -1 when there is no such capture.
struct Lit {
  int inside = -1, outside = -1;
};
Lit litPixels(const std::string& file, int left, int top, int right, int bottom) {
  int w = 0, h = 0, n = 0;
  unsigned char* image = stbi_load(file.c_str(), &w, &h, &n, 4);
  Lit lit;
  if (image && w == 800 && h == 600) {
    lit = {0, 0};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = image + (y * w + x) * 4;
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
        (x >= left && x <= right && y >= top && y <= bottom ? lit.inside : lit.outside) += 1;
      }
    }
  }
  stbi_image_free(image);
  return lit;
}

}  // namespace

TEST(DialogSmoke, TheExitQuestionIsDrawnOverTheGameAndAnsweredInTheNextFrame) {
  const std::string docs = testing_support::makeTempFolder("dialog-smoke");
  testing_support::writeWholeFile(docs + "/events.txt",
                                  "5 key alt down\n6 key f4 down\n7 key f4 up\n8 key alt up\n40 close\n");
  // At 800 x 600 the panel spans (150, 200) to (650, 480); its text is drawn inside it.
  for (const int frame : {6, 7}) {
    SCOPED_TRACE(frame);
    const std::string png = docs + "/frame.png";
    const auto r = testing_support::runProgram(
        testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=800", "Height=600"},
        {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
         "VELMORROW_EVENTS=" + docs + "/events.txt", "VELMORROW_BOX_ANSWERS=no",
         "VELMORROW_CAPTURE=" + std::to_string(frame) + ":" + png});
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_NE(r.errorOutput.find("dialog: Exit?\n"), std::string::npos) << r.errorOutput;
    EXPECT_NE(r.errorOutput.find("dialog answered: Exit? [cancel]\n"), std::string::npos) << r.errorOutput;
    EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << "no system box once the interface exists";
    const Lit lit = litPixels(png, 150, 200, 650, 480);
    if (frame == 6) {
      EXPECT_GT(lit.inside, 50) << "the question's text";
    } else {
      EXPECT_EQ(lit.inside, 0) << "answered and gone";
    }
    EXPECT_EQ(lit.outside, 0);
  }
  testing_support::removeFolder(docs);
}
