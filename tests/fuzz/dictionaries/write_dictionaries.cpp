// Writes one libFuzzer dictionary per text format into the folder given,
// from the parsers' own keyword tables, so the words stay those the
// parsers know.
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "platform/window/key_table.h"
#include "render/ase_model.h"
#include "render/model.h"
#include "world/language/keyword_table.h"
#include "world/registry/wall_construction.h"

namespace {

// Turns a word into a libFuzzer dictionary entry: in double quotes, with quotes and backslashes
// escaped and bytes outside printable ASCII written as \xNN. A carriage return and line feed
// become \x0D\x0A, so a word holding line breaks still fills a single line of the dictionary.
std::string quoted(const std::string& word) {
  std::string out = "\"";
  // Read as unsigned, because the words are UTF-8 and bytes from 0x80 up could be negative as
  // plain char. They would then pass as control characters and be printed with sign-extended
  // digits, which do not fit the buffer.
  for (unsigned char c : word) {
    // Both characters have a meaning inside an entry: an unescaped quote would end it early, and
    // an unescaped backslash would start an escape. The JSON names below carry their own quotes
    // and depend on this.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Exactly enough: backslash, x, two hex digits and the terminator.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes one entry per line to <name>.dict in the folder, replacing an older file of that name.
// The words go out in the order given and duplicates are kept, so a word found in two keyword
// tables appears twice.
bool write(const std::filesystem::path& folder, const char* name, const std::vector<std::string>& words) {
  std::FILE* f = std::fopen((folder / (std::string(name) + ".dict")).c_str(), "w");
  // A folder that cannot be written to shows up here. The caller turns false into a failing exit
  // code.
  if (!f) return false;
  for (const std::string& w : words) std::fprintf(f, "%s\n", quoted(w).c_str());
  // Output is buffered, so a full disk may not show until the file is closed; the result of
  // closing is therefore part of the answer.
  return std::fclose(f) == 0;
}

// Appends the table's words to extra and returns the combined list. As extra is a copy, one shared
// list such as tokens can start many dictionaries without changing, and a result can be passed in
// again to chain several tables.
std::vector<std::string> keywords(std::span<const core::KeywordEntry> table, std::vector<std::string> extra) {
  for (const core::KeywordEntry& e : table) {
    // Entries without a word are skipped; converting a null pointer would not give a usable
    // string.
    if (e.word) extra.push_back(platform::utf16ToUtf8(e.word));
  }
  return extra;
}

}  // namespace

// Collects the word lists first and writes them at the end. Exit code 0 means that all
// dictionaries were written, 1 that one could not be, and 2 that the argument was missing or
// superfluous.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // Creates missing parent folders too and accepts a folder that already exists. On failure it
  // throws, so the program ends before anything is written.
  std::filesystem::create_directories(folder);
  // Comment marks, number parts and comparison operators shared by the formats that are read as a
  // stream of tokens. It is the starting list for several dictionaries below and the whole content
  // of one.
  const std::vector<std::string> tokens = {"//", "/*", "*/", "\"", "0x", "-", ".", "==", "!=", ">=", "<="};
  // Joins the table's address and its separate count into a span, so that it can go through the
  // same helper as the tables that already come as spans.
  const std::span<const core::KeywordEntry> level(world::kLevelKeywords, world::kLevelKeywordCount);

  std::vector<std::string> configWords = {"=", "\n", "\r\n", " ", "\n%%\n"};
  // Default-constructed and never loaded from a file: it is needed just for the names of its
  // entries.
  const core::ConfigTable config;
  for (uint32_t id = 0; id < config.count(); ++id) {
    // The equals sign is joined to the name, so the fuzzer can insert a complete key start in one
    // step instead of having to find the separator itself. Entries without a name are left out.
    if (config.entry(id).name) configWords.push_back(platform::utf16ToUtf8(config.entry(id).name) + "=");
  }

  std::vector<std::string> databaseWords = keywords(database::unitFileKeywords(), tokens);
  // The list built so far goes in as the extra words and comes back longer: first the tokens, then
  // the unit keywords, then the spell keywords.
  databaseWords = keywords(database::spellFileKeywords(), databaseWords);
  // Separator lines and file names are not in the keyword tables, so they are added by hand. The
  // line breaks around %% belong to the word, which makes an inserted separator stand on a line of
  // its own.
  for (const char* w : {"\n%%\n", "%archive\n", "directory.txt", "spells.txt", "units.txt", "spell.txt"})
    databaseWords.push_back(w);

  std::vector<std::string> eventWords = {"#",      "close",    "key",     "down",  "up",     "char", "mouse",
                                         "move",   "wheel",    "left",    "right", "middle", "x1",   "x2",
                                         "double", "minimize", "restore", "\n",    " "};
  // An int counter, since a uint8_t would wrap from 255 to 0 and never reach the limit. All 256
  // codes are tried, so a key named later in the table is picked up here without a change.
  for (int vk = 0; vk < 256; ++vk) {
    const std::string_view name = platform::virtualKeyName(static_cast<uint8_t>(vk));
    // Codes without a name give an empty view and are skipped. emplace_back is used because a
    // string_view converts to a string only explicitly, which push_back would not do.
    if (!name.empty()) eventWords.emplace_back(name);
  }

  // The bare keywords come first, followed in the loop below by a second form of the longer ones.
  std::vector<std::string> aseWords = keywords(render::aseFileKeywords(), {"\"", "\t", "\n", "-", "."});
  for (const core::KeywordEntry& e : render::aseFileKeywords()) {
    // Adds the form with a leading star next to the bare one, so a keyword "AB" is listed as both
    // "AB" and "*AB". The test of the second character leaves out words of a single character,
    // which stay in their bare form alone. The null check has to come first, as the index reads
    // through the pointer.
    if (e.word && e.word[1]) aseWords.push_back("*" + platform::utf16ToUtf8(e.word));
  }
  // The words given here are not taken from the table: a quote, two names, a file ending and path
  // parts. They come first in the dictionary, before the keywords.
  std::vector<std::string> wallWords =
      keywords(world::wallsFileKeywords(), {"\"", "RoughOblong", "FinishedBeveledOblong", ".gr2", "..", "/"});
  // The keys of .tex files and the words their values are compared with.
  std::vector<std::string> textureWords = {"=",
                                           "\n",
                                           ",",
                                           ".",
                                           ".DDS",
                                           "\n%%\n",
                                           "texture=",
                                           "normalmap=",
                                           "miplevels=",
                                           "alphabits=",
                                           "bpp=",
                                           "umeters=",
                                           "vmeters=",
                                           "upack=",
                                           "vpack=",
                                           "alphaMode=",
                                           "phongexponent=",
                                           "phongcoefficient=",
                                           "emissive=",
                                           "HDRIntensity=",
                                           "emissiveSourceRadius=",
                                           "animations=",
                                           "normalAnimations=",
                                           "glossAnimations=",
                                           "animationcycle=",
                                           "dirt=",
                                           "dirtupack=",
                                           "dirtvpack=",
                                           "gloss=",
                                           "DoNotFlip=",
                                           "DoNotRotate=",
                                           "cornershade=",
                                           "wangtile=",
                                           "NoRandomTone=",
                                           "usnap=",
                                           "vsnap=",
                                           "dirtusnap=",
                                           "dirtvsnap=",
                                           "dirtumeters=",
                                           "dirtvmeters=",
                                           "normalMapAmplitude=",
                                           "w=",
                                           "terrain=",
                                           "reflectivity=",
                                           "noDownSampleNormalMap=",
                                           "largeNormalMap=",
                                           "preComputedNormalMap=",
                                           "type=",
                                           "format=",
                                           "shader=",
                                           "none",
                                           "test",
                                           "blend",
                                           "add2",
                                           "add",
                                           "fire",
                                           "UI",
                                           "sky",
                                           "particle",
                                           "decal",
                                           "x565",
                                           "8888",
                                           "stainedGlass"};
  // The glTF container's chunk names and the JSON members the model reader follows.
  const std::vector<std::string> glbWords = {"glTF",
                                             "JSON",
                                             "BIN",
                                             "\"asset\"",
                                             "\"version\"",
                                             "\"2.0\"",
                                             "\"buffers\"",
                                             "\"bufferViews\"",
                                             "\"accessors\"",
                                             "\"meshes\"",
                                             "\"primitives\"",
                                             "\"attributes\"",
                                             "\"POSITION\"",
                                             "\"NORMAL\"",
                                             "\"TEXCOORD_0\"",
                                             "\"JOINTS_0\"",
                                             "\"WEIGHTS_0\"",
                                             "\"indices\"",
                                             "\"nodes\"",
                                             "\"skins\"",
                                             "\"joints\"",
                                             "\"inverseBindMatrices\"",
                                             "\"animations\"",
                                             "\"channels\"",
                                             "\"samplers\"",
                                             "\"translation\"",
                                             "\"rotation\"",
                                             "\"scale\"",
                                             "\"materials\"",
                                             "\"images\"",
                                             "\"textures\"",
                                             "\"byteLength\"",
                                             "\"byteOffset\"",
                                             "\"byteStride\"",
                                             "\"count\"",
                                             "\"componentType\"",
                                             "\"type\"",
                                             "\"VEC3\"",
                                             "\"VEC4\"",
                                             "\"MAT4\"",
                                             "\"SCALAR\"",
                                             "\"sparse\"",
                                             "\"children\"",
                                             "\"scene\"",
                                             "\"scenes\""};

  // The words of .vis files: block and statement keywords, the slot
  // keywords and event names, and the fixed files a harness input may name.
  std::vector<std::string> visWords = {
      "model",      "{",     "}",     "visual",  "mesh", "engine",    "particle",  "replace",          "with",
      "attachment", "decal", "floor", "ceiling", "back", "translate", "animation", "MovementDistance", "event",
      "noLoop",     "//",    "\"",    "(",       "\n",   "tri.ase",   "fire.prt",  "flame.tex",        "0.5",
      "-1",         "1.5"};
  // Goes over the slot numbers up to the renderer's own count, so new slots reach the dictionary
  // by themselves. A slot may have no keyword, in which case the pointer is null and the slot is
  // passed over.
  for (int32_t slot = 0; slot < render::kAnimationSlotCount; ++slot) {
    if (const char16_t* word = render::animationSlotKeyword(slot)) visWords.push_back(platform::utf16ToUtf8(word));
  }
  // The same for event names: the declaration inside the if keeps a null name from being
  // converted.
  for (int32_t event = 0; event < render::kAnimationEventCount; ++event) {
    if (const char16_t* name = render::animationEventName(event)) visWords.push_back(platform::utf16ToUtf8(name));
  }
  // The keys of .prt files and the separators of their values.
  const std::vector<std::string> particleWords = {"=",
                                                  ",",
                                                  "\n",
                                                  "//",
                                                  "colorStart=",
                                                  "colorVariance=",
                                                  "colorEnd=",
                                                  "alphaStart=",
                                                  "alphaVariance=",
                                                  "alphaEnd=",
                                                  "sizeStart=",
                                                  "sizeVariance=",
                                                  "sizeEnd=",
                                                  "speed=",
                                                  "speedVariance=",
                                                  "theta=",
                                                  "life=",
                                                  "lifeVariance=",
                                                  "gravityStart=",
                                                  "gravityVariance=",
                                                  "gravityEnd=",
                                                  "particlesPerSecond=",
                                                  "isMoving=",
                                                  "isAttractive=",
                                                  "isColliding=",
                                                  "area=",
                                                  "emissionHeight=",
                                                  "texture=",
                                                  "flame.tex",
                                                  "1e30",
                                                  "nan",
                                                  "inf"};
  // The level keywords and the names the fixed dungeon.txt declares.
  std::vector<std::string> zoneWords = keywords(level, tokens);
  // The first four names include their quotes as part of the word, so they can be inserted as
  // finished string values. In the dictionary, "stone" with its quotes is written with a backslash
  // before each inner quote.
  for (const char* w : {"\"stone\"", "\"fuzzed\"", "\"hall\"", "\"north\"", "rAskoCrypt", "house", "GREATROOM"})
    zoneWords.push_back(w);

  // Joined with &&, so the first failure stops the remaining writes while the files already
  // written stay in place. Some lists serve several formats: the level keywords with the tokens go
  // out under four names, and zoneWords under two. A new dictionary has to be added to this chain,
  // or its words are collected but never written.
  bool ok = write(folder, "text_stream", keywords(level, tokens)) &&
            write(folder, "dungeon_txt", keywords(level, tokens)) &&
            write(folder, "culture", keywords(level, tokens)) && write(folder, "walls", wallWords) &&
            write(folder, "texture_info", textureWords) && write(folder, "ase", aseWords) &&
            write(folder, "glb", glbWords) && write(folder, "room_style", keywords(level, tokens)) &&
            write(folder, "config", configWords) && write(folder, "database", databaseWords) &&
            write(folder, "console",
                  {"(", ")", ",", "\"", "\\", "\\t", "//", "none", "int", "float", "string", "mixed", "empty",
                   "sixteen", "voidInside", "noHandler", "-", "."}) &&
            write(folder, "install_cfg",
                  {"WebPage=", "FeedbackAddress=", "SupportAddress=", "https://", "mailto:", "//", "#", "\r\n"}) &&
            write(folder, "event_script", eventWords) && write(folder, "compat", tokens) &&
            write(folder, "vis", visWords) && write(folder, "prt", particleWords) &&
            write(folder, "locale", zoneWords) && write(folder, "dungeon_file", zoneWords);
  // Reports a failed write through the exit code alone, without a message, so a build step that
  // runs this has to check the code.
  return ok ? 0 : 1;
}
