#include "documents/OperativeStore.h"

#include "data/Opener.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "documents/TemplateStore.h"

namespace ism {

QString operative_year_path(const Globals& g) {
  return g.cur_year.trimmed() + u'\\' + g.cur_year_fixt.trimmed();
}

QString newkey_user(DataEnv& env) {
  const QString alias = QStringLiteral("USERDOCS");
  TableState state(env, alias);
  if (!state.was_open()) {
    if (env.g.cur_year.trimmed().isEmpty()) return {};
    OpenArgs args;
    args.year_path = operative_year_path(env.g);
    if (opn_basa(env, alias, args).isEmpty()) return {};
  }
  OpenTable* t = env.ws.find(alias);
  if (!t) return {};
  (void)t->set_order({});
  return key_after(largest_key(t->table(), "doc_key"));
}

}  // namespace ism

#include "data/ErrLock.h"
#include "data/KeyAllocator.h"
#include "data/Records.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kUserdocs = QStringLiteral("USERDOCS");

QString field_text(xbase::Table& t, const char* name) {
  const int i = t.field_index(name);
  if (i < 0) return {};
  auto v = t.get_string(i);
  return v ? QString::fromStdString(*v) : QString();
}

struct Folder {
  QString key, parent, note, syst;
};

std::vector<Folder> folders_of(xbase::Table& t) {
  std::vector<Folder> out;
  for (auto st = t.top(); st.ok() && !t.eof(); st = t.skip(1))
    if (field_text(t, "typ_doc").trimmed() == QLatin1String("F"))
      out.push_back({field_text(t, "doc_key").trimmed(), field_text(t, "doc_parent").trimmed(),
                     field_text(t, "doc_note"), field_text(t, "doc_syst")});
  return out;
}

// Appends a folder with the next free key (computed and appended as one step).
std::optional<QString> append_folder(DataEnv& env, const QString& parent, const QString& caption,
                                     bool system, const QString& key = {}) {
  OpenTable* t = env.ws.find(kUserdocs);
  if (!t) return std::nullopt;
  auto k = append_with_key(env, kUserdocs, QStringLiteral("doc_key"), [&](OpenTable& open) {
    if (!key.isEmpty()) return key;
    (void)open.set_order({});
    return key_after(largest_key(open.table(), "doc_key"));
  });
  if (!k || !rec_lock(env, 0, kUserdocs)) return std::nullopt;
  xbase::Table& table = t->table();
  bool ok = true;
  auto put = [&](const char* f, const QString& v) {
    const int i = table.field_index(f);
    if (i >= 0) ok = ok && table.replace(i, xbase::Value(v.toStdString())).ok();
  };
  put("doc_parent", parent);
  put("doc_note", caption);
  put("typ_doc", QStringLiteral("F"));
  put("doc_syst", system ? QStringLiteral("S") : QString());
  ok = ok && table.flush().ok();
  unlock(env, kUserdocs);
  if (!ok) return std::nullopt;
  return k;
}

}  // namespace

bool upgrade_userdocs(DataEnv& env, const QString& path) {
  env.ws.close(kUserdocs);
  struct Step {
    const char* field;
    xbase::FieldSpec spec;
    bool wait_text;
  };
  const Step steps[] = {
      {"doc_syst", {"doc_syst", xbase::FieldType::Character, 1, 0}, false},
      {"condition", {"condition", xbase::FieldType::Character, 1, 0}, true},
      {"doc_numb", {"doc_numb", xbase::FieldType::Character, 15, 0}, true},
      {"num_dp", {"num_dp", xbase::FieldType::Numeric, 2, 0}, true},
  };
  for (const Step& s : steps) {
    {
      auto t = xbase::Table::open(path.toStdString(), {});
      if (!t) return false;
      if ((*t)->field_index(s.field) >= 0) continue;
    }
    if (s.wait_text) env.prompter.status(QString::fromLatin1(kUpgradeUserdocsText));
    ErrLock handler(env, 5, LockTarget::File, path);
    bool done = handler.run([&] { return xbase::add_fields(path.toStdString(), {s.spec}); }).ok();
    if (done && QLatin1String(s.field) == QLatin1String("num_dp")) {
      // Documents of the older version are evaluated as 5, the default of new ones.
      xbase::OpenOptions o;
      o.mode = xbase::OpenMode::Exclusive;
      auto t = xbase::Table::open(path.toStdString(), o);
      done = t.ok();
      if (t) {
        xbase::Table& table = **t;
        const int f = table.field_index("num_dp");
        for (auto st = table.top(); done && st.ok() && !table.eof(); st = table.skip(1))
          done = table.replace(f, xbase::Value(5.0)).ok();
        done = done && table.close().ok();
      }
    }
    if (s.wait_text) env.prompter.status({});
    if (!done) return false;
  }
  return true;
}

