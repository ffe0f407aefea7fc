#pragma once
// The generated-level catalogue: one row per locale, seed and options, with
// the listing's level, room, portal and unit request counts and a 64-bit
// FNV-1a digest of the whole listing. Tab-separated, a header line first.
#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

struct CatalogueRow {
  std::string locale;
  uint32_t seed = 0;
  std::string options;  // further levelgen arguments, space-separated; "-" for none
  int levels = 0, rooms = 0, portals = 0, requests = 0;
  uint64_t digest = 0;
};

uint64_t fnv1a64(const std::string& bytes);
// The counts and digest of one listing, into the row.
void summarizeListing(const std::string& listing, CatalogueRow& row);
// The rows of a catalogue file; false (with what is wrong) for a malformed one.
bool readCatalogue(const std::string& path, std::vector<CatalogueRow>& rows, std::string& error);
std::string formatCatalogue(const std::vector<CatalogueRow>& rows);
// The levelgen arguments that give the row's listing.
std::vector<std::string> rowArguments(const CatalogueRow& row);

}  // namespace levelgen
