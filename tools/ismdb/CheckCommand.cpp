// ismdb check: reports structural damage of a table (and, through the registered checks, of
// its indexes).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Command.h"
#include "xbase/DbfHeader.h"
#include "xbase/Table.h"

namespace ismdb {
namespace {

// Limits the printed lines, not the count: with 250 problems, 200 are listed, followed by "... and
// 50 more".
constexpr size_t kMaxListed = 200;

struct Check final : Command {
  std::string path;
  void setup(CLI::App& cmd) override { cmd.add_option("FILE", path, "the table")->required(); }
  int run() override;
};

// Works in two passes: the header against the raw file size, then every reachable record through
// the table engine. Damage is collected so that one run shows as much as possible; only a file
// that cannot be opened or decoded ends the check at once.
int Check::run() {
  std::vector<std::string> problems;

  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path);
  std::string head(65536, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  // Not the stream's position: a file shorter than the read above leaves the stream failed.
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot read " + path + ": " + ec.message());
  auto header = xbase::DbfHeader::decode(head);
  if (!header) return fail(path + ": " + header.error().message);
  // The comparison keeps the unsigned subtraction from wrapping when the file is shorter than its
  // header claims. With 1000 bytes, a header of 296 and records of 100, room is 704 and present is
  // 7, so a count of 8 is reported.
  const uint64_t room = size > header->header_length ? size - header->header_length : 0;
  const uint64_t present = room / header->record_length;
  if (header->record_count > present)
    problems.push_back("header counts " + std::to_string(header->record_count) +
                       " records but the file holds " + std::to_string(present));

  xbase::OpenOptions o;
  o.read_only = true;
  o.lenient = true;
  auto opened = xbase::Table::open(path, o);
  if (!opened) return fail(opened.error().message);
  auto& t = **opened;
  if (header->has_memo_fields() && t.memo_path().empty())
    problems.push_back("memo file is missing");
  // Deleted records still occupy the file, so they are checked too.
  t.show_deleted(true);
  for (auto st = t.top(); !t.eof(); st = t.skip()) {
    if (!st.ok()) {
      problems.push_back(st.error().message);
      // After a failed move there is no reliable position to go on from.
      break;
    }
    const char flag = t.record_bytes()[0];
    if (flag != ' ' && flag != '*')
      problems.push_back("record " + std::to_string(t.recno()) + ": bad delete flag");
    for (size_t i = 0; i < t.fields().size(); ++i) {
      // The missing memo file is already reported once; without this skip every memo field of
      // every record would repeat it.
      if (t.fields()[i].is_memo() && t.memo_path().empty()) continue;
      auto v = t.get(static_cast<int>(i));
      if (!v)
        problems.push_back("record " + std::to_string(t.recno()) + " field " + t.fields()[i].name +
                           ": " + v.error().message);
    }
  }
  // The registered checks receive the table with deleted records shown and positioned where the
  // walk stopped.
  for (const auto& check : checks()) check(t, problems);

  for (size_t i = 0; i < problems.size() && i < kMaxListed; ++i) std::cout << problems[i] << "\n";
  if (problems.size() > kMaxListed)
    std::cout << "... and " << problems.size() - kMaxListed << " more\n";
  if (!problems.empty())
    return fail(path + ": " + std::to_string(problems.size()) + " problem(s) found");
  std::cout << "ok\n";
  return 0;
}
ISMDB_COMMAND(Check, "check", "FILE", "");

}  // namespace
}  // namespace ismdb
