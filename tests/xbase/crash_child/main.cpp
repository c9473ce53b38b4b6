// A writer for the crash tests, run as a separate process so that it can be killed:
//   xbase_crash_child append-shared TABLE N PREFIX   N appends in a shared open, KOD = PREFIX + i
//   xbase_crash_child replace TABLE                  every record's KOD turned around (exclusive)
//   xbase_crash_child reindex TABLE MEMORY           a rebuild whose keys may take MEMORY bytes
//                                                    (more go to runs on disk; exclusive)
// The table's structural index is kept current. Exit status 0 when everything was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xbase/CdxIndex.h"
#include "xbase/KeySort.h"
#include "xbase/Table.h"

namespace {

int fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: xbase_crash_child OPERATION TABLE ...");
  const std::string op = argv[1];
  const bool shared = op == "append-shared";
  xbase::OpenOptions o;
  o.mode = shared ? xbase::OpenMode::Shared : xbase::OpenMode::Exclusive;
  o.wait_seconds = 30;
  auto table = xbase::Table::open(argv[2], o);
  if (!table) return fail(table.error().message);
  xbase::Table& t = **table;
  auto index = xbase::CdxIndex::open(t);
  if (!index) return fail(index.error().message);
  if (shared) {
    if (argc < 5) return fail("append-shared needs N and PREFIX");
    const int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i) {
      xbase::Status st = t.append_blank(30);
      if (st.ok()) st = t.replace(0, std::string(argv[4]) + std::to_string(i));
      if (st.ok()) st = t.replace(1, static_cast<double>(i));
      if (st.ok()) st = t.flush();
      if (!st.ok()) return fail(st.error().message);
    }
  } else if (op == "replace") {
    for (xbase::Status st = t.top(); !t.eof(); st = t.skip()) {
      if (!st.ok()) return fail(st.error().message);
      auto kod = t.get_string(0);
      if (!kod) return fail(kod.error().message);
      std::string turned(kod->rbegin(), kod->rend());
      if (xbase::Status r = t.replace(0, turned); !r.ok()) return fail(r.error().message);
    }
  } else if (op == "reindex") {
    if (argc < 4) return fail("reindex needs MEMORY");
    xbase::set_index_build_memory(std::strtoull(argv[3], nullptr, 10));
    if (xbase::Status st = (*index)->reindex(); !st.ok()) return fail(st.error().message);
  } else {
    return fail("unknown operation " + op);
  }
  index->reset();
  if (xbase::Status st = t.close(); !st.ok()) return fail(st.error().message);
  return 0;
}
