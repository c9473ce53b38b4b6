// ismdb commands of the index files: tags, keys, seek, index, reindex, and the tag check of
// `ismdb check`.
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "Json.h"
#include "xbase/CdxIndex.h"
#include "xbase/CodePage.h"
#include "xbase/Date.h"
#include "xbase/IndexKey.h"
#include "xbase/Table.h"

namespace {

using xbase::CdxIndex;
using xbase::KeyKind;

// Passing true opens the table exclusively and writable, as index and reindex need; tags, keys and
// seek pass false and get a shared, read-only table.
xbase::Result<std::unique_ptr<xbase::Table>> open_table(const std::string& path, bool exclusive) {
  xbase::OpenOptions o;
  o.mode = exclusive ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared;
  o.read_only = !exclusive;
  return xbase::Table::open(path, o);
}

// A key as JSON: text for character keys (trailing blanks kept), numbers, ISO dates.
ismdb::Json key_to_json(const xbase::Table& table, const xbase::TagInfo& tag, std::string key) {
  // Keys of a nullable tag start with a marker byte: 0x80 means a value follows, anything else is
  // a null key. The marker has to go first, since the decoders read from byte 0; a 9-byte nullable
  // number becomes the 8 bytes they expect.
  if (tag.nullable && !key.empty()) {
    if (key[0] != '\x80') return nullptr;
    key = key.substr(1);
  }
  // Taken only after the marker is removed, because assigning to key may invalidate an earlier
  // pointer.
  const auto* p = reinterpret_cast<const uint8_t*>(key.data());
  switch (tag.kind) {
    case KeyKind::Character:
      return table.codepage().to_utf8(key);
    case KeyKind::Logical:
      // Only the single letter T is true; every other content, an empty key included, gives false.
      return key == "T";
    case KeyKind::Integer:
      // The length test keeps the decoder from reading past the end of a short key; an integer
      // needs 4 bytes, a double 8.
      return key.size() >= 4 ? ismdb::Json(xbase::decode_int_key(p)) : ismdb::Json(nullptr);
    case KeyKind::Numeric:
      return key.size() >= 8 ? ismdb::number_json(xbase::decode_double_key(p))
                             : ismdb::Json(nullptr);
    case KeyKind::Date:
    case KeyKind::DateTime: {
      if (key.size() < 8) return nullptr;
      double v = xbase::decode_double_key(p);
      // A day number of zero or less stands for no date and becomes null.
      if (v <= 0) return nullptr;
      // The whole part is the day and the fraction the time of day. For 2451545.25, jd is 2451545
      // and 0.25 * 86400000 gives 21600000 ms, or 06:00. Adding 0.5 before the cast rounds to the
      // nearest millisecond, as the fraction of so large a double is seldom exact.
      auto jd = static_cast<int32_t>(v);
      if (tag.kind == KeyKind::Date) return xbase::Date{jd}.iso();
      xbase::DateTime dt{jd, static_cast<int32_t>((v - jd) * 86400000.0 + 0.5)};
      return dt.iso();
    }
  }
  return nullptr;
}

struct Tags final : ismdb::Command {
  std::string path;
  void setup(CLI::App& cmd) override { cmd.add_option("FILE", path, "the table")->required(); }
  int run() override;
};

// The text is built in full before printing, so a table or index that fails to open leaves stdout
// empty.
int Tags::run() {
  auto table = open_table(path, false);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok()) return ismdb::fail(index.error().message);
  // An array with one tag per line.
  std::string out = "[";
  // The separator goes before each tag rather than after it, so there is no trailing comma;
  // without tags the output is still a valid empty array.
  bool first = true;
  for (const xbase::TagInfo& t : (*index)->tags()) {
    out += first ? "\n" : ",\n";
    first = false;
    // A tag without a filter gets null instead of an empty string.
    out += ismdb::to_text({
        {"name", t.name},
        {"expression", t.key},
        {"filter", t.filter.empty() ? ismdb::Json(nullptr) : ismdb::Json(t.filter)},
        {"key_length", t.key_length},
        {"type", xbase::to_string(t.kind)},
        {"unique", t.unique},
        {"candidate", t.candidate},
        {"descending", t.descending},
    });
  }
  out += "\n]\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
ISMDB_COMMAND(Tags, "tags", "FILE", "");

struct Keys final : ismdb::Command {
  std::string path, tag_name;
  void setup(CLI::App& cmd) override {
    cmd.add_option("FILE", path, "the table")->required();
    cmd.add_option("TAG", tag_name, "the tag")->required();
  }
  int run() override;
};

// Prints one line per index entry, pairing the decoded key with its record number, in the order
// entries() returns them.
int Keys::run() {
  auto table = open_table(path, false);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok()) return ismdb::fail(index.error().message);
  int tag = (*index)->find_tag(tag_name);
  // This test must precede the cast below, where a negative position would turn into a huge index.
  if (tag < 0) return ismdb::fail("no tag " + tag_name + " in " + (*index)->path().string());
  const xbase::TagInfo info = (*index)->tags()[static_cast<size_t>(tag)];
  auto entries = (*index)->entries(tag);
  // All entries are fetched before the first line is printed, so an error here leaves no partial
  // listing.
  if (!entries.ok()) return ismdb::fail(entries.error().message);
  for (const xbase::IndexEntry& e : *entries) {
    const std::string line = ismdb::to_text({key_to_json(**table, info, e.key), e.recno});
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
ISMDB_COMMAND(Keys, "keys", "FILE TAG", "");

struct Seek final : ismdb::Command {
  std::string path, tag_name, key;
  bool exact = false;
  void setup(CLI::App& cmd) override {
    cmd.add_option("FILE", path, "the table")->required();
    cmd.add_option("TAG", tag_name, "the tag")->required();
    cmd.add_option("KEY", key, "text, a number or a date (YYYY-MM-DD)")->required();
    cmd.add_flag("--exact", exact, "a character key must match whole, not as a prefix");
  }
  int run() override;
};

// The tag's kind decides how the KEY text is read: as text, as a date or as a number. Exit codes
// are 0 when found, 3 when not found and 1 for an error.
int Seek::run() {
  auto table = open_table(path, false);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok()) return ismdb::fail(index.error().message);
  // The seek calls below take no tag, so the order has to be set first; current_order() then gives
  // the tag's position in tags().
  xbase::Status st = (*index)->set_order(tag_name);
  if (!st.ok()) return ismdb::fail(st.error().message);
  const xbase::TagInfo info = (*index)->tags()[static_cast<size_t>((*index)->current_order())];
  // Just a starting value: each branch below either assigns the result or returns.
  xbase::Result<bool> found = false;
  if (info.kind == KeyKind::Character) {
    // The only branch that looks at exact; dates and numbers ignore the flag.
    found = (*index)->seek(key, exact ? xbase::SeekMatch::Exact : xbase::SeekMatch::Prefix);
  } else if (info.kind == KeyKind::Date || info.kind == KeyKind::DateTime) {
    auto d = xbase::Date::from_iso(key);
    if (!d) return ismdb::fail("not a date (YYYY-MM-DD): " + key);
    // Dates are sought by day number, the same form key_to_json decodes. The number has no
    // fraction, so on a DateTime tag it stands for the very start of the day.
    found = (*index)->seek_number(d->jdn);
  } else {
    char* end = nullptr;
    double v = std::strtod(key.c_str(), &end);
    // Two cases are refused: nothing was parsed, as with "abc" or empty text, and something was
    // left over, as with "12x", where end stops at the x.
    if (end == key.c_str() || *end != '\0') return ismdb::fail("not a number: " + key);
    found = (*index)->seek_number(v);
  }
  if (!found.ok()) return ismdb::fail(found.error().message);
  if (!*found) {
    std::fputs("null\n", stdout);
    return 3;
  }
  // A successful seek also moves the table, so the record number is read from the table and not
  // from the index.
  std::printf("%u\n", (*table)->recno());
  return 0;
}
ISMDB_COMMAND(Seek, "seek", "FILE TAG KEY [--exact]",
              "prints the record number; exit 3 when not found");

struct Index final : ismdb::Command {
  std::string path;
  // The options write straight into this spec, so run() can pass it on as parsed.
  xbase::TagSpec tag;
  void setup(CLI::App& cmd) override {
    cmd.add_option("FILE", path, "the table")->required();
    cmd.add_option("TAG", tag.name, "the tag's name")->required();
    cmd.add_option("EXPR", tag.key, "the key expression")->required();
    cmd.add_option("--for", tag.filter, "only the records for which this is true")
        ->type_name("EXPR");
    cmd.add_flag("--unique", tag.unique, "one entry per key");
    cmd.add_flag("--descending", tag.descending, "keys in descending order");
  }
  int run() override;
};

// Adds the tag to an index file that opens, keeping its other tags; otherwise creates a file
// holding this tag alone.
int Index::run() {
  auto table = open_table(path, true);
  if (!table.ok()) return ismdb::fail(table.error().message);
  std::error_code ec;
  if (std::filesystem::exists(CdxIndex::structural_path(**table), ec)) {
    auto index = CdxIndex::open(**table);
    if (index.ok()) {
      xbase::Status st = (*index)->add_tag(tag);
      // A failed add_tag ends the command here and never falls through to create(), so a readable
      // index is not replaced because of, say, a bad expression.
      if (!st.ok()) return ismdb::fail(st.error().message);
      return 0;
    }
    // A damaged file: build it anew with just this tag.
  }
  // Reached in two cases: no index file was found, or the one present could not be opened.
  auto created = CdxIndex::create(**table, {tag});
  if (!created.ok()) return ismdb::fail(created.error().message);
  return 0;
}
ISMDB_COMMAND(Index, "index", "FILE TAG EXPR [--for EXPR] [--unique] [--descending]", "");

struct Reindex final : ismdb::Command {
  std::string path;
  void setup(CLI::App& cmd) override { cmd.add_option("FILE", path, "the table")->required(); }
  int run() override;
};

// The tag definitions come from the index file itself, so it must open before anything can be
// rebuilt.
int Reindex::run() {
  auto table = open_table(path, true);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok())
    return ismdb::fail(index.error().message +
                       " (tag definitions cannot be read; rebuild with ismdb index)");
  // A notice is only a warning on stderr; the rebuild goes on and the exit code is unaffected.
  if (!(*index)->notice().empty())
    std::fprintf(stderr, "ismdb: %s: %s\n", (*index)->path().c_str(), (*index)->notice().c_str());
  xbase::Status st = (*index)->reindex();
  if (!st.ok()) return ismdb::fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(Reindex, "reindex", "FILE", "");

// `ismdb check`: a table marked as having a structural index must have one that matches.
void check_tags(xbase::Table& table, std::vector<std::string>& problems) {
  std::filesystem::path cdx = CdxIndex::structural_path(table);
  std::error_code ec;
  bool exists = std::filesystem::exists(cdx, ec);
  if (!exists) {
    // A missing file is a problem only when the table's flag promises one; a table with neither
    // passes.
    if (table.structural_index_flag())
      problems.push_back("index file " + cdx.string() + " is missing");
    return;
  }
  auto index = CdxIndex::open(table);
  if (!index.ok()) {
    problems.push_back(index.error().message);
    return;
  }
  auto report = (*index)->check();
  // An error here means the check itself could not be carried out; mismatches it found are in the
  // report's problems instead.
  if (!report.ok()) {
    problems.push_back(report.error().message);
    return;
  }
  for (const std::string& p : report->problems) problems.push_back(p);
}
ISMDB_CHECK(check_tags);

}  // namespace
