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
#include "xbase/MemoFile.h"
#include "xbase/Table.h"

namespace ismdb {
namespace {

using xbase::FieldType;

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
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

// Prints the header data and the field list as one JSON object, without visiting a record.
struct Info final : Command {
  std::string path;
  void setup(CLI::App& cmd) override { cmd.add_option("FILE", path, "the table")->required(); }
  int run() override {
    auto t = open_read(path);
    if (!t) return fail(t.error().message);
    const auto i = (*t)->info();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", i.year, i.month, i.day);
    char version[8];
    std::snprintf(version, sizeof version, "0x%02X", i.version);
    Json fields = Json::array();
    for (const auto& f : (*t)->fields()) {
      fields.push_back({{"name", f.name},
                        {"type", std::string(1, static_cast<char>(f.type))},
                        {"width", f.width},
                        {"decimals", f.decimals},
                        {"offset", f.offset},
                        {"nullable", f.nullable()},
                        {"binary", f.binary()}});
    }
    // structural_index reports bit 0 of the header's table flags; it does not test whether an
    // index file exists.
    const Json out{
        {"file", path},
        {"version", version},
        {"records", i.record_count},
        {"header_length", i.header_length},
        {"record_length", i.record_length},
        {"last_update", date},
        {"table_flags", i.table_flags},
        {"structural_index", (i.table_flags & 1) != 0},
        {"codepage_mark", i.codepage_mark},
        {"codepage", i.codepage},
        {"memo_file", (*t)->memo_path().empty() ? Json(nullptr) : Json((*t)->memo_path().string())},
        {"memo_block_size", i.memo_block_size},
        {"fields", std::move(fields)},
    };
    std::cout << to_text(out) << "\n";
    return 0;
  }
};
// The registration runs during static initialization, before main. The name must be unique, since
// Registrar throws on a second command of the same name.
ISMDB_COMMAND(Info, "info", "FILE", "");

// Writes one JSON object per record, in the order top and skip deliver them. A failure part way
// returns 1 but leaves the lines already printed, so a reader of the output must look at the exit
// status.
struct Dump final : Command {
  std::string path;
  bool deleted = false;
  int codepage = 0;
  CLI::Option* codepage_given = nullptr;
  void setup(CLI::App& cmd) override {
    cmd.add_option("FILE", path, "the table")->required();
    cmd.add_flag("--deleted", deleted, "the deleted records too, with a _deleted member");
    codepage_given =
        cmd.add_option("--codepage", codepage, "the code page of a table whose header names none")
            ->type_name("N");
  }
  int run() override {
    // The option's count tells a given value from the default 0, so only a page the user named is
    // validated.
    if (codepage_given->count() && xbase::CodePage::mark_for(codepage) == 0)
      return fail("unknown code page " + std::to_string(codepage));
    auto opened = open_read(path, codepage);
    if (!opened) return fail(opened.error().message);
    auto& t = **opened;
    t.show_deleted(deleted);
    std::vector<std::string> names;
    // Lower-cased once for all records; names[i] must stay parallel to t.fields()[i].
    for (const auto& f : t.fields()) names.push_back(lower(f.name));
    // The loop has no condition of its own because the status has to be tested before eof;
    // otherwise a failed move could pass for the end of the table.
    for (auto st = t.top();; st = t.skip()) {
      if (!st.ok()) return fail(st.error().message);
      if (t.eof()) break;
      Json record = Json::object();
      for (size_t i = 0; i < t.fields().size(); ++i) {
        auto v = t.get(static_cast<int>(i));
        if (!v) return fail("record " + std::to_string(t.recno()) + ": " + v.error().message);
        // Only Character fields lose their padding: "AB   " becomes "AB" and an all-blank value
        // becomes "". Text of other field types keeps its trailing blanks, and a value that holds
        // no string is left alone.
        if (t.fields()[i].type == FieldType::Character) {
          if (auto* s = std::get_if<std::string>(&*v))
            while (!s->empty() && s->back() == ' ') s->pop_back();
        }
        record[names[i]] = value_json(*v);
      }
      // The member appears only with --deleted, for live records as well (false). Append
      // understands the same name, so such a dump carries the flag over.
      if (deleted) record["_deleted"] = t.deleted();
      std::cout << to_text(record) << "\n";
    }
    return 0;
  }
};
ISMDB_COMMAND(Dump, "dump", "FILE [--deleted] [--codepage N]", "");

// Checks the code page and every column description before Table::create is called, so a mistake
// in the arguments creates no file.
struct Create final : Command {
  std::string path;
  std::vector<std::string> columns;
  int codepage = 0;
  CLI::Option* codepage_given = nullptr;
  bool dbase3 = false;
  void setup(CLI::App& cmd) override {
    cmd.add_option("FILE", path, "the new table")->required();
    cmd.add_option("FIELDS", columns, "NAME:TYPE[:WIDTH[:DEC]][:null][:binary]");
    codepage_given = cmd.add_option("--codepage", codepage, "the code page marked in the header")
                         ->type_name("N");
    cmd.add_flag("--dbase3", dbase3, "a dBASE III table");
  }
  int run() override {
    xbase::CreateOptions options;
    // Without the option the mark keeps the default of CreateOptions; a mark of 0 from mark_for
    // means the page is unknown.
    if (codepage_given->count()) {
      options.codepage_mark = xbase::CodePage::mark_for(codepage);
      if (options.codepage_mark == 0) return fail("unknown code page " + std::to_string(codepage));
    }
    options.dbase3 = dbase3;
    std::vector<xbase::FieldSpec> fields;
    for (const std::string& column : columns) {
      auto f = xbase::parse_field_spec(column);
      if (!f) return fail(f.error().message);
      fields.push_back(*f);
    }
    auto st = xbase::Table::create(path, fields, options);
    if (!st.ok()) return fail(st.error().message);
    return 0;
  }
};
ISMDB_COMMAND(Create, "create",
              "FILE NAME:TYPE[:WIDTH[:DEC]][:null][:binary]... [--codepage N] [--dbase3]", "");

// Turns one JSON member into a value for the field. Null and objects are handled before the field
// type is looked at; after that the type decides which JSON kinds are accepted. Width and range
// are not tested here, so a later replace may still fail.
xbase::Result<xbase::Value> to_value(const xbase::FieldDescriptor& f, const Json& j) {
  using xbase::Value;
  auto bad = [&] {
    return xbase::make_error(xbase::ErrorKind::Invalid, "wrong kind of value for field " + f.name);
  };
  if (j.is_null()) return Value{xbase::Null{}};
  // An object is accepted only in the base64 form, and then gives bytes whatever the type of the
  // field.
  if (j.is_object()) {
    auto bytes = base64_value(j);
    if (!bytes)
      return xbase::make_error(xbase::ErrorKind::Invalid,
                               "field " + f.name + ": only {\"base64\": ...} objects are values");
    return Value{xbase::Bytes{std::move(*bytes)}};
  }
  switch (f.type) {
    case FieldType::Date:
      if (j.is_string()) {
        // A date field takes only a string that from_iso accepts, such as "2024-03-05"; a number
        // is refused rather than converted.
        auto d = xbase::Date::from_iso(j.get_ref<const std::string&>());
        if (!d) return bad();
        return Value{*d};
      }
      return bad();
    case FieldType::DateTime:
      if (j.is_string()) {
        auto d = xbase::DateTime::from_iso(j.get_ref<const std::string&>());
        if (!d) return bad();
        return Value{*d};
      }
      return bad();
    case FieldType::Logical:
      if (j.is_boolean()) return Value{j.get<bool>()};
      return bad();
    default:
      // Numbers pass through double, which holds whole numbers exactly up to 2^53. Booleans and
      // arrays match neither test and are refused.
      if (j.is_number()) return Value{j.get<double>()};
      if (j.is_string()) return Value{j.get<std::string>()};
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
  // A null pointer is a success here. Callers test the Result for an error first, then the pointer
  // inside it before using the index.
  if (!std::filesystem::exists(cdx, ec)) return std::unique_ptr<xbase::CdxIndex>();
  auto index = xbase::CdxIndex::open(t, cdx);
  if (!index) return index.error();
  // A notice is only a warning and the command goes on; a tag with an error, below, stops it.
  if (!(*index)->notice().empty())
    std::cerr << "ismdb: " << cdx.string() << ": " << (*index)->notice() << "\n";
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
  // The table is flushed first, then the index while its table is still open, and the close comes
  // last.
  XBASE_TRY(t.flush());
  if (index) XBASE_TRY(index->flush());
  return t.close();
}

// Reads one JSON object per line from stdin and appends a record for each. Empty input appends
// nothing and succeeds.
struct Append final : Command {
  std::string path;
  double wait = 0;
  void setup(CLI::App& cmd) override {
    cmd.add_option("FILE", path, "the table")->required();
    cmd.add_option("--wait", wait, "seconds to wait while another program has the table open")
        ->type_name("SECONDS")
        ->check(CLI::NonNegativeNumber);
  }
  int run() override;
};

// Runs in three stages: open and check the table, index and memo file; read and convert the whole
// input into memory; then write. Refusals in the first two stages append nothing, while a failure
// in the third can leave records behind.
int Append::run() {
  xbase::OpenOptions o;
  // Exclusive for the whole run, so the fields and the memo state checked here still hold when the
  // records are written, however long stdin takes.
  o.mode = xbase::OpenMode::Exclusive;
  o.wait_seconds = wait;
  auto opened = xbase::Table::open(path, o);
  if (!opened) return fail(opened.error().message);
  auto& t = **opened;
  auto index = open_structural_index(t);  // destroyed before the table
  if (!index) return fail(index.error().message + " (nothing was appended)");
  // A memo file whose next free block is garbage takes no memo: refuse before any record
  // exists that could not be completed.
  if (!t.memo_path().empty() && t.memo_path().extension() != ".dbt" &&
      t.memo_path().extension() != ".DBT") {
    auto memo = xbase::MemoFile::open(t.memo_path(), xbase::MemoKind::Fpt, false);
    if (memo) {
      auto next = (*memo)->next_free();
      auto size = (*memo)->file_size();
      // Rounds up to whole blocks: 1000 bytes in blocks of 64 make 16. A next free block of 16 is
      // accepted, as it lies directly behind the last one; 17 is refused.
      const uint64_t blocks =
          size ? (*size + (*memo)->block_size() - 1) / (*memo)->block_size() : 0;
      if (next && size && *next > blocks)
        return fail("memo file " + t.memo_path().string() + " is damaged (next free block " +
                    std::to_string(*next) + " beyond its " + std::to_string(blocks) +
                    " blocks); nothing was appended");
    }
  }

  // Every line is parsed and converted before the first append, so that bad input (a JSON
  // error, an unknown field, a value of the wrong kind) leaves the table as it was.
  struct Record {
    // Kept so that an error while writing can still name the input line.
    size_t line;
    std::vector<std::pair<int, xbase::Value>> values;
    int deleted = -1;  // -1 = not given
  };
  std::vector<Record> records;
  std::string line;
  size_t number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    // Blank lines are skipped but counted, so reported numbers match the input.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto members = parse_object(line);
    if (!members) return fail("line " + std::to_string(number) + ": " + members.error().message);
    Record r{number, {}};
    for (const auto& [name, value] : members->items()) {
      // Not a field of the table, so it must be caught before the field lookup, which would refuse
      // it. A value other than true or false leaves the mark as not given.
      if (name == "_deleted") {
        if (value.is_boolean()) r.deleted = value.get<bool>() ? 1 : 0;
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
    // One status runs through the whole record: after a failed append_blank or replace the
    // remaining fields and the delete mark are skipped, and the test below handles the failure.
    auto st = t.append_blank();
    for (const auto& [i, v] : r.values) {
      if (!st.ok()) break;
      st = t.replace(i, v);
    }
    if (st.ok() && r.deleted >= 0) st = t.set_deleted(r.deleted == 1);
    // The first failure ends the command. Records from earlier lines stay in the table and later
    // lines are not tried, so repeating the whole input would append the earlier ones twice.
    if (!st.ok()) {
      // The record stays, marked deleted, so that nothing half-written passes for data.
      (void)t.set_deleted(true);
      (void)finish(t, index->get());
      return fail("line " + std::to_string(r.line) + ": " + st.error().message +
                  " (the record was appended as deleted)");
    }
  }
  // Success is reported only after this, because data still held by the table or index can fail to
  // be written here.
  auto st = finish(t, index->get());
  if (!st.ok()) return fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(Append, "append", "FILE [--wait SECONDS] < records.jsonl", "");

struct Pack final : Command {
  std::string path;
  void setup(CLI::App& cmd) override { cmd.add_option("FILE", path, "the table")->required(); }
  int run() override;
};

// Needs the table to itself, as packing drops the deleted records and the remaining ones get new
// numbers. The index is opened first, so one that cannot be kept current stops the command while
// the table is unchanged.
int Pack::run() {
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(path, o);
  if (!t) return fail(t.error().message);
  auto index = open_structural_index(**t);  // rebuilt by the pack; destroyed before the table
  if (!index) return fail(index.error().message + " (the table was not packed)");
  auto st = (*t)->pack();
  // Runs only after a successful pack; when packing fails, its own error is the one reported.
  if (st.ok()) st = finish(**t, index->get());
  if (!st.ok()) return fail(st.error().message);
  return 0;
}
ISMDB_COMMAND(Pack, "pack", "FILE", "");

}  // namespace
}  // namespace ismdb
