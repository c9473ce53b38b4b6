// The document and folder commands of the documents window: the two command rows and the menu
// items that act on the operative tree. Each collects what the user chose (a file, the header
// dialog) and hands it to OperativeCommands, then rebuilds the tree selecting the result.
#include <QFile>
#include <QPointer>
#include <QScreen>

#include "documents/DocumentKeys.h"
#include "documents/DocumentMessages.h"
#include "documents/OperativeCommands.h"
#include "documents/TemplateFile.h"
#include "documents/ui/HeaderDialog.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/MoveDialog.h"
#include "documents/ui/TechrepWindow.h"
#include "platform/Prompter.h"

namespace ism {
namespace {

using C = OperativeControl;

}  // namespace

void IsmWindow::run_operative_command(OperativeControl control) {
  switch (control) {
    case C::Row1_ComGenWord:
    case C::Row2_ComGenWord:
      new_from_template();
      break;
    case C::Row1_ComGenBmp:
    case C::Row2_ComGenBmp:
      new_from_file(false);
      break;
    case C::Row2_ComEDIT:
      new_from_file(true);
      break;
    case C::Row2_ComNewFol:
      doc_fold(QStringLiteral("ADD"));
      break;
    case C::Row1_ComDEL:
      delete_document();
      break;
    case C::Row1_ComDelMail:
      del_income();
      break;
    case C::Row1_ComSend:
      // Find in the tree of operative documents (find_det).
      if (host_.window_available(QStringLiteral("find_det")))
        host_.DoSinglForm(QStringLiteral("find_det"), false, QStringLiteral("ISM"));
      break;
    case C::Row1_ComEDIT:
      edit_document();
      break;
    case C::Row1_comRcvd:
      move_doc();
      break;
    case C::Row2_ComOutMail: {
      // The copy to the outgoing folder works on the current calendar year only.
      const QString year = QString::number(host_.clock().now().date().year());
      if (g_.cur_year_fixt.trimmed() != year)
        host_.prompter().message(
            QStringLiteral("Select ") + year + QStringLiteral(" Year, Please..."), Icon::Stop);
      else
        host_.DoSinglForm(QStringLiteral("to_outgo"), false, {});
      break;
    }
    case C::Row2_ComNConf:
      // The nonconformities register follows this window's vessel and year.
      if (host_.window_available(QStringLiteral("non_conf")))
        host_.DoSinglForm(QStringLiteral("non_conf"), false, {});
      break;
    default:
      // The find dialog is the search window's command.
      break;
  }
}

OperativeCommands IsmWindow::operative_commands() {
  return OperativeCommands(env_, g_.cur_year, g_.cur_year_fixt, operative().mves());
}

std::optional<HeaderBuffer> IsmWindow::run_header_dialog(const QString& mode,
                                                         const QString& display_name,
                                                         const QString& group,
                                                         const HeaderBuffer& buffer) {
  // On the heap: the window may be closed while the dialog's loop runs (at shutdown), and takes
  // the dialog with it.
  QPointer<HeaderDialog> dialog = new HeaderDialog(mode, display_name, group, buffer, this);
  // 350 below the window's top edge, never lower than the screen allows, 16 right of its left.
  const QWidget* top = parentWidget() ? parentWidget() : this;
  QPoint at = top->mapToGlobal(QPoint(16, 350));
  if (const QScreen* screen = top->screen()) {
    dialog->adjustSize();
    at.setY(
        std::min(at.y(), screen->availableGeometry().bottom() - dialog->frameGeometry().height()));
  }
  dialog->move(at);
  host_.prev_close(false);
  const bool saved = dialog->exec() == QDialog::Accepted;
  host_.prev_close(true);
  if (!dialog) return std::nullopt;
  std::optional<HeaderBuffer> out;
  if (saved) out = dialog->buffer();
  delete dialog.data();
  return out;
}

QString IsmWindow::header_dialog(const QString& mode, const QString& display_name,
                                 const QString& kod_head, const QString& file, const QString& kind,
                                 int orientation) {
  OperativeCommands commands = operative_commands();
  auto records = commands.records();
  if (!records) return {};
  const QString selected = operative().current_key();
  if (mode == QLatin1String("EDIT")) {
    auto buffer = commands.read(selected);
    if (!buffer) return {};
    HeaderPlace place = commands.place_for(*records, selected);
    const auto edited = run_header_dialog(mode, display_name, place.group, *buffer);
    if (!edited) return {};
    return commands.edit(selected, *edited).key;
  }
  const HeaderPlace place = commands.place_for(*records, selected);
  HeaderBuffer buffer = commands.new_buffer(kod_head, display_name, file, kind, orientation);
  buffer.system = place.system;
  const auto saved = run_header_dialog(mode, display_name, place.group, buffer);
  if (!saved) return {};
  const CommandResult r = commands.add(*saved, place, file);
  return r.done() ? r.key : QString();
}

void IsmWindow::show_new_record(const QString& key) {
  if (key.isEmpty()) return;
  // The new record is dated today: a filter on another month would hide it.
  const int month_entry = operative().month_entry();
  if (month_entry != 1 && month_entry != env_.clock.today().month() + 1)
    operative().set_month_entry(1);
  operative().refresh_oleuser(key);
}

void IsmWindow::new_from_template() {
  if (!template_node_selected() || !operative().has_branch()) return;
  const int section = current_section();
  const QString key = mkod_fix_.trimmed();
  const TemplateElement element = read_template_element(env_, section, key);
  if (element.document.isEmpty()) {
    env_.prompter.message(docmsg::no_template(), Icon::Stop);
    return;
  }
  const QString file = write_template_file(env_, element.document);
  if (file.isEmpty()) return;
  const QString name = chrl_ && !element.name_lat.isEmpty() ? element.name_lat : element.name;
  const QString made =
      header_dialog(QStringLiteral("ADD"), name, full_key(section_code(section), key), file,
                    QStringLiteral("D"), element.vert_hor);
  QFile::remove(file);
  show_new_record(made);
}

void IsmWindow::new_from_file(bool pdf) {
  if (!operative().has_branch()) return;
  const auto file = env_.prompter.choose_file(
      pdf ? QStringLiteral("Add Adobe Document ...") : QStringLiteral("Add Picture ..."), {},
      pdf ? QStringLiteral("Adobe (*.pdf)") : QStringLiteral("Pictures (*.jpg *.jpeg)"), false);
  if (!file || file->isEmpty()) return;
  const QString refusal = chosen_file_refusal(*file, pdf ? ChosenFile::Pdf : ChosenFile::Picture);
  if (!refusal.isEmpty()) {
    env_.prompter.message(refusal, Icon::Stop);
    return;
  }
  show_new_record(header_dialog(QStringLiteral("ADD"), {}, mkod_prj_, *file,
                                pdf ? QStringLiteral("A") : QStringLiteral("I"), 1));
}

void IsmWindow::doc_fold(const QString& mode) {
  if (operative().current() < 0) return;
  if (mode.trimmed().toUpper() == QLatin1String("IMAGE")) {
    const auto file = env_.prompter.choose_file(
        QStringLiteral("Add Picture ..."), {},
        QStringLiteral("Pictures (*.jpg *.bmp *.cur *.ico *.tif *.ani *.gif *.gfa)"), false);
    if (!file || file->isEmpty()) return;
    operative_commands().folder_picture(operative().current_key(), *file);
    return;
  }
  const QString key =
      header_dialog(QStringLiteral("ADD"), {}, mkod_prj_, {}, QStringLiteral("F"), 1);
  if (!key.isEmpty()) operative().refresh_oleuser(key);
}

void IsmWindow::rename_doc() {
  const QString key = operative().current_key();
  if (key.isEmpty() || key == QLatin1String(kRootKey)) return;
  const int node = operative().current();
  const QString text = operative().model().tree().node(node).text;
  const QString edited = header_dialog(QStringLiteral("EDIT"), text, mkod_prj_, {}, {}, 0);
  if (!edited.isEmpty()) operative().refresh_oleuser(edited);
}

void IsmWindow::delete_document() {
  const QString key = operative().current_key();
  if (key.isEmpty()) return;
  const CommandResult r = operative_commands().remove(key);
  if (r.done()) operative().refresh_oleuser(r.key);
}

void IsmWindow::del_income() {
  if (!operative().has_branch()) return;
  const CommandResult r = operative_commands().clear_incoming();
  if (r.done()) operative().refresh_oleuser(operative().current_key());
}

void IsmWindow::edit_document() {
  // The viewer holds the edit session (the record's edit lock while the editor runs); only a
  // document made from a template or a PDF document is edited.
  auto* viewer = qobject_cast<TechrepWindow*>(host_.form(QStringLiteral("techrep")));
  if (!viewer || operative().current() < 0) return;
  const QString kind = viewer->what_show().trimmed();
  if (kind != QLatin1String("D") && kind != QLatin1String("A")) return;
  viewer->open_for_editing();
}

void IsmWindow::move_doc() {
  host_.prev_close(false);
  MoveDialog::open_for(*this);
  host_.prev_close(true);
}

}  // namespace ism
