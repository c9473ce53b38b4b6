/*
 * Builds the menu tables and evaluates the conditions attached to their bars. main_menu assembles
 * the pads from bar_ism, options and help_about; item turns the condition text of each row into a
 * MenuCondition through parse, and menu_enabled later tests it against a MenuState. Commands stay
 * plain strings here, and nothing is dispatched.
 */
#include "app/Menu.h"

#include <QtGlobal>
#include <charconv>

namespace ism {

// Skips blanks, cuts the token up to the next blank and sets the matching field. "W R>=2 R!=6"
// gives w true, min_rht 2 and not_manager true. Tokens may come in any order; a second R>=
// replaces the number of the first.
MenuCondition MenuCondition::parse(std::string_view text) {
  MenuCondition c;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view tok = text.substr(pos, end - pos);
    pos = end;
    // Trailing blanks leave pos at the end of the text and the token empty. Skipping it keeps it
    // from reaching the assert for unknown tokens.
    if (tok.empty()) continue;
    if (tok == "W") {
      c.w = true;
    } else if (tok == "B") {
      c.b = true;
    } else if (tok == "V") {
      c.v = true;
    } else if (tok == "N") {
      c.n = true;
    } else if (tok == "S") {
      c.s = true;
    } else if (tok == "L") {
      c.l = true;
    } else if (tok == "R!=6") {
      // Compared as a whole: the 6 is not parsed, and menu_enabled holds the same number, so both
      // must change together.
      c.not_manager = true;
    } else if (tok.substr(0, 3) == "R>=") {
      int n = 0;
      const auto digits = tok.substr(3);
      const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // The number must fill the rest of the token: for "R>=2x" r.ptr stops before the x and the
      // assert fires. With QT_NO_DEBUG defined Q_ASSERT checks nothing, and the cast to void then
      // keeps r from being reported as unused.
      Q_ASSERT(r.ec == std::errc() && r.ptr == digits.data() + digits.size());
      (void)r;
      c.min_rht = n;
    } else {
      Q_ASSERT_X(false, "MenuCondition::parse", "unknown condition token");
    }
  }
  return c;
}

// The order is that of the tests below, not of the parsed text: "R!=6 W R>=2" comes back as "W
// R>=2 R!=6". A minimum of 0 restricts nothing and is left out.
QString MenuCondition::text() const {
  QStringList parts;
  if (w) parts << QStringLiteral("W");
  if (b) parts << QStringLiteral("B");
  if (v) parts << QStringLiteral("V");
  if (n) parts << QStringLiteral("N");
  if (s) parts << QStringLiteral("S");
  if (l) parts << QStringLiteral("L");
  if (min_rht > 0) parts << QStringLiteral("R>=%1").arg(min_rht);
  if (not_manager) parts << QStringLiteral("R!=6");
  return parts.join(QLatin1Char(' '));
}

// Each test can only refuse, so a bar is enabled when none of them objects. With the documents
// window open, "W R>=2 R!=6" refuses level 1 by its minimum, admits 2 to 5, refuses 6 by
// not_manager and admits 7.
bool menu_enabled(const MenuCondition& when, const MenuState& st) {
  // B and V include W: a branch that is still marked as chosen counts for nothing while the
  // documents window is closed.
  const bool branch = st.documents_open && st.branch_chosen;
  if (when.w && !st.documents_open) return false;
  if (when.b && !branch) return false;
  if (when.v && !(branch && st.vessel_chosen)) return false;
  if (when.n && st.documents_open) return false;
  if (when.s && !(st.documents_open && st.pages_ready)) return false;
  if (when.l && !st.editlibr) return false;
  if (st.user_rht < when.min_rht) return false;
  if (when.not_manager && st.user_rht == 6) return false;
  return true;
}

namespace {

// The literals hold Cyrillic text, hence fromUtf8. The condition is parsed while the table is
// being built, so with asserts on, a misspelt token shows up as soon as main_menu runs and not
// when the popup opens.
MenuBar item(int bar, const char* prompt, const char* picture, const char* when,
             const char* command, QStringList args = {}, const char* key = "") {
  MenuBar b;
  b.bar = bar;
  b.prompt = QString::fromUtf8(prompt);
  b.picture = QString::fromUtf8(picture);
  b.key = QString::fromUtf8(key);
  b.when = MenuCondition::parse(when);
  b.action = {QString::fromUtf8(command), std::move(args)};
  return b;
}

// The empty prompt is what is_separator tests. The number still matters, because find_bar returns
// separators like other bars.
MenuBar separator(int bar) {
  MenuBar b;
  b.bar = bar;
  return b;
}

// Empty strings are kept as arguments, so a command that reads its arguments by position, such as
// view_kls, still gets its last two places.
QStringList args(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* a : list) out << QString::fromUtf8(a);
  return out;
}

