// The rows of a reference window's grid as an item model: the visible rows of the table in
// the list's order, one column bound to the name field (grid_kls) or the columns configured
// per code (grid_kls_ini); hidden departments in grey in the administrator's list.
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "references/ReferenceConfig.h"

namespace ism {

class ReferenceView;

class RefGridModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  RefGridModel(ReferenceView& view, QObject* parent = nullptr);

  // Reads the rows again (after a save or a delete).
  void reload();
  // The row of a record number, -1 when it is not listed.
  int row_of(uint32_t recno) const { return static_cast<int>(rows_.indexOf(recno)); }
  uint32_t recno_at(int row) const;
  const QList<GridColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  ReferenceView& view_;
  QList<GridColumn> columns_;
  QList<uint32_t> rows_;
};

}  // namespace ism
