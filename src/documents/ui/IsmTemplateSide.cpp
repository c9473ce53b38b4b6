// The template side of the documents window: building the tree of the chosen section, the
// selection and its picture, the command states of the template tree.
#include <QComboBox>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeView>

#include "documents/DocumentKeys.h"
#include "documents/TemplateStore.h"
#include "documents/TemplateTree.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"

namespace ism {

void IsmWindow::refresh_ole(const QString& mode) {
  template_model_.clear();
  template_selection_.forget();
  const int section = current_section();
  if (section < 1) {
    mkod_prj_.clear();
    mkod_fix_.clear();
    checkbuttons();
    notify();
    return;
  }
  mkod_prj_ = section_code(section);
  SectionContent content = read_section(env_, section);
  DocumentTree tree = template_tree(std::move(content.records), content.with_template, chrl_,
                                    base_info(mcolor_).colour);
  cnextkey_ = key_after(tree.largest_key());
  report_problems(tree);
  template_model_.set_tree(std::move(tree));
  if (mode.trimmed().toUpper() != QLatin1String("NO_INIT")) {
    const QModelIndex first = template_model_.index_of_node(0);
    if (first.isValid()) {
      oleTree_->setCurrentIndex(first);
      oleTree_->expand(first);  // the section's contents are visible at once
    }
    init_f();
    checkbuttons();
  } else {
    mkod_fix_.clear();
  }
  notify();
}

bool IsmWindow::select_template_key(const QString& key) {
  const QModelIndex index = template_model_.index_of_key(key);
  if (!index.isValid()) return false;
  oleTree_->setCurrentIndex(index);
  if (template_model_.node_of(index) == 0) oleTree_->expand(index);
  oleTree_->scrollTo(index);
  init_f();
  init_pic(QStringLiteral("DETAIL"));  // the pages viewer, when open, shows the element
  return true;
}

void IsmWindow::init_f() {
  const int node = template_model_.node_of(oleTree_->currentIndex());
  if (node >= 0) {
    mkod_fix_ = pad_key(template_model_.tree().node(node).key);
    template_selection_.select(template_model_, node);
  } else {
    mkod_fix_.clear();
    template_selection_.forget();
  }
  // The operative row's "from a template" commands follow the template selection too, not only
  // a click in the operative tree.
  if (operative_side_) operative_side_->checkbutt_user();
  notify();
}

void IsmWindow::checkbuttons() {
  const bool selected = oleTree_->currentIndex().isValid();
  for (const char* name : {"  Edit", "Delete"})
    if (QToolButton* b = ComGrTree_button(QString::fromLatin1(name))) b->setEnabled(selected);
}

void IsmWindow::click_template_node(const QString& key) {
  const QModelIndex index = template_model_.index_of_key(key);
  if (!index.isValid()) return;
  oleTree_->setCurrentIndex(index);
  checkbuttons();
  init_f();
  init_pic(QStringLiteral("DETAIL"));
}

bool IsmWindow::eventFilter(QObject* watched, QEvent* event) {
  // F1 belongs to the tree only while it has the focus: the help of the active window.
  if (watched == oleTree_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    host_.helpcall();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ism