// Bar numbers are identifiers for find_bar, not positions: 12 and 13 are unused here. Keep them
// unique within a popup, since find_bar stops at the first match.
QList<MenuBar> bar_ism(bool is_ship) {
  QList<MenuBar> bars{
      item(1, "Список документов", "init_16.bmp", "R>=1", "DoSinglForm", args({"ism"})),
      item(2, "Добавить Элемент в Текущую Папку", "add1_16.bmp", "W R>=2 R!=6",
           "oFormIsm.comGrTree.ComNew"),
      item(3, "Добавить Элемент в ГЛАВНУЮ Папку", "addm_16.bmp", "W R>=2 R!=6",
           "oFormIsm.comGrTree.ComNewFold"),
      item(4, "Редактировать Элемент Дерева", "edit.bmp", "W R>=3 R!=6",
           "oFormIsm.comGrTree.ComEdit"),
      item(5, "Удалить Элемент Дерева", "del_16.bmp", "W R>=4 R!=6", "oFormIsm.comGrTree.ComDel"),
      separator(6),
      item(7, "Заменить Изображение Документа", "uimage16.bmp", "W R>=3 R!=6",
           "oFormIsm.rep_template", args({"GEN"})),
      item(8, "Заменить Шаблон Документа", "udocum16.bmp", "W R>=5 R!=6", "oFormIsm.rep_template",
           args({"MEMO"})),
      item(9, "Версия", "reviz16.bmp", "W R>=7", "ed_head"),
      item(10, "Печать Всего Документа", "full16.bmp", "S R>=1", "oFormPages.print_com2.do_rep",
           args({"VIEW", "true"})),
      item(11, "Печать Списка Шаблонов", "print_16.bmp", "W", "oFormIsm.print_tree"),
      separator(14),
      item(15, "Создать Папку Для Документов", "new_16.bmp", "W", "oFormIsm.doc_fold",
           args({"ADD"})),
      item(16, "Изображение Для Папки Документов", "newim_16.bmp", "W", "oFormIsm.doc_fold",
           args({"IMAGE"})),
      item(17, "Создать Документ", "add2_16.bmp", "W", "oFormIsm.commandMain1.ComGenWord"),
      item(18, "Создать Графичекий Объект", "image_16.bmp", "W", "oFormIsm.commandMain1.ComGenBmp"),
      item(19, "Редактировать Документ", "edit_16.bmp", "W", "oFormIsm.commandMain1.ComEdit"),
      item(20, "Найти Документ(Папку)", "find_16.bmp", "W", "oFormIsm.commandMain1.ComSend"),
      item(21, "Переименовать Документ(Папку)", "ren16.bmp", "W", "oFormIsm.rename_doc"),
      item(22, "Переместить Документ", "move16.bmp", "W", "move_doc"),
      item(23, "Удалить Документ(Папку)", "delete16.bmp", "W", "oFormIsm.commandMain1.ComDel"),
      item(24, "Очистить Папку <Входящая Почта>", "del_m16.bmp", "B", "oFormIsm.del_income"),
      separator(25),
  };
  // Bar 26 exists only on a ship and bar 27 only in an office, so looking up the other one gives
  // nullptr. Bar 28 exists in both with the same command and differs in its prompt.
  if (is_ship) {
    bars << item(26, "Импорт Руководств", "imp_16.bmp", "W", "exp_docs", args({"IMPORT"}));
    bars << item(28, "Экспорт Оперативных Документов Судна ", "exp_16.bmp", "B", "exp_ship");
  } else {
    bars << item(27, "Экспорт Руководств ", "exp_16.bmp", "W R>=7", "exp_docs", args({"EXPORT"}));
    bars << item(28, "Экспорт Оперативных Документов Офиса ", "exp_16.bmp", "B", "exp_ship");
  }
  // The exit bar has an empty condition, so no window state disables it.
  bars << separator(29)
       << item(30, "Чек-Листы, требующие оперативного заполнения", "time_116.bmp", "B",
               "CALL_POSITION")
       << separator(31) << item(32, "Выход", "exit_s16.bmp", "", "KORV_EXIT", {}, "Ctrl+Q");
  return bars;
}

