// The operative side as one widget: vessel lookup field with its "R" button, year spinner, month
// list, viewer toggles, the two command rows, the unmark and journal buttons and the operative
// tree, laid out as in the documents window's lower half. It owns its OperativeSide and binds
// the controls to it (OperativeBinding). The documents window may place it whole, or bind its
// own controls with OperativeBinding.
#pragma once

#include <QWidget>
#include <memory>

#include "documents/OperativeSide.h"
#include "documents/ui/OperativeBinding.h"

namespace ism {

class OperativePanel final : public QWidget {
  Q_OBJECT
 public:
  // env must outlive the panel.
  explicit OperativePanel(DataEnv& env, OperativeHooks hooks = {}, QWidget* parent = nullptr);
  ~OperativePanel() override;

  OperativeSide& side() { return *side_; }
  OperativeBinding& binding() { return *binding_; }
  const OperativeControls& controls() const { return binding_->controls(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layout_controls();

  // Destroyed in reverse order, both before the child widgets.
  std::unique_ptr<OperativeSide> side_;
  std::unique_ptr<OperativeBinding> binding_;
};

}  // namespace ism
