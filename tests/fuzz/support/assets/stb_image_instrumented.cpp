// The image decoder compiled into the fuzzing build from Debian's header, so
// that the sanitizers see its reads too; it takes the place of the shared
// library's copy.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
