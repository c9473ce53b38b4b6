// Binds the controls of the documents window's operative side to an OperativeSide: the vessel
// lookup field, the year spinner (a typed or spun year takes effect only on Enter or a double
// click; leaving it shows the working year again), the month list, the viewer toggles, the two
// command rows with their picture buttons, the unmark and journal buttons and the operative tree
// ("+" marks documents). The controls hold no rules: each user action becomes one call of the
// side, and the side's states are copied back to the controls.
#pragma once

#include "documents/OperativeSide.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QTreeView;
class QWidget;

namespace ism {

struct Globals;

// The controls as the window made them. CommandMain1 and CommandMain2 are empty containers
// that the binding fills with the rows' buttons; ref_comm may be null (Alt+F1 in the name box
// still browses).
struct OperativeControls {
  QLineEdit* Ref_callTYP = nullptr;
  QToolButton* ref_comm = nullptr;
  QSpinBox* Spinner1 = nullptr;
  QComboBox* Combo1 = nullptr;
  QToolButton* Check5 = nullptr;
  QToolButton* Check2 = nullptr;
  QWidget* CommandMain1 = nullptr;
  QWidget* CommandMain2 = nullptr;
  QToolButton* ComClearRed = nullptr;
  QToolButton* ComPrintMsg = nullptr;
  QTreeView* OleTreeUser = nullptr;
};

class OperativeBinding final : public QObject {
  Q_OBJECT
 public:
  // The vessel lookup: the accepted name of a typed text (empty when the vessels reference has
  // none), and the picker (the chosen name, nullopt when cancelled).
  using CheckVessel = std::function<QString(const QString& typed)>;
  using BrowseVessel = std::function<std::optional<QString>(const QString& start)>;

  // The controls must outlive the binding (the owner destroys the binding, then the side,
  // before its child widgets).
  OperativeBinding(const Globals& g, const OperativeControls& controls, OperativeSide& side,
                   QObject* parent = nullptr);
  ~OperativeBinding() override;

  void set_vessel_lookup(CheckVessel check, BrowseVessel browse);

  // The button of a command-row control; nullptr for other controls.
  QToolButton* button(OperativeControl control) const;
  const OperativeControls& controls() const { return c_; }

  // The lookup field's step: "CHECK" the box's text or "CALL" the picker, then the side's
  // vessel handling. Returns whether the value is acceptable.
  bool storclas(const QString& mode);
  // A year typed into the spinner and confirmed with Enter.
  void set_year(int year);

 signals:
  // A command-row, unmark or journal button was pressed (the commands act on the side).
  void command(ism::OperativeControl control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_rows();
  void apply_states();
  void tree_rebuilt();
  void show_current(int node);
  void confirm_year();

  const Globals& g_;
  OperativeControls c_;
  QLineEdit* spin_edit_ = nullptr;  // the spinner's own text box
  OperativeSide& side_;
  QMap<OperativeControl, QPointer<QToolButton>> buttons_;
  CheckVessel check_;
  BrowseVessel browse_;
  bool syncing_ = false;
};

}  // namespace ism
