// Pack and zap: a table without its deleted records, built beside the old files and committed
// by renames that a later open can finish; and a table emptied in place.
#include <cstring>
#include <filesystem>

#include "xbase/FieldCodec.h"
#include "xbase/Table.h"
#include "xbase/TableParts.h"

namespace xbase {
namespace {

// Pack builds the new files beside the old ones and commits them in three renames:
//   1. NAME.dbf.pack -> NAME.dbf.packed   (both new files complete and synced: the commit point)
//   2. NAME.fpt.pack -> NAME.fpt
//   3. NAME.dbf.packed -> NAME.dbf
// A crash before 1 leaves the old pair (the .pack files are stale); after 1 the open finishes
// steps 2 and 3, so the table and its memo file always belong together.
std::filesystem::path packing_path(const std::filesystem::path& p) { return p.string() + ".pack"; }
std::filesystem::path packed_path(const std::filesystem::path& dbf) {
  return dbf.string() + ".packed";
}

}  // namespace

Status finish_interrupted_pack(const std::filesystem::path& dbf) {
  std::error_code ec;
  if (!std::filesystem::exists(packed_path(dbf), ec)) return {};
  // Only one process may finish it, and not while the packer itself is still at work (it holds
  // the old table exclusively until its last rename).
  auto old = File::open(dbf, File::Mode::ReadWrite);
  if (!old) return old.error();
  if (!(*old)->lock(kOpenLock, 1, LockKind::Write, 0).ok()) return {};
  if (!std::filesystem::exists(packed_path(dbf), ec)) return {};
  const auto fail = [&](const std::filesystem::path& from) {
    return make_error(ErrorKind::Io, "cannot finish the interrupted pack of " + dbf.string() +
                                         " (" + from.string() + "): " + ec.message());
  };
  for (MemoKind kind : {MemoKind::Fpt, MemoKind::Dbt3}) {
    const auto pending = find_file_nocase(
        dbf.parent_path(), packing_path(memo_path_for(dbf, kind)).filename().string());
    if (pending.empty()) continue;
    const std::string name = pending.stem().string();  // without ".pack"
    auto target = find_file_nocase(dbf.parent_path(), name);
    if (target.empty()) target = dbf.parent_path() / name;
    std::filesystem::rename(pending, target, ec);
    if (ec) return fail(pending);
  }
  std::filesystem::rename(packed_path(dbf), dbf, ec);
  if (ec) return fail(packed_path(dbf));
  return sync_directory(dbf.parent_path());
}

Status Table::zap() {
  if (!d_->exclusive) return make_error(ErrorKind::Invalid, "zap needs an exclusive open");
  XBASE_TRY(d_->notify_write_begin());
  d_->dirty = false;
  d_->pending.clear();
  d_->ra_n = 0;
  XBASE_TRY(d_->dbf->truncate(d_->header.header_length));
  XBASE_TRY(
      d_->dbf->write_at(d_->header.header_length, std::string(1, static_cast<char>(kEofByte))));
  d_->count = 0;
  d_->wrote = true;
  XBASE_TRY(d_->write_count());
  if (d_->memo) XBASE_TRY(d_->memo->reset());
  for (auto* m : d_->maintainers) XBASE_TRY(m->on_zap());
  return d_->load(0, false);
}

Status Table::pack() {
  if (!d_->exclusive) return make_error(ErrorKind::Invalid, "pack needs an exclusive open");
  if (d_->header.has_memo_fields() && !d_->memo)
    return make_error(ErrorKind::NotFound, "memo file of " + d_->path.string() + " is missing");
  if (d_->memo && d_->memo->kind() == MemoKind::Dbt4)
    return make_error(ErrorKind::Unsupported, "dBASE IV memo files are read only");
  XBASE_TRY(d_->flush());
  XBASE_TRY(d_->commit_pending());
  XBASE_TRY(d_->notify_write_begin());

  // The packed table is built beside the old one and committed as finish_interrupted_pack
  // describes. The new file is locked exclusively before it gets the table's name, so no
  // other process can open it in between.
  const auto tmp_dbf = packing_path(d_->path);
  const auto tmp_memo = packing_path(d_->memo_path);
  auto out = File::open(tmp_dbf, File::Mode::CreateTruncate);
  if (!out) return out.error();
  XBASE_TRY((*out)->lock(kOpenLock, 1, LockKind::Write, 0));
  std::unique_ptr<MemoFile> new_memo;
  if (d_->memo) {
    XBASE_TRY(MemoFile::create(tmp_memo, d_->memo->kind(), d_->memo->block_size()));
    auto m = MemoFile::open(tmp_memo, d_->memo->kind(), true);
    if (!m) return m.error();
    new_memo = std::move(*m);
  }
  DbfHeader nh = d_->header;
  nh.record_count = 0;
  XBASE_TRY((*out)->write_at(0, nh.encode()));

  const size_t rl = d_->header.record_length;
  std::string buffer;
  uint32_t kept = 0;
  uint64_t written_at = nh.header_length;
  for (uint32_t n = 1; n <= d_->count; ++n) {
    XBASE_TRY(d_->read_from_disk(n, true));
    std::string& rec = d_->rec;
    if (rec[0] == static_cast<char>(kDeletedFlag)) continue;
    for (const auto& f : d_->header.fields) {
      if (!f.is_memo() || !new_memo) continue;
      auto block = decode_memo_pointer(f, std::string_view(rec).substr(f.offset, f.width));
      if (!block) return block.error();
      uint32_t new_block = 0;
      if (*block != 0) {
        uint32_t type = kMemoTypeText;
        auto data = d_->memo->read(*block, &type);
        if (!data) return data.error();
        auto b = new_memo->write(0, *data, type, false);
        if (!b) return b.error();
        new_block = *b;
      }
      const std::string ptr = encode_memo_pointer(f, new_block);
      std::memcpy(rec.data() + f.offset, ptr.data(), ptr.size());
    }
    buffer.append(rec);
    ++kept;
    if (buffer.size() >= kAppendBufferBytes) {
      XBASE_TRY((*out)->write_at(written_at, buffer));
      written_at += buffer.size();
      buffer.clear();
    }
  }
  buffer.push_back(static_cast<char>(kEofByte));
  XBASE_TRY((*out)->write_at(written_at, buffer));
  nh.record_count = kept;
  nh.set_today();
  XBASE_TRY((*out)->write_at(1, nh.encode_date_and_count()));
  XBASE_TRY((*out)->sync());
  if (new_memo) {
    XBASE_TRY(new_memo->sync());
    new_memo.reset();
  }
  const auto dir = d_->path.parent_path();
  std::error_code ec;
  const auto cannot = [&](const std::filesystem::path& p) {
    return make_error(ErrorKind::Io, "cannot replace " + p.string() + ": " + ec.message());
  };
  std::filesystem::rename(tmp_dbf, packed_path(d_->path), ec);
  if (ec) return cannot(d_->path);
  XBASE_TRY(sync_directory(dir));
  if (d_->memo) {
    std::filesystem::rename(tmp_memo, d_->memo_path, ec);
    if (ec) return cannot(d_->memo_path);
  }
  std::filesystem::rename(packed_path(d_->path), d_->path, ec);
  if (ec) return cannot(d_->path);
  XBASE_TRY(sync_directory(dir));
  (*out)->set_path(d_->path);
  d_->dbf = std::move(*out);
  if (d_->memo) {
    auto m = MemoFile::open(d_->memo_path, d_->memo->kind(), true);
    if (!m) return m.error();
    d_->memo = std::move(*m);
  }
  d_->header = nh;
  d_->count = kept;
  d_->ra_n = 0;
  (void)rl;
  // The records were renumbered: the table stands at the end before the maintainers rebuild,
  // so that none of them reads the old current record under its old number.
  XBASE_TRY(d_->load(0, false));
  for (auto* m : d_->maintainers) XBASE_TRY(m->on_pack());
  return top();
}

}  // namespace xbase
