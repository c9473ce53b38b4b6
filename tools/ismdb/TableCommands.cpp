// ismdb commands on tables: info, dump, create, append, pack.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Command.h"
#include "Json.h"
#include "xbase/CdxIndex.h"
#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace ismdb {
namespace {

using xbase::FieldType;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// `codepage` is the page of tables whose header names none (0 = the engine's default).
xbase::Result<std::unique_ptr<xbase::Table>> open_read(const std::string& path, int codepage = 0) {
  xbase::OpenOptions o;
  o.read_only = true;
  o.codepage = codepage;
  return xbase::Table::open(path, o);
}

int run_info(const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("usage: ismdb info FILE");
  auto t = open_read(args[0]);
  if (!t) return fail(t.error().message);
  const auto i = (*t)->info();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", i.year, i.month, i.day);
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", i.version);
  std::string out = "{\"file\":" + json_string(args[0]) + ",\"version\":" + json_string(version) +
                    ",\"records\":" + std::to_string(i.record_count) +
                    ",\"header_length\":" + std::to_string(i.header_length) +
                    ",\"record_length\":" + std::to_string(i.record_length) +
                    ",\"last_update\":" + json_string(date) +
                    ",\"table_flags\":" + std::to_string(i.table_flags) +
                    ",\"structural_index\":" + ((i.table_flags & 1) ? "true" : "false") +
                    ",\"codepage_mark\":" + std::to_string(i.codepage_mark) +
                    ",\"codepage\":" + std::to_string(i.codepage) + ",\"memo_file\":" +
                    ((*t)->memo_path().empty() ? "null" : json_string((*t)->memo_path().string())) +
                    ",\"memo_block_size\":" + std::to_string(i.memo_block_size) + ",\"fields\":[";
  bool first = true;
  for (const auto& f : (*t)->fields()) {
    if (!first) out += ",";
    first = false;
    out += "{\"name\":" + json_string(f.name) +
           ",\"type\":" + json_string(std::string(1, static_cast<char>(f.type))) +
           ",\"width\":" + std::to_string(f.width) + ",\"decimals\":" + std::to_string(f.decimals) +
           ",\"offset\":" + std::to_string(f.offset) +
           ",\"nullable\":" + (f.nullable() ? "true" : "false") +
           ",\"binary\":" + (f.binary() ? "true" : "false") + "}";
  }
  std::cout << out << "]}\n";
  return 0;
}
ISMDB_COMMAND(info, "info FILE", run_info);

int run_dump(const std::vector<std::string>& args) {
  const char* usage = "usage: ismdb dump FILE [--deleted] [--codepage N]";
  bool deleted = false;
  int codepage = 0;
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--deleted") {
      deleted = true;
    } else if (args[i] == "--codepage" && i + 1 < args.size()) {
      codepage = std::atoi(args[++i].c_str());
      if (xbase::CodePage::mark_for(codepage) == 0) return fail("unknown code page " + args[i]);
    } else if (path.empty()) {
      path = args[i];
    } else {
      return fail(usage);
    }
  }
  if (path.empty()) return fail(usage);
  auto opened = open_read(path, codepage);
  if (!opened) return fail(opened.error().message);
  auto& t = **opened;
  t.show_deleted(deleted);
  std::vector<std::string> names;
  for (const auto& f : t.fields()) names.push_back(json_string(lower(f.name)));
  std::string line;
  for (auto st = t.top();; st = t.skip()) {
    if (!st.ok()) return fail(st.error().message);
    if (t.eof()) break;
    line.clear();
    line.push_back('{');
    for (size_t i = 0; i < t.fields().size(); ++i) {
      auto v = t.get(static_cast<int>(i));
      if (!v) return fail("record " + std::to_string(t.recno()) + ": " + v.error().message);
      if (t.fields()[i].type == FieldType::Character) {
        if (auto* s = std::get_if<std::string>(&*v))
          while (!s->empty() && s->back() == ' ') s->pop_back();
      }
      if (i) line += ",";
      line += names[i] + ":" + value_to_json(*v);
    }
    if (deleted) {
      if (!t.fields().empty()) line += ',';
      line += "\"_deleted\":";
      line += t.deleted() ? "true" : "false";
    }
    line += "}\n";
    std::cout << line;
  }
  return 0;
}
ISMDB_COMMAND(dump, "dump FILE [--deleted] [--codepage N]", run_dump);

int run_create(const std::vector<std::string>& args) {
  xbase::CreateOptions options;
  std::string path;
  std::vector<xbase::FieldSpec> fields;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--codepage" && i + 1 < args.size()) {
      const int cp = std::atoi(args[++i].c_str());
      options.codepage_mark = xbase::CodePage::mark_for(cp);
      if (options.codepage_mark == 0) return fail("unknown code page " + args[i]);
    } else if (args[i] == "--dbase3") {
      options.dbase3 = true;
    } else if (path.empty()) {
      path = args[i];
    } else {
      auto f = xbase::parse_field_spec(args[i]);
      if (!f) return fail(f.error().message);
      fields.push_back(*f);
    }
  }
  if (path.empty())
    return fail("usage: ismdb create FILE NAME:TYPE:WIDTH[:DEC]... [--codepage N] [--dbase3]");
  auto st = xbase::Table::create(path, fields, options);
  if (!st.ok()) return fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(create,
              "create FILE NAME:TYPE[:WIDTH[:DEC]][:null][:binary]... [--codepage N] [--dbase3]",
              run_create);

