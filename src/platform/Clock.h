// The one source of "today" and "now". Logic takes a Clock& so tests can fix the date.
#pragma once

#include <QDate>
#include <QDateTime>

namespace ism {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still at a chosen moment until moved.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
  QDateTime now() const override { return at_; }
  void set(QDateTime at) { at_ = std::move(at); }
  void advance_seconds(qint64 s) { at_ = at_.addSecs(s); }

 private:
  QDateTime at_;
};

}  // namespace ism
