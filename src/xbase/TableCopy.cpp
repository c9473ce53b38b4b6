// Table-to-table operations: copy the structure, copy records by field name, add columns.
#include <unistd.h>

#include "xbase/CodePage.h"
#include "xbase/Table.h"

namespace xbase {
namespace {

std::vector<FieldSpec> specs_of(const Table& t) {
  std::vector<FieldSpec> specs;
  for (const auto& f : t.fields()) specs.push_back(f.to_spec());
  return specs;
}

CreateOptions options_like(const Table& t) {
  CreateOptions o;
  const auto info = t.info();
  o.codepage_mark =
      info.codepage_mark != 0 ? info.codepage_mark : CodePage::mark_for(info.codepage);
  // dBASE tables stay dBASE (DBT memo); FoxPro 2 tables keep an FPT memo, which only the
  // Visual FoxPro layout writes: a DBT cannot hold the raw bytes of their memo and general
  // fields.
  o.dbase3 = info.version == 0x03 || info.version == 0x83 || info.version == 0x8B;
  return o;
}

}  // namespace

Status copy_structure(Table& from, const std::filesystem::path& to, bool overwrite) {
  CreateOptions o = options_like(from);
  o.overwrite = overwrite;
  return Table::create(to, specs_of(from), o);
}

Status copy_records(Table& from, Table& to, bool include_deleted) {
  std::vector<std::pair<int, int>> pairs;  // from index -> to index
  for (size_t i = 0; i < from.fields().size(); ++i) {
    const int j = to.field_index(from.fields()[i].name);
    if (j >= 0) pairs.emplace_back(static_cast<int>(i), j);
  }
  const bool was_shown = from.showing_deleted();
  from.show_deleted(include_deleted);
  Status result;
  for (auto st = from.top();; st = from.skip()) {
    if (!st.ok()) {
      result = st;
      break;
    }
    if (from.eof()) break;
    if (auto a = to.append_blank(); !a.ok()) {
      result = a;
      break;
    }
    for (const auto& [i, j] : pairs) {
      auto v = from.get(i);
      if (!v) {
        result = Status(v.error());
        break;
      }
      if (auto r = to.replace(j, *v); !r.ok()) {
        result = r;
        break;
      }
    }
    if (result.ok() && from.deleted()) result = to.set_deleted(true);
    if (result.ok()) result = to.flush();
    if (!result.ok()) break;
  }
  from.show_deleted(was_shown);
  return result;
}

Status add_fields(const std::filesystem::path& path, const std::vector<FieldSpec>& fields) {
  OpenOptions o;
  o.mode = OpenMode::Exclusive;
  auto old_table = Table::open(path, o);
  if (!old_table) return old_table.error();
  auto specs = specs_of(**old_table);
  specs.insert(specs.end(), fields.begin(), fields.end());
  const auto tmp = std::filesystem::path(path.string() + ".new.dbf");
  CreateOptions co = options_like(**old_table);
  co.overwrite = true;
  XBASE_TRY(Table::create(tmp, specs, co));
  {
    auto new_table = Table::open(tmp, o);
    if (!new_table) return new_table.error();
    XBASE_TRY(copy_records(**old_table, **new_table, true));
    XBASE_TRY((*new_table)->close());
  }
  const bool had_flag = (*old_table)->structural_index_flag();
  const auto old_memo = (*old_table)->memo_path();
  XBASE_TRY((*old_table)->close());
  // The new memo file takes the table's memo name; the old one goes when the new has none.
  std::error_code ec;
  auto tmp_memo = tmp;
  tmp_memo.replace_extension(co.dbase3 ? ".dbt" : ".fpt");
  if (std::filesystem::exists(tmp_memo)) {
    auto memo = old_memo.empty()
                    ? std::filesystem::path(path).replace_extension(tmp_memo.extension())
                    : old_memo;
    std::filesystem::rename(tmp_memo, memo, ec);
    if (ec)
      return make_error(ErrorKind::Io, "cannot replace " + memo.string() + ": " + ec.message());
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) return make_error(ErrorKind::Io, "cannot replace " + path.string() + ": " + ec.message());
  if (had_flag) {
    auto t = Table::open(path, o);
    if (!t) return t.error();
    XBASE_TRY((*t)->set_structural_index_flag(true));
  }
  return {};
}

}  // namespace xbase
