/*
 * Serves a table widget from the view, holding only a snapshot of record numbers and asking the
 * view for each cell's text when it is wanted. The columns are fixed in the constructor from the
 * view's configuration, so the view has to be opened before the model is built. reload() takes a
 * new snapshot, after which row numbers handed out earlier no longer hold.
 */
#include "references/RefGridModel.h"

#include <QColor>
#include <QFont>

#include "references/ReferenceView.h"

namespace ism {

RefGridModel::RefGridModel(ReferenceView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {
  const ReferenceConfig& c = view_.config();
  // Codes without configured columns fall back to one column on the name field. Otherwise zag,
  // when set, replaces the first caption, which is how the factors' empty first header becomes
  // "Type".
  if (c.typ_grid == QLatin1String("grid_kls_ini")) columns_ = grid_columns(c.nkl);
  if (columns_.isEmpty())
    columns_ = {{c.fld_name, c.zag, 0, false, false}};
  else
    columns_[0].header = c.zag.isEmpty() ? columns_[0].header : c.zag;
  reload();
}

void RefGridModel::reload() {
  beginResetModel();
  rows_ = view_.rows();
  endResetModel();
}

// Record numbers start at 1, so 0 can stand for "no such row"; ReferenceView::go() refuses it.
uint32_t RefGridModel::recno_at(int row) const {
  return row >= 0 && row < rows_.size() ? rows_.at(row) : 0;
}

int RefGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RefGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RefGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
    return {};
  const GridColumn& col = columns_.at(index.column());
  const uint32_t recno = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return view_.cell_text(recno, col.field, col.chars, col.memo_line).trimmed();
    case Qt::ForegroundRole:
      if (index.column() == 0 && view_.config().grey_hidden)
        return QColor(view_.row_hidden(recno) ? Qt::gray : Qt::black);
      return {};
    case Qt::FontRole:
      if (col.small_italic) {
        QFont f;
        f.setItalic(true);
        f.setPointSizeF(f.pointSizeF() * 0.85);
        return f;
      }
      return {};
    default:
      return {};
  }
}

QVariant RefGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  if (role == Qt::DisplayRole) return columns_.at(section).header;
  if (role == Qt::TextAlignmentRole && section >= 2) return int(Qt::AlignCenter);
  return {};
}

}  // namespace ism
