// `ismdb check`: the fields' decimals and the memo file (its next-free block and the type of
// every block the records point to).
#include <set>
#include <string>
#include <vector>

#include "Command.h"
#include "xbase/FieldCodec.h"
#include "xbase/MemoFile.h"
#include "xbase/Table.h"

namespace {

// Only .dbt, in any letter case, gives Dbt3; every other extension is taken as Fpt. Adding 32
// lowers ASCII letters without depending on the locale, so ".DBT" matches too.
xbase::MemoKind memo_kind_of(const std::filesystem::path& memo) {
  std::string ext = memo.extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == ".dbt" ? xbase::MemoKind::Dbt3 : xbase::MemoKind::Fpt;
}

// The decimals are checked for every table. The memo steps follow only for an Fpt file that opens,
// and the walk over the records only if there are memo fields.
void check_fields_and_memo(xbase::Table& table, std::vector<std::string>& problems) {
  for (const auto& f : table.fields()) {
    const char type = static_cast<char>(f.type);
    // Width 5 with 4 decimals passes, while width 5 with 5 is reported. Zero decimals are never
    // reported, whatever the width.
    if ((type == 'N' || type == 'F') && f.decimals > 0 && f.decimals >= f.width)
      problems.push_back("field " + f.name + ": " + std::to_string(f.decimals) +
                         " decimals do not fit its width " + std::to_string(f.width));
  }
  if (table.memo_path().empty()) return;
  const xbase::MemoKind kind = memo_kind_of(table.memo_path());
  if (kind != xbase::MemoKind::Fpt) return;
  auto memo = xbase::MemoFile::open(table.memo_path(), kind, false);
  if (!memo) return;  // the record checks report what cannot be read
  auto next = (*memo)->next_free();
  auto size = (*memo)->file_size();
  // If either value cannot be read, only this comparison is skipped; the block types are still
  // checked.
  if (next && size) {
    // Rounded up so that a partial last block counts: 1000 bytes in blocks of 64 give 1063 / 64 =
    // 16.
    const uint64_t blocks = (*size + (*memo)->block_size() - 1) / (*memo)->block_size();
    // The next free block may equal the block count, which is just past the end, but not exceed
    // it. It must also lie beyond the first 512 bytes: with blocks of 64, block 8 is the lowest
    // accepted. The product is taken in 64 bits so it cannot wrap.
    if (*next > blocks || uint64_t{*next} * (*memo)->block_size() < 512)
      problems.push_back("memo file: next free block " + std::to_string(*next) +
                         " does not fit a file of " + std::to_string(blocks) + " blocks");
  }
  std::vector<int> memo_fields;
  for (size_t i = 0; i < table.fields().size(); ++i)
    if (table.fields()[i].is_memo()) memo_fields.push_back(static_cast<int>(i));
  if (memo_fields.empty()) return;
  // Deleted records have to be visited too, or the blocks they point to would go unchecked.
  table.show_deleted(true);
  std::set<uint32_t> seen;
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip()) {
    for (int i : memo_fields) {
      const auto& f = table.fields()[static_cast<size_t>(i)];
      auto block = xbase::decode_memo_pointer(f, table.field_bytes(i));
      // Null and zero pointers are dropped before the insert. A block several records or fields
      // point to is read once, and a bad type is reported for the first of them.
      if (!block || *block == 0 || !seen.insert(*block).second) continue;
      uint32_t type = 0;
      if (!(*memo)->read(*block, &type)) continue;  // reported by the record checks
      if (type > xbase::kMemoTypeObject)
        problems.push_back("record " + std::to_string(table.recno()) + " field " + f.name +
                           ": memo block " + std::to_string(*block) + " has type " +
                           std::to_string(type));
    }
  }
}

}  // namespace

ISMDB_CHECK(check_fields_and_memo);