bool seed_year(DataEnv& env, const QString& branch, int year, const QString& vessel) {
  OpenTable* t = env.ws.find(kUserdocs);
  if (!t) return false;
  (void)t->set_order({});
  {
    auto st = t->table().top();
    if (!st.ok()) return false;
    if (!t->table().eof()) return true;  // not a first use
  }
  for (int neighbour : {year - 1, year + 1}) {
    const QString file = resolve_path(join_path(
        join_path(join_path(env.g.SPR_user.trimmed(), branch.trimmed()), QString::number(neighbour)),
        QStringLiteral("userdocs.dbf")));
    if (!file_exists(file)) continue;
    xbase::OpenOptions o;
    o.read_only = true;
    auto from = xbase::Table::open(file.toStdString(), o);
    if (!from) continue;
    const std::vector<Folder> folders = folders_of(**from);
    (void)(*from)->close();
    for (const Folder& f : folders)
      if (!append_folder(env, f.parent, f.note.trimmed(), f.syst.trimmed() == QLatin1String("S"),
                         f.key))
        return false;
    if (!folders.empty()) return true;
  }
  return append_folder(env, QString::fromLatin1(kTopParent), vessel.trimmed(), false,
                       QString::fromLatin1(kRootKey))
      .has_value();
}

bool ensure_special_folders(DataEnv& env, bool on_board) {
  OpenTable* t = env.ws.find(kUserdocs);
  if (!t) return false;
  (void)t->set_order({});
  std::vector<Folder> folders = folders_of(t->table());
  auto find = [&](const QString& caption, bool system, bool ignore_case = false) -> int {
    for (size_t i = 0; i < folders.size(); ++i) {
      const Folder& f = folders[i];
      if (system && f.syst.trimmed() != QLatin1String("S")) continue;
      if (f.note.startsWith(caption.trimmed(), ignore_case ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return static_cast<int>(i);
    }
    return -1;
  };
  const QString top = QString::fromLatin1(kTopParent);
  for (const QString* caption : {&env.g.name_incoming, &env.g.name_outgoing, &env.g.name_ControlDocs}) {
    if (find(*caption, false) >= 0) continue;
    const auto key = append_folder(env, top, caption->trimmed(), true);
    if (!key) return false;
    folders.push_back({*key, top, caption->trimmed(), QStringLiteral("S")});
  }
  if (!on_board) return true;
  int office = find(env.g.name_Office, true);
  QString office_key;
  if (office < 0) {
    const auto key = append_folder(env, top, env.g.name_Office.trimmed(), true);
    if (!key) return false;
    office_key = *key;
    for (const char* sub : {"Приказы", "Распоряжения", "Другие"}) {
      const QString caption = QString::fromUtf8(sub);
      const auto k = append_folder(env, office_key, caption, true);
      if (!k) return false;
      folders.push_back({*k, office_key, caption, QStringLiteral("S")});
    }
  } else {
    office_key = folders[static_cast<size_t>(office)].key;
  }
  const QString letters = QStringLiteral("Инструктивные Письма");
  if (find(letters, true) < 0) {
    const int others = find(QStringLiteral("Другие"), true, true);
    if (others >= 0) {
      // The older set had "Другие" where the instruction letters now are: it is renamed.
      xbase::Table& table = t->table();
      const QString key = folders[static_cast<size_t>(others)].key;
      for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
        if (field_text(table, "doc_key").trimmed() != key) continue;
        if (!rec_lock(env, 0, kUserdocs)) return false;
        const bool ok = table.replace(table.field_index("doc_note"),
                                      xbase::Value(letters.toStdString())).ok() &&
                        table.flush().ok();
        unlock(env, kUserdocs);
        if (!ok) return false;
        break;
      }
    } else if (!append_folder(env, office_key, letters, true)) {
      return false;
    }
    for (const char* sub : {"Корректирующие Действия", "Другие"})
      if (!append_folder(env, office_key, QString::fromUtf8(sub), true)) return false;
  }
  return true;
}

}  // namespace ism
