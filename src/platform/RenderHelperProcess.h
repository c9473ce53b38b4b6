// The parent side of the renderer helper ism-render: starts it on the first conversion, sends
// it one conversion at a time and watches it. Protocol, one JSON object per line:
//
//   helper -> us, once at start:  {"ready":true,"engine":"kit"|"soffice"}
//                                 {"ready":false,"message":"..."} when it cannot work at all
//   us -> helper:                 {"id":N,"input":PATH,"output":PATH}
//   helper -> us:                 {"id":N,"ok":true} | {"id":N,"ok":false,"message":"..."}
//
// Helper command line: ism-render --profile DIR --program-dir DIR --soffice PATH
//   [--no-kit] [--memory-mb N]
//
// A conversion that overruns its time limit gets the helper killed; a helper that ends during
// a conversion fails that conversion. Either way the next conversion starts a new helper.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

#include "platform/DocumentRenderer.h"

class QProcess;
class QTimer;

namespace ism {

class RenderHelperProcess : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(bool ok, const QString& error)>;

  explicit RenderHelperProcess(const RendererOptions& options, QObject* parent = nullptr);
  ~RenderHelperProcess() override;

  // Queues a conversion of input into output (a PDF); done is called from the event loop.
  void convert(const QString& input, const QString& output, int time_limit_ms, Done done);

  bool running() const;
  QString engine() const { return engine_; }
  int starts() const { return starts_; }
  void stop();

 private:
  struct Job {
    int id;
    QString input, output;
    int time_limit_ms;
    Done done;
  };
  void pump();
  bool ensure_started();
  void on_output();
  void on_ended();
  void fail_current(const QString& why);
  void send(const Job& job);

  RendererOptions options_;
  QProcess* process_ = nullptr;
  QTimer* timer_ = nullptr;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool ready_ = false;
  QByteArray buffer_;
  QString engine_;
  int next_id_ = 1;
  int starts_ = 0;
};

}  // namespace ism
