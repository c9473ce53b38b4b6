// The full-text search box of the keyword and library windows: the words typed ("Поиск по
// тексту"), the hits with their place and a snippet, and going to a hit with a double click.
// Every search brings the index up to date in the background through the helper command
// `ism-admin search-index` (the first one builds it whole), with its progress shown under the
// box; searches meanwhile use the index as last committed.
#pragma once

#include <QWidget>
#include <vector>

#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"
#include "search/FullTextIndex.h"

class QLabel;
class QLineEdit;
class QProcess;
class QTreeWidget;

namespace ism {

class AppHost;

class FullTextPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit FullTextPanel(AppHost& app, QWidget* parent = nullptr);
  ~FullTextPanel() override;

  // Searches for the words in the box and lists the hits; the index is then updated in the
  // background and the hits listed again.
  void search();
  // Lists the hits of the index as it is; false when there is none yet.
  bool list_hits();
  bool open_hit(int row);
  // Starts the background update unless one is running; false when the helper is missing.
  bool start_update();

  const std::vector<FullTextHit>& hits() const { return hits_; }
  QLineEdit* box() const { return box_; }
  QTreeWidget* list() const { return list_; }
  QLabel* state() const { return state_; }
  bool updating() const;

 private:
  AppHost& app_;
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  std::vector<FullTextHit> hits_;
  QLineEdit* box_;
  QTreeWidget* list_;
  QLabel* state_;
  QProcess* update_ = nullptr;
};

// Where a hit lies, as the list shows it ("COMPANY / 1 / стр. 2", "КАПИТАН ВОРОНИН / 2026",
// the library folder).
QString hit_place_text(const FullTextPlace& place);

}  // namespace ism
