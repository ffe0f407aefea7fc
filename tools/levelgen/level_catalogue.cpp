/*
 * Turns level listings into catalogue rows, and rows into a tab-separated file and back. A
 * catalogue is read, rowArguments gives the command line for each row, summarizeListing puts the
 * resulting output's counts and digest into that row, and formatCatalogue writes the rows out
 * again. Reader and formatter share the header line but each spells out the column order itself,
 * so a new column must go into both.
 */
#include "tools/levelgen/level_catalogue.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace levelgen {

// The loop variable is unsigned so that a byte of 0x80 or more cannot spread its sign over the
// upper bits of h.
uint64_t fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// A prefix counts only at the start of a line, its space included: "main path level 0 rooms 3"
// adds to no count but still enters the digest.
void summarizeListing(const std::string& listing, CatalogueRow& row) {
  row.levels = row.rooms = row.portals = row.requests = 0;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("level ", 0) == 0) ++row.levels;
    else if (line.rfind("room ", 0) == 0) ++row.rooms;
    else if (line.rfind("portal ", 0) == 0) ++row.portals;
    else if (line.rfind("unit ", 0) == 0) ++row.requests;
  }
  row.digest = fnv1a64(listing);
}

namespace {
const char* const kHeader = "locale\tseed\toptions\tlevels\trooms\tportals\trequests\tdigest";
}

// Rows are appended as they parse, so after a failure rows still holds those before the bad line.
bool readCatalogue(const std::string& path, std::vector<CatalogueRow>& rows, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  if (!std::getline(file, line) || line != kHeader) {
    error = path + ": no header line";
    return false;
  }
  for (int number = 2; std::getline(file, line); ++number) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    CatalogueRow row;
    bool ok = fields.size() == 8 && !fields[0].empty();
    try {
      if (ok) {
        size_t used = 0;
        row.locale = fields[0];
        row.seed = static_cast<uint32_t>(std::stoul(fields[1], &used));
        // stoul stops quietly at the first non-digit, so "12x" is caught only by comparing the
        // length used.
        ok = used == fields[1].size();
        row.options = fields[2];
        row.levels = std::stoi(fields[3]);
        row.rooms = std::stoi(fields[4]);
        row.portals = std::stoi(fields[5]);
        row.requests = std::stoi(fields[6]);
        row.digest = std::stoull(fields[7], &used, 16);
        ok = ok && used == fields[7].size();
      }
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) {
      error = path + ":" + std::to_string(number) + ": malformed row";
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

std::string formatCatalogue(const std::vector<CatalogueRow>& rows) {
  std::string out = std::string(kHeader) + "\n";
  for (const CatalogueRow& r : rows) {
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, r.digest);
    out += r.locale + "\t" + std::to_string(r.seed) + "\t" + (r.options.empty() ? "-" : r.options) + "\t" +
           std::to_string(r.levels) + "\t" + std::to_string(r.rooms) + "\t" + std::to_string(r.portals) + "\t" +
           std::to_string(r.requests) + "\t" + digest + "\n";
  }
  return out;
}

std::vector<std::string> rowArguments(const CatalogueRow& row) {
  std::vector<std::string> args{"--locale", row.locale, "--seed", std::to_string(row.seed)};
  if (row.options != "-") {
    std::istringstream words(row.options);
    for (std::string w; words >> w;) args.push_back(w);
  }
  return args;
}

}  // namespace levelgen