// Bars 10, 12 and 13 carry N, the opposite of W: they are offered only while the documents window
// is closed. Bar 15 needs V, which already implies an open window and a chosen branch.
QList<MenuBar> options() {
  // view_kls arguments: reference code, top, left, start name, selection.
  return {
      item(1, "Настройка Системы", "option16.bmp", "", "DoSinglForm", args({"admin"})),
      item(2, "Список Пользователей", "users16.bmp", "", "view_kls",
           args({"V_NJUR<SHOW>", "50", "150", "", ""})),
      item(4, "Список Подразделений", "ves_l16.bmp", "", "view_kls",
           args({"V_NSHIP_ADM<SHOW>", "50", "150", "", ""})),
      item(5, "Список Ключевых Слов Поиска", "lupa_16.bmp", "R>=6", "DoSinglForm",
           args({"findList", "ADM"})),
      item(6, "Факторы Ключевых Областей", "print_16.bmp", "", "PRINT_ISMREM"),
      item(7, "Библиотека PDF", "doc_l16.bmp", "L", "DoSinglForm", args({"PdfList", "ADM"})),
      separator(8),
      item(9, "Переиндексация Баз Данных & Ремонт ", "reind_16.bmp", "", "DoSinglForm",
           args({"b_r"})),
      item(10, "Ремонт Структуры Дерева Документов", "rep_16.bmp", "N", "tr_repair"),
      separator(11),
      item(12, "Архивация / Извлечение из Архива ", "ism_rar.bmp", "N", "to_arch", args({"ARCH"})),
      item(13, "Копирование / Восстановление ", "backup16.bmp", "N", "to_arch", args({"BACKUP"})),
      separator(14),
      item(15, "Создать INIT файл СУДНА", "exp_16.bmp", "V R>=7", "exp_imp", args({"EXPORT"})),
  };
}

QList<MenuBar> help_about() {
  return {
      item(1, "Содержание", "help.bmp", "", "helpcall"),
      item(2, "О Программе", "option16.bmp", "", "About"),
  };
}

}  // namespace

// The second value of each pad is the popup name that find_bar compares, so renaming it breaks
// lookups by the old name. Only the first pad depends on is_ship.
QList<MenuPad> main_menu(bool is_ship) {
  return {
      {QStringLiteral("Оперативная информация"), QStringLiteral("bar_ism"), bar_ism(is_ship)},
      {QStringLiteral("Администратор"), QStringLiteral("options"), options()},
      {QStringLiteral("Помощь"), QStringLiteral("help_about"), help_about()},
  };
}

// The pointer leads into pads, so the list must outlive it and stay unchanged; calling this on a
// temporary main_menu(true) would leave it dangling.
const MenuBar* find_bar(const QList<MenuPad>& pads, const QString& popup, int bar) {
  for (const MenuPad& pad : pads) {
    if (pad.popup != popup) continue;
    for (const MenuBar& b : pad.bars)
      if (b.bar == bar) return &b;
  }
  return nullptr;
}

// The row of empty values is the separator. In the source "\\<" is the two-character marker "\<",
// which access_key_prompt converts.
QList<ShortcutItem> edtshort_menu() {
  return {
      {QStringLiteral("\\<Font..."), {}, {}, QStringLiteral("font")},
      {{}, {}, {}, {}},
      {QStringLiteral("Cu\\<t"),
       QStringLiteral("Removes the selection and places it onto the Clipboard"),
       QStringLiteral("Ctrl+X"), QStringLiteral("cut")},
      {QStringLiteral("\\<Copy"), QStringLiteral("Copies the selection onto the Clipboard"),
       QStringLiteral("Ctrl+C"), QStringLiteral("copy")},
      {QStringLiteral("\\<Paste"), QStringLiteral("Pastes the contents of the Clipboard"),
       QStringLiteral("Ctrl+V"), QStringLiteral("paste")},
      {QStringLiteral("Cle\\<ar"),
       QStringLiteral("Removes the selection and does not place it onto the Clipboard"),
       {},
       QStringLiteral("clear")},
  };
}

// The order matters. Qt shows "&&" as a plain ampersand, so existing ones are doubled first; done
// last, this would also double the mark made from "\<" and turn "\<Font..." into "&&Font...".
QString access_key_prompt(const QString& prompt) {
  QString out = prompt;
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  out.replace(QStringLiteral("\\<"), QStringLiteral("&"));
  return out;
}

}  // namespace ism
