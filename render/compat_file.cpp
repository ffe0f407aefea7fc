/*
 * Turns a keyword-driven text of graphics card records into vendor, device and driver entries, and
 * looks up the flags that apply to one adapter. parseCompatFile steps through the stream's tokens
 * and hands nested parts to readers that pull from the same stream, so what one reader consumes
 * decides where the next begins. Finished records are held by pointer in the lists and stay
 * allocated until destroyCompatVendor and a delete of the vendor itself. matchCompatFlags needs
 * only the finished list; it compares ids and does not look at the driver dates or versions.
 */
#include "render/compat_file.h"

#include <algorithm>
#include <climits>

#include "core/error_report.h"
#include "core/text_stream.h"

namespace render {

namespace {

enum CompatToken : uint32_t {
  kVendorId = 0,
  kName = 1,
  kDriverDate = 2,
  kDriverVersion = 3,
  kDeviceId = 4,
  kUnsupported = 5,
  kSoftwareShader = 6,
  kEquals = 7,
  kDot = 8,
  kOpen = 9,
  kClose = 10,
};

// Each entry carries its own id, so the order here is free, but a new entry needs both this size
// and the count given to beginTokens raised.
constexpr core::KeywordEntry kCompatKeywords[11] = {
    {u"=", kEquals},
    {u".", kDot},
    {u"{", kOpen},
    {u"}", kClose},
    {u"vendorid", kVendorId},
    {u"name", kName},
    {u"driverdate", kDriverDate},
    {u"driverversion", kDriverVersion},
    {u"deviceid", kDeviceId},
    {u"unsupported", kUnsupported},
    {u"softwareShader", kSoftwareShader},
};

constexpr uint32_t kLineSize = core::TextStream::kLineUnits;

void reportSyntaxError() { core::showErrorBox(u"Error reading graphics compatibility file"); }

// The text has room for a full line because readName and readDatedBlock also use it as the buffer
// for the rest of a line.
struct Token {
  uint32_t type = 0;
  int32_t id = -1;
  char16_t text[kLineSize] = {};
};

bool next(core::TextStream* stream, Token& t) { return stream->nextToken(&t.type, &t.id, t.text, kLineSize); }

bool isKeyword(const Token& t, uint32_t id) {
  return t.type == core::kTokenKeyword && t.id == static_cast<int32_t>(id);
}

// A hexadecimal number token read with base 16 ("0x" optional).
bool readHexId(const Token& t, uint32_t* value) {
  if (t.type != core::kTokenHex) return false;
  const char16_t* p = t.text;
  // The prefix is stepped over by hand. "0x1A2" then goes 1, 1 * 16 + 10 = 26, 26 * 16 + 2 = 418.
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  uint32_t v = 0;
  bool any = false;
  for (; *p; ++p) {
    uint32_t digit;
    if (*p >= u'0' && *p <= u'9') {
      digit = *p - u'0';
    } else if (*p >= u'a' && *p <= u'f') {
      digit = *p - u'a' + 10;
    } else if (*p >= u'A' && *p <= u'F') {
      digit = *p - u'A' + 10;
    } else {
      break;
    }
    v = v * 16 + digit;
    any = true;
  }
  *value = v;
  // A prefix with no digit after it fails, although the value has already been set to 0.
  return any;
}

// The scan of "%ld.%ld..." on the line: how many numbers were converted.
int scanDottedNumbers(const char16_t* p, int32_t* out, int wanted) {
  for (int n = 0; n < wanted; ++n) {
    if (n > 0) {
      // The dot must follow the number directly, while blanks after it are skipped: "6. 14" gives
      // two numbers, "6 .14" only one.
      if (*p != u'.') return n;
      ++p;
    }
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    if (*p < u'0' || *p > u'9') return n;
    int64_t v = 0;
    // Capping at 2^32 on every digit keeps the 64-bit value from overflowing on long input; the
    // clamp below then brings it into range, so 99999999999 ends as 2147483647.
    for (; *p >= u'0' && *p <= u'9'; ++p) v = std::min<int64_t>(v * 10 + (*p - u'0'), int64_t{1} << 32);
    v = negative ? -v : v;
    out[n] = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }
  return wanted;
}

// "=" and the rest of the line, leading blanks skipped, cut to 127 characters.
bool readName(core::TextStream* stream, char16_t (&name)[128]) {
  Token t;
  if (!next(stream, t) || !isKeyword(t, kEquals)) return false;
  stream->restOfTextLine(nullptr, nullptr, t.text, kLineSize);
  const char16_t* p = t.text;
  while (*p == u' ' || *p == u'\t') ++p;
  uint32_t n = 0;
  // Stops at 127 characters to leave room for the terminator. Trailing blanks are trimmed after
  // the cut, so a blank at the cut goes too.
  for (; n + 1 < 128 && p[n] != 0; ++n) name[n] = p[n];
  while (n > 0 && (name[n - 1] == u' ' || name[n - 1] == u'\t' || name[n - 1] == u'\r')) --n;
  name[n] = 0;
  return true;
}

// "=", the numbers on the rest of the line, then a block whose flag words
// mark the record; every other token inside is skipped.
bool readDatedBlock(core::TextStream* stream, int32_t* numbers, int count, uint32_t* flags) {
  Token t;
  if (!next(stream, t) || !isKeyword(t, kEquals)) return false;
  stream->restOfTextLine(nullptr, nullptr, t.text, kLineSize);
  // Fewer numbers than asked for fail before the "{" is read; text after the last wanted number is
  // ignored.
  if (scanDottedNumbers(t.text, numbers, count) != count) return false;
  if (!next(stream, t) || !isKeyword(t, kOpen)) return false;
  while (next(stream, t)) {
    if (isKeyword(t, kClose)) return true;
    if (isKeyword(t, kUnsupported)) *flags |= kCompatUnsupported;
    if (isKeyword(t, kSoftwareShader)) *flags |= kCompatSoftwareShader;
  }
  // The end of the file counts as the end of the block, so the numbers and flags read so far are
  // kept.
  return true;
}

// Serves vendors and devices alike, since both have a driverDates list. A malformed entry is
// reported but still appended, with its fields at 0.
template <class Record>
void readDriverDate(core::TextStream* stream, Record& owner) {
  auto* date = new CompatDriverDate{};
  int32_t n[3] = {};
  if (readDatedBlock(stream, n, 3, &date->flags)) {
    // The first two numbers keep their low 8 bits and the third its low 16, so 260 in first place
    // is stored as 4.
    date->first = static_cast<uint8_t>(n[0]);
    date->second = static_cast<uint8_t>(n[1]);
    date->third = static_cast<uint16_t>(n[2]);
  } else {
    reportSyntaxError();
  }
  core::appendToPtrArray(owner.driverDates, date);
}

template <class Record>
void readDriverVersion(core::TextStream* stream, Record& owner) {
  auto* version = new CompatDriverVersion{};
  // The numbers go straight into the record, so a line with only "6.14" is reported and leaves 6,
  // 14, 0, 0.
  if (!readDatedBlock(stream, version->parts, 4, &version->flags)) reportSyntaxError();
  core::appendToPtrArray(owner.driverVersions, version);
}

// Takes ownership of the device: the driver records go first, then the two lists' storage, then
// the device.
void freeDevice(CompatDevice* device) {
  for (uint32_t i = 0; i < device->driverDates.count; ++i) delete device->driverDates.items[i];
  for (uint32_t i = 0; i < device->driverVersions.count; ++i) delete device->driverVersions.items[i];
  core::freeArrayStorage(device->driverDates);
  core::freeArrayStorage(device->driverVersions);
  delete device;
}

// After "deviceid": "=", the id, "{", entries and "}". A wrong token drops
// the device; the vendor goes on.
void readDevice(core::TextStream* stream, CompatVendor& vendor) {
  auto* device = new CompatDevice{};
  Token t;
  // Each next() overwrites the token, so the chain must test it before reading on; the first
  // mismatch skips the loop and goes to the report at the end.
  bool ok = next(stream, t) && isKeyword(t, kEquals) && next(stream, t) && readHexId(t, &device->deviceId) &&
            next(stream, t) && isKeyword(t, kOpen);
  while (ok) {
    if (!next(stream, t)) {  // the file ends inside the block
      freeDevice(device);
      return;
    }
    if (isKeyword(t, kClose)) {
      // The vendor owns the device from here. Until this point each way out must free it.
      core::appendToPtrArray(vendor.devices, device);
      return;
    }
    if (isKeyword(t, kName)) {
      ok = readName(stream, device->name);
    } else if (isKeyword(t, kDriverDate)) {
      readDriverDate(stream, *device);
    } else if (isKeyword(t, kDriverVersion)) {
      readDriverVersion(stream, *device);
    } else if (isKeyword(t, kUnsupported)) {
      device->flags |= kCompatUnsupported;
    } else if (isKeyword(t, kSoftwareShader)) {
      device->flags |= kCompatSoftwareShader;
    } else {
      ok = false;
    }
  }
  // Reached only after a wrong token or a bad name; errors inside date and version blocks are
  // reported there and do not drop the device by themselves.
  reportSyntaxError();
  freeDevice(device);
}

void dropVendor(CompatVendor* vendor) {
  destroyCompatVendor(vendor);
  delete vendor;
}

}  // namespace

bool parseCompatFile(core::TextStream* stream, core::PtrArray<CompatVendor>& vendors) {
  if (!stream) return false;
  stream->beginTokens(kCompatKeywords, 11);
  // States 0 to 3 expect "vendorid", "=", the id and "{" in turn; state 4 is the inside of the
  // block and lasts until "}".
  int state = 0;
  CompatVendor* vendor = nullptr;
  Token t;
  while (next(stream, t)) {
    bool ok = true;
    switch (state) {
      case 0:
        ok = isKeyword(t, kVendorId);
        // The record is made in state 0, so the later states can use the pointer without a test.
        if (ok) vendor = new CompatVendor{};
        break;
      case 1: ok = isKeyword(t, kEquals); break;
      case 2: ok = readHexId(t, &vendor->vendorId); break;
      case 3: ok = isKeyword(t, kOpen); break;
      default:
        if (isKeyword(t, kClose)) {
          core::appendToPtrArray(vendors, vendor);
          vendor = nullptr;
          state = 0;
          // Skips the step at the loop's end, which would otherwise move the fresh state 0 on to 1
          // and miss the next "vendorid".
          continue;
        }
        if (isKeyword(t, kName)) {
          ok = readName(stream, vendor->name);
        } else if (isKeyword(t, kDriverDate)) {
          readDriverDate(stream, *vendor);
        } else if (isKeyword(t, kDriverVersion)) {
          readDriverVersion(stream, *vendor);
        } else if (isKeyword(t, kDeviceId)) {
          // A dropped device does not set ok to false, so the vendor block is read on from
          // wherever the device reader stopped.
          readDevice(stream, *vendor);
        } else if (isKeyword(t, kUnsupported)) {
          vendor->flags |= kCompatUnsupported;
        } else if (isKeyword(t, kSoftwareShader)) {
          vendor->flags |= kCompatSoftwareShader;
        } else {
          ok = false;
        }
        break;
    }
    if (!ok) {
      reportSyntaxError();
      if (vendor) dropVendor(vendor);
      return false;
    }
    if (state < 4) ++state;
  }
  if (vendor) dropVendor(vendor);  // still open at the end of the file
  return true;
}

void matchCompatFlags(const core::PtrArray<CompatVendor>& vendors, uint32_t* flags,
                      const platform::d3d9::AdapterIdentifier& adapter) {
  if (!flags) return;
  *flags = 0;
  for (uint32_t i = 0; i < vendors.count; ++i) {
    const CompatVendor* v = vendors.items[i];
    // The search ends at the first vendor that matches, so a later record with the same id has no
    // effect. Vendor flags 4 and device flags 1 give 5.
    if (!v || v->vendorId != adapter.vendorId) continue;
    *flags = v->flags;
    for (uint32_t d = 0; d < v->devices.count; ++d) {
      const CompatDevice* device = v->devices.items[d];
      if (device && device->deviceId == adapter.deviceId) {
        *flags |= device->flags;
        break;
      }
    }
    return;
  }
}

namespace {
// Deleting each record is enough only for types that hold plain values, such as dates and
// versions; devices have lists of their own and are freed separately.
template <class T>
void freeRecords(core::PtrArray<T>& list) {
  for (uint32_t i = 0; i < list.count; ++i) delete list.items[i];
  core::freeArrayStorage(list);
}
}  // namespace

void destroyCompatVendor(CompatVendor* vendor) {
  if (!vendor) return;
  freeRecords(vendor->driverDates);
  freeRecords(vendor->driverVersions);
  for (uint32_t i = 0; i < vendor->devices.count; ++i) {
    CompatDevice* d = vendor->devices.items[i];
    if (!d) continue;
    freeRecords(d->driverDates);
    freeRecords(d->driverVersions);
    delete d;
  }
  core::freeArrayStorage(vendor->devices);
}

}  // namespace render
