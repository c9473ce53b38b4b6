// Binds the controls of the documents window's operative side to an OperativeSide: the vessel
// lookup field, the year spinner (a typed or spun year takes effect only on Enter or a double
// click; leaving it shows the working year again), the month list, the viewer toggles, the two
// command rows with their picture buttons, the unmark and journal buttons and the operative tree
// ("+" marks documents). The controls hold no rules: each user action becomes one call of the
// side, and the side's states are copied back to the controls.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

#include "documents/OperativeSide.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QTreeView;
class QWidget;

namespace ism {

struct Globals;
class RefCall;

// The controls as the window made them. CommandMain1 and CommandMain2 are empty containers
// that the binding fills with the rows' buttons. Ref_callTYP is the lookup field on the vessels
// reference "V_NSHIP": leaving its box checks the name, its button and Alt+F1 browse.
struct OperativeControls {
  RefCall* Ref_callTYP = nullptr;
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
  // The controls must outlive the binding (the owner destroys the binding, then the side,
  // before its child widgets).
  OperativeBinding(const Globals& g, const OperativeControls& controls, OperativeSide& side,
                   QObject* parent = nullptr);
  ~OperativeBinding() override;

  // The button of a command-row control; nullptr for other controls.
  QToolButton* button(OperativeControl control) const;
  const OperativeControls& controls() const { return c_; }

  // The lookup field's step: "CHECK" the box's text or "CALL" the picker, then the side's
  // vessel handling. Returns whether the value is acceptable.
  bool storclas(const QString& mode);
  // The lookup field's code target: the vessel's name as the field last stored it.
  const QString& mVes() const { return mVes_; }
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
  void vessel_stored(const QString& mode);

  const Globals& g_;
  OperativeControls c_;
  QLineEdit* spin_edit_ = nullptr;  // the spinner's own text box
  // The vessel field writes into mVes_ through its code target; it may outlive the binding (a
  // focused box checks itself when its window destroys it), so the destructor unhooks it.
  QPointer<RefCall> vessel_field_;
  OperativeSide& side_;
  QMap<OperativeControl, QPointer<QToolButton>> buttons_;
  QString mVes_;
  bool syncing_ = false;
};

}  // namespace ism