xbase::Result<xbase::Value> to_value(const xbase::FieldDescriptor& f, const JsonValue& j) {
  using xbase::Value;
  auto bad = [&] {
    return xbase::make_error(xbase::ErrorKind::Invalid, "wrong kind of value for field " + f.name);
  };
  if (std::holds_alternative<std::monostate>(j)) return Value{xbase::Null{}};
  if (auto* b = std::get_if<xbase::Bytes>(&j)) return Value{*b};
  switch (f.type) {
    case FieldType::Date:
      if (auto* s = std::get_if<std::string>(&j)) {
        auto d = xbase::Date::from_iso(*s);
        if (!d) return bad();
        return Value{*d};
      }
      return bad();
    case FieldType::DateTime:
      if (auto* s = std::get_if<std::string>(&j)) {
        auto d = xbase::DateTime::from_iso(*s);
        if (!d) return bad();
        return Value{*d};
      }
      return bad();
    case FieldType::Logical:
      if (auto* b = std::get_if<bool>(&j)) return Value{*b};
      return bad();
    default:
      if (auto* d = std::get_if<double>(&j)) return Value{*d};
      if (auto* s = std::get_if<std::string>(&j)) return Value{*s};
      return bad();
  }
}

// The table's structural index, attached so that the writes of a command keep it current;
// nullptr when the table keeps none. An index that cannot be read, or that has a tag this
// engine cannot evaluate, is an error before anything is written: writing past it would
// leave it stale without a word.
xbase::Result<std::unique_ptr<xbase::CdxIndex>> open_structural_index(xbase::Table& t) {
  const std::filesystem::path cdx = xbase::CdxIndex::structural_path(t);
  std::error_code ec;
  if (!std::filesystem::exists(cdx, ec)) return std::unique_ptr<xbase::CdxIndex>();
  auto index = xbase::CdxIndex::open(t, cdx);
  if (!index) return index.error();
  for (const auto& tag : (*index)->tags()) {
    if (!tag.error.empty())
      return xbase::make_error(
          xbase::ErrorKind::Unsupported,
          cdx.string() + ": tag " + tag.name + " cannot be kept current: " + tag.error);
  }
  return index;
}

// Writes what the table and its index still hold, then closes the table.
xbase::Status finish(xbase::Table& t, xbase::CdxIndex* index) {
  XBASE_TRY(t.flush());
  if (index) XBASE_TRY(index->flush());
  return t.close();
}

int run_append(const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("usage: ismdb append FILE < records.jsonl");
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto opened = xbase::Table::open(args[0], o);
  if (!opened) return fail(opened.error().message);
  auto& t = **opened;
  auto index = open_structural_index(t);  // destroyed before the table
  if (!index) return fail(index.error().message + " (nothing was appended)");

  // Every line is parsed and converted before the first append, so that bad input (a JSON
  // error, an unknown field, a value of the wrong kind) leaves the table as it was.
  struct Record {
    size_t line;
    std::vector<std::pair<int, xbase::Value>> values;
    int deleted = -1;  // -1 = not given
  };
  std::vector<Record> records;
  std::string line;
  size_t number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto members = parse_json_object(line);
    if (!members) return fail("line " + std::to_string(number) + ": " + members.error().message);
    Record r{number, {}};
    for (const auto& [name, value] : *members) {
      if (name == "_deleted") {
        if (auto* b = std::get_if<bool>(&value)) r.deleted = *b ? 1 : 0;
        continue;
      }
      const int i = t.field_index(name);
      if (i < 0) return fail("line " + std::to_string(number) + ": no field " + name);
      auto v = to_value(t.fields()[i], value);
      if (!v) return fail("line " + std::to_string(number) + ": " + v.error().message);
      r.values.emplace_back(i, std::move(*v));
    }
    records.push_back(std::move(r));
  }
  for (const auto& r : records) {
    auto st = t.append_blank();
    for (const auto& [i, v] : r.values) {
      if (!st.ok()) break;
      st = t.replace(i, v);
    }
    if (st.ok() && r.deleted >= 0) st = t.set_deleted(r.deleted == 1);
    if (!st.ok()) {
      // The record stays, marked deleted, so that nothing half-written passes for data.
      (void)t.set_deleted(true);
      (void)finish(t, index->get());
      return fail("line " + std::to_string(r.line) + ": " + st.error().message +
                  " (the record was appended as deleted)");
    }
  }
  auto st = finish(t, index->get());
  if (!st.ok()) return fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(append, "append FILE < records.jsonl", run_append);

int run_pack(const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("usage: ismdb pack FILE");
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(args[0], o);
  if (!t) return fail(t.error().message);
  auto index = open_structural_index(**t);  // rebuilt by the pack; destroyed before the table
  if (!index) return fail(index.error().message + " (the table was not packed)");
  auto st = (*t)->pack();
  if (st.ok()) st = finish(**t, index->get());
  if (!st.ok()) return fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(pack, "pack FILE", run_pack);

}  // namespace
}  // namespace ismdb
