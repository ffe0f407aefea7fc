// Reading the graphics compatibility file: its grammar, the errors that stop
// it or only drop an entry, and the flags a card gets from what was read.
#include "render/compat_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/text_stream.h"
#include "platform/system/utf8.h"
#include "tests/render/render_fixture.h"

using namespace render;

namespace {

// The same text serves every kind of error, so tests tell cases apart by the result and by what
// was kept.
constexpr const char* kError = "Error reading graphics compatibility file";

// Holds the records that parse adds and that flagsFor searches. The test owns them, so TearDown
// destroys each one before the array's storage. Tests that loop over cases call TearDown by hand
// and then assign an empty array, so the last TearDown meets only records not yet freed.
struct CompatFile : render_test::RenderFixture {
  core::PtrArray<CompatVendor> vendors;
  bool result = false;

  void TearDown() override {
    for (uint32_t i = 0; i < vendors.count; ++i) {
      destroyCompatVendor(vendors.items[i]);
      delete vendors.items[i];
    }
    core::freeArrayStorage(vendors);
  }
  // Feeds the text through a real temporary file, since the parser reads from a stream. The file
  // is binary, so "\r\n" arrives unchanged, and it must be rewound after writing or the parser
  // would start at its end. Records are added to whatever vendors already holds.
  void parse(const std::string& text) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    core::TextStream stream;
    stream.initLooseFileStream(f, true);
    result = parseCompatFile(&stream, vendors);
    stream.destroyFileStream();
  }
  uint32_t flagsFor(uint32_t vendorId, uint32_t deviceId) {
    platform::d3d9::AdapterIdentifier id;
    id.vendorId = vendorId;
    id.deviceId = deviceId;
    // Seeded with 99 so that a card without a match has to be given 0 explicitly.
    uint32_t flags = 99;
    matchCompatFlags(vendors, &flags, id);
    return flags;
  }
  std::vector<std::string> boxes() const { return testing_support::boxTexts(system); }
};

std::string text(const char16_t* s) { return platform::utf16ToUtf8(s); }

}  // namespace

TEST_F(CompatFile, EmptyOrCommentsOnlyGiveNoRecords) {
  for (const char* file : {"", "// nothing here\n\n   // nor here\r\n"}) {
    parse(file);
    EXPECT_TRUE(result);
    EXPECT_EQ(vendors.count, 0u);
    EXPECT_EQ(flagsFor(0x10DE, 0x1234), 0u);
  }
  EXPECT_TRUE(boxes().empty());
}

// Mixes spellings on purpose: keys in different letter case, blocks on the same line or the next,
// unknown words inside a flag block, and trailing blanks after a name. A flag belongs to the
// innermost block around it, so the vendor ends up with the shader flag alone although its date
// and device are marked unsupported.
TEST_F(CompatFile, AFullFileReadsEveryRecord) {
  parse(
      "// cards\n"
      "VendorID = 0x121A {\n"
      "  name = Old Maker Inc.   \n"
      "  driverdate = 3.14.2001\n"
      "  { unsupported anything 12 }\n"
      "  driverversion = 6.14.10.4403\n"
      "  {\n"
      "    softwareShader\n"
      "  }\n"
      "  deviceid = 0x0005 {\n"
      "    name = Board Five\n"
      "    UNSUPPORTED\n"
      "    driverversion = 1.2.3.4\n"
      "    {\n"
      "    }\n"
      "  }\n"
      "  softwareshader\n"
      "}\n"
      "vendorid = 0x5333 { unsupported }\n");
  ASSERT_TRUE(result);
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(vendors.count, 2u);
  const CompatVendor& v = *vendors.items[0];
  EXPECT_EQ(v.vendorId, 0x121Au);
  EXPECT_EQ(text(v.name), "Old Maker Inc.");
  EXPECT_EQ(v.flags, kCompatSoftwareShader);
  ASSERT_EQ(v.driverDates.count, 1u);
  EXPECT_EQ(v.driverDates.items[0]->first, 3);
  EXPECT_EQ(v.driverDates.items[0]->second, 14);
  EXPECT_EQ(v.driverDates.items[0]->third, 2001);
  EXPECT_EQ(v.driverDates.items[0]->flags, kCompatUnsupported);
  ASSERT_EQ(v.driverVersions.count, 1u);
  EXPECT_EQ(v.driverVersions.items[0]->parts[3], 4403);
  EXPECT_EQ(v.driverVersions.items[0]->flags, kCompatSoftwareShader);
  ASSERT_EQ(v.devices.count, 1u);
  const CompatDevice& d = *v.devices.items[0];
  EXPECT_EQ(d.deviceId, 5u);
  EXPECT_EQ(text(d.name), "Board Five");
  EXPECT_EQ(d.flags, kCompatUnsupported);
  ASSERT_EQ(d.driverVersions.count, 1u);
  EXPECT_EQ(d.driverVersions.items[0]->parts[1], 2);
  EXPECT_EQ(vendors.items[1]->vendorId, 0x5333u);

  // The vendor alone, then joined by its device; dates and versions take no part.
  EXPECT_EQ(flagsFor(0x121A, 0x0006), kCompatSoftwareShader);
  EXPECT_EQ(flagsFor(0x121A, 0x0005), kCompatSoftwareShader | kCompatUnsupported);
  EXPECT_EQ(flagsFor(0x5333, 0x0001), kCompatUnsupported);
  EXPECT_EQ(flagsFor(0x10DE, 0x0005), 0u);
}

