// Child process of the lock tests. Usage:
//   xbase_lock_child PATH shared|exclusive
//                    [record N | table | append K | replace N TEXT | indexed-append K [FIRST]]
// Opens the table, does the action, prints "OK" or "INUSE <message>" / "ERROR <message>",
// then holds everything until standard input reaches end of file. indexed-append opens the
// structural index, prints "STARTED" and then appends K records with scattered keys in
// field 1 (the i-th is "k" and the hex digits of (FIRST + i) * 2654435761, FIRST 1 unless
// given), keeping the index current, so that the other process can work while it appends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  xbase::OpenOptions options;
  options.mode =
      std::string(argv[2]) == "exclusive" ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared;
  auto report = [](const xbase::Status& st) {
    if (st.ok())
      std::printf("OK\n");
    else
      std::printf("%s %s\n", st.error().kind == xbase::ErrorKind::InUse ? "INUSE" : "ERROR",
                  st.error().message.c_str());
    std::fflush(stdout);
  };
  auto table = xbase::Table::open(argv[1], options);
  if (!table) {
    report(table.error());
    return 0;
  }
  xbase::Status st;
  const std::string action = argc > 3 ? argv[3] : "";
  if (action == "record") {
    st = (*table)->lock_record(static_cast<uint32_t>(std::atoi(argv[4])));
  } else if (action == "table") {
    st = (*table)->lock_table();
  } else if (action == "append") {
    for (int i = 0, n = std::atoi(argv[4]); i < n && st.ok(); ++i) {
      st = (*table)->append_blank(30);
      if (st.ok()) st = (*table)->replace(0, std::string("child ") + std::to_string(i));
      if (st.ok()) st = (*table)->unlock_record();
    }
  } else if (action == "indexed-append") {
    auto index = xbase::CdxIndex::open(**table);
    if (!index) {
      report(index.error());
      return 0;
    }
    std::printf("STARTED\n");
    std::fflush(stdout);
    const uint32_t first = argc > 5 ? static_cast<uint32_t>(std::atoi(argv[5])) : 1;
    for (uint32_t i = 0, n = static_cast<uint32_t>(std::atoi(argv[4])); i < n && st.ok(); ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "k%08x", (first + i) * 2654435761u);
      st = (*table)->append_blank(30);
      if (st.ok()) st = (*table)->replace(0, std::string(key));
      if (st.ok()) st = (*table)->unlock_record();
    }
    report(st);
    int c;
    while ((c = std::getchar()) != EOF) {
    }
    return 0;
  } else if (action == "replace") {
    st = (*table)->go(static_cast<uint32_t>(std::atoi(argv[4])));
    if (st.ok()) st = (*table)->lock_record(0, 10);
    if (st.ok()) st = (*table)->replace(0, std::string(argv[5]));
    if (st.ok()) st = (*table)->unlock_record();
  }
  report(st);
  int c;
  while ((c = std::getchar()) != EOF) {
  }
  return 0;
}
