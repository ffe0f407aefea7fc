// The dialog screen in the real program: Alt+F4's "Exit?" is drawn over the
// game in the frame it opens, and a headless run answers it in the next.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Pixels of an 800 x 600 capture that differ from the same frame of a run
// without the dialog, inside and outside a rectangle; -1 when either capture
// is missing. The game drawn behind differs between runs only by the frame
// times' share of its light fade, far below the threshold.
struct Lit {
  int inside = -1, outside = -1;
};
Lit changedPixels(const std::string& file, const std::string& reference, int left, int top, int right, int bottom) {
  int w = 0, h = 0, n = 0, rw = 0, rh = 0;
  unsigned char* image = stbi_load(file.c_str(), &w, &h, &n, 4);
  unsigned char* base = stbi_load(reference.c_str(), &rw, &rh, &n, 4);
  Lit lit;
  if (image && base && w == 800 && h == 600 && rw == w && rh == h) {
    lit = {0, 0};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = image + (y * w + x) * 4;
        const unsigned char* q = base + (y * w + x) * 4;
        bool changed = false;
        for (int c = 0; c < 3; ++c) changed |= std::abs(p[c] - q[c]) > 40;
        if (!changed) continue;
        (x >= left && x <= right && y >= top && y <= bottom ? lit.inside : lit.outside) += 1;
      }
    }
  }
  stbi_image_free(image);
  stbi_image_free(base);
  return lit;
}

}  // namespace

TEST(DialogSmoke, TheExitQuestionIsDrawnOverTheGameAndAnsweredInTheNextFrame) {
  const std::string docs = testing_support::makeTempFolder("dialog-smoke");
  testing_support::writeWholeFile(
      docs + "/events.txt", "5 key alt down\n6 key f4 down\n7 key f4 up\n8 key alt up\n40 close\n41 key Escape down\n");
  // At 800 x 600 the panel spans (150, 200) to (650, 480); its text is drawn inside it.
  // Both runs take the same frame step and seed, so they build and light the
  // hall alike.
  testing_support::writeWholeFile(docs + "/plain.txt", "40 close\n41 key Escape down\n");
  for (const int frame : {6, 7}) {
    SCOPED_TRACE(frame);
    const std::string png = docs + "/frame.png";
    const std::string reference = docs + "/reference.png";
    const auto plain = testing_support::runProgram(
        testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=800", "Height=600"},
        {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
         "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/plain.txt",
         "VELMORROW_CAPTURE=" + std::to_string(frame) + ":" + reference});
    ASSERT_EQ(plain.exitCode, 0) << plain.errorOutput;
    const auto r = testing_support::runProgram(
        testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=800", "Height=600"},
        {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
         "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
         "VELMORROW_BOX_ANSWERS=no", "VELMORROW_CAPTURE=" + std::to_string(frame) + ":" + png});
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_NE(r.errorOutput.find("dialog: Exit?\n"), std::string::npos) << r.errorOutput;
    EXPECT_NE(r.errorOutput.find("dialog answered: Exit? [cancel]\n"), std::string::npos) << r.errorOutput;
    EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << "no system box once the interface exists";
    const Lit lit = changedPixels(png, reference, 150, 200, 650, 480);
    if (frame == 6) {
      EXPECT_GT(lit.inside, 50) << "the question's text";
    } else {
      EXPECT_EQ(lit.inside, 0) << "answered and gone";
    }
    EXPECT_EQ(lit.outside, 0);
  }
  testing_support::removeFolder(docs);
}