// The first record with a matching id decides. The second is read and kept, but its flag is not
// merged in.
TEST_F(CompatFile, ASecondBlockOfTheSameVendorNeverMatches) {
  parse("vendorid = 0x1002 { softwareShader }\nvendorid = 0x1002 { unsupported }\n");
  ASSERT_TRUE(result);
  ASSERT_EQ(vendors.count, 2u);
  EXPECT_EQ(flagsFor(0x1002, 1), kCompatSoftwareShader);
}

// These errors cost at most the entry they occur in. The closing "unsupported" in each file proves
// that the vendor was read on, and the single box that the error was shown once. A short version
// or a date without its block still leaves a record, while a device without its block is dropped.
TEST_F(CompatFile, EntryErrorsAreReportedOnceAndReadingGoesOn) {
  struct Case {
    const char* name;
    const char* file;
    uint32_t versions, dates, devices;
  };
  const Case cases[] = {
      {"three-number version", "vendorid = 0x10DE {\n driverversion = 1.2.3\n unsupported\n}\n", 1, 0, 0},
      // The token that should have opened the block is used up.
      {"date without its block", "vendorid = 0x10DE {\n driverdate = 1.2.2003\n 7\n unsupported\n}\n", 0, 1, 0},
      {"device without its block", "vendorid = 0x10DE {\n deviceid = 0x12 bogus\n unsupported\n}\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the previous case's records; the fresh array and cleared boxes below let each case
    // count from zero.
    TearDown();
    vendors = {};
    system.boxes.clear();
    parse(c.file);
    EXPECT_TRUE(result);
    EXPECT_EQ(boxes(), std::vector<std::string>{kError});
    ASSERT_EQ(vendors.count, 1u);
    EXPECT_EQ(vendors.items[0]->flags, kCompatUnsupported);  // the entry after the error was read
    EXPECT_EQ(vendors.items[0]->driverVersions.count, c.versions);
    EXPECT_EQ(vendors.items[0]->driverDates.count, c.dates);
    EXPECT_EQ(vendors.items[0]->devices.count, c.devices);
  }
}

// Here the parser gives up and answers false. Vendors closed before the error stay; the one being
// read is lost. After "hello" the first vendor remains and the third is never reached, so one is
// kept.
TEST_F(CompatFile, VendorLevelErrorsStopAndKeepWhatWasRead) {
  struct Case {
    const char* name;
    const char* file;
    uint32_t kept;
  };
  const Case cases[] = {
      {"decimal vendor id", "vendorid = 4318 { }\n", 0},
      {"id without 0x", "vendorid = 10DE {\n unsupported\n}\n", 0},
      {"missing =", "vendorid 0x10DE { }\n", 0},
      {"missing {", "vendorid = 0x10DE unsupported }\n", 0},
      {"stray word at file level", "vendorid = 0x10DE { }\nhello\nvendorid = 0x1002 { }\n", 1},
      {"stray word in a vendor", "vendorid = 0x10DE { }\nvendorid = 0x1002 { foo }\n", 1},
      {"name without its =", "vendorid = 0x10DE { name NVIDIA }\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    vendors = {};
    system.boxes.clear();
    parse(c.file);
    EXPECT_FALSE(result);
    EXPECT_EQ(boxes(), std::vector<std::string>{kError});
    EXPECT_EQ(vendors.count, c.kept);
  }
}

// Running out of text inside a vendor is not a failure: the result is true, but the unfinished
// record is discarded. The array is therefore still empty for the second parse, where the closed
// block is kept and its name of 200 letters comes back as 127.
TEST_F(CompatFile, AVendorOpenAtTheEndIsDroppedAndLongNamesAreCut) {
  parse("vendorid = 0x10DE {\n name = " + std::string(200, 'n') + "\n unsupported\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(vendors.count, 0u);
  EXPECT_EQ(flagsFor(0x10DE, 0), 0u);

  parse("vendorid = 0x10DE {\n name = " + std::string(200, 'n') + "\n}\n");
  ASSERT_EQ(vendors.count, 1u);
  EXPECT_EQ(text(vendors.items[0]->name), std::string(127, 'n'));
}
