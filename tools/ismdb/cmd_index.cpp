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

xbase::Result<std::unique_ptr<xbase::Table>> open_table(const std::string& path, bool exclusive) {
  xbase::OpenOptions o;
  o.mode = exclusive ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared;
  o.read_only = !exclusive;
  return xbase::Table::open(path, o);
}

// A key as JSON: text for character keys (trailing blanks kept), numbers, ISO dates.
std::string key_to_json(const xbase::Table& table, const xbase::TagInfo& tag, std::string key) {
  if (tag.nullable && !key.empty()) {
    if (key[0] != '\x80') return "null";
    key = key.substr(1);
  }
  const auto* p = reinterpret_cast<const uint8_t*>(key.data());
  switch (tag.kind) {
    case KeyKind::Character:
      return ismdb::json_string(table.codepage().to_utf8(key));
    case KeyKind::Logical:
      return key == "T" ? "true" : "false";
    case KeyKind::Integer:
      return key.size() >= 4 ? std::to_string(xbase::decode_int_key(p)) : "null";
    case KeyKind::Numeric:
      return key.size() >= 8 ? ismdb::number_to_json(xbase::decode_double_key(p)) : "null";
    case KeyKind::Date:
    case KeyKind::DateTime: {
      if (key.size() < 8) return "null";
      double v = xbase::decode_double_key(p);
      if (v <= 0) return "null";
      auto jd = static_cast<int32_t>(v);
      if (tag.kind == KeyKind::Date) return ismdb::json_string(xbase::Date{jd}.iso());
      xbase::DateTime dt{jd, static_cast<int32_t>((v - jd) * 86400000.0 + 0.5)};
      return ismdb::json_string(dt.iso());
    }
  }
  return "null";
}

int run_tags(const std::vector<std::string>& args) {
  if (args.size() != 1) return ismdb::fail("usage: ismdb tags FILE");
  auto table = open_table(args[0], false);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok()) return ismdb::fail(index.error().message);
  std::string out = "[";
  bool first = true;
  for (const xbase::TagInfo& t : (*index)->tags()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"name\":" + ismdb::json_string(t.name) +
           ",\"expression\":" + ismdb::json_string(t.key) +
           ",\"filter\":" + (t.filter.empty() ? "null" : ismdb::json_string(t.filter)) +
           ",\"key_length\":" + std::to_string(t.key_length) +
           ",\"type\":" + ismdb::json_string(xbase::to_string(t.kind)) +
           ",\"unique\":" + (t.unique ? "true" : "false") +
           ",\"candidate\":" + (t.candidate ? "true" : "false") +
           ",\"descending\":" + (t.descending ? "true" : "false") + "}";
  }
  out += "\n]\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
ISMDB_COMMAND(tags, "tags FILE", run_tags);

int run_keys(const std::vector<std::string>& args) {
  if (args.size() != 2) return ismdb::fail("usage: ismdb keys FILE TAG");
  auto table = open_table(args[0], false);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok()) return ismdb::fail(index.error().message);
  int tag = (*index)->find_tag(args[1]);
  if (tag < 0) return ismdb::fail("no tag " + args[1] + " in " + (*index)->path().string());
  const xbase::TagInfo info = (*index)->tags()[static_cast<size_t>(tag)];
  auto entries = (*index)->entries(tag);
  if (!entries.ok()) return ismdb::fail(entries.error().message);
  for (const xbase::IndexEntry& e : *entries) {
    std::string key = key_to_json(**table, info, e.key);
    std::printf("[%s,%u]\n", key.c_str(), e.recno);
  }
  return 0;
}
ISMDB_COMMAND(keys, "keys FILE TAG", run_keys);

int run_seek(const std::vector<std::string>& args) {
  bool exact = false;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--exact") {
      exact = true;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 3) return ismdb::fail("usage: ismdb seek FILE TAG KEY [--exact]");
  auto table = open_table(rest[0], false);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok()) return ismdb::fail(index.error().message);
  xbase::Status st = (*index)->set_order(rest[1]);
  if (!st.ok()) return ismdb::fail(st.error().message);
  const xbase::TagInfo info = (*index)->tags()[static_cast<size_t>((*index)->current_order())];
  xbase::Result<bool> found = false;
  if (info.kind == KeyKind::Character) {
    found = (*index)->seek(rest[2], exact ? xbase::SeekMatch::Exact : xbase::SeekMatch::Prefix);
  } else if (info.kind == KeyKind::Date || info.kind == KeyKind::DateTime) {
    auto d = xbase::Date::from_iso(rest[2]);
    if (!d) return ismdb::fail("not a date (YYYY-MM-DD): " + rest[2]);
    found = (*index)->seek_number(d->jdn);
  } else {
    char* end = nullptr;
    double v = std::strtod(rest[2].c_str(), &end);
    if (end == rest[2].c_str() || *end != '\0') return ismdb::fail("not a number: " + rest[2]);
    found = (*index)->seek_number(v);
  }
  if (!found.ok()) return ismdb::fail(found.error().message);
  if (!*found) {
    std::fputs("null\n", stdout);
    return 3;
  }
  std::printf("%u\n", (*table)->recno());
  return 0;
}
ISMDB_COMMAND(seek,
              "seek FILE TAG KEY [--exact]  (prints the record number; exit 3 when not found)",
              run_seek);

int run_index(const std::vector<std::string>& args) {
  xbase::TagSpec tag;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--for" && i + 1 < args.size()) {
      tag.filter = args[++i];
    } else if (args[i] == "--unique") {
      tag.unique = true;
    } else if (args[i] == "--descending") {
      tag.descending = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() != 3)
    return ismdb::fail("usage: ismdb index FILE TAG EXPR [--for EXPR] [--unique] [--descending]");
  tag.name = rest[1];
  tag.key = rest[2];
  auto table = open_table(rest[0], true);
  if (!table.ok()) return ismdb::fail(table.error().message);
  std::error_code ec;
  if (std::filesystem::exists(CdxIndex::structural_path(**table), ec)) {
    auto index = CdxIndex::open(**table);
    if (index.ok()) {
      xbase::Status st = (*index)->add_tag(tag);
      if (!st.ok()) return ismdb::fail(st.error().message);
      return 0;
    }
    // A damaged file: build it anew with just this tag.
  }
  auto created = CdxIndex::create(**table, {tag});
  if (!created.ok()) return ismdb::fail(created.error().message);
  return 0;
}
ISMDB_COMMAND(index, "index FILE TAG EXPR [--for EXPR] [--unique] [--descending]", run_index);

int run_reindex(const std::vector<std::string>& args) {
  if (args.size() != 1) return ismdb::fail("usage: ismdb reindex FILE");
  auto table = open_table(args[0], true);
  if (!table.ok()) return ismdb::fail(table.error().message);
  auto index = CdxIndex::open(**table);
  if (!index.ok())
    return ismdb::fail(index.error().message +
                       " (tag definitions cannot be read; rebuild with ismdb index)");
  xbase::Status st = (*index)->reindex();
  if (!st.ok()) return ismdb::fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(reindex, "reindex FILE", run_reindex);

// `ismdb check`: a table marked as having a structural index must have one that matches.
void check_tags(xbase::Table& table, std::vector<std::string>& problems) {
  std::filesystem::path cdx = CdxIndex::structural_path(table);
  std::error_code ec;
  bool exists = std::filesystem::exists(cdx, ec);
  if (!exists) {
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
  if (!report.ok()) {
    problems.push_back(report.error().message);
    return;
  }
  for (const std::string& p : report->problems) problems.push_back(p);
}
ISMDB_CHECK(check_tags);

}  // namespace
