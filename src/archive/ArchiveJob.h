// What to pack or unpack, described once for every archiver backend. The fields mirror the
// switches of the RAR command line, which the external backend passes on unchanged and the
// built-in backend interprets itself:
//
//   AddJob::recurse       -r     take files of subdirectories too
//   StoredPaths::Relative -ep1   names relative to the directory of each source
//   StoredPaths::NameOnly -ep    names without any directory
//   AddJob::archive_path  -ap    directory inside the archive that every name goes under
//   AddJob::excludes      -x     masks of files to leave out
//   "@" + file in sources @      the names to add are read from that file, one a line
//   ExtractJob::overwrite -o+    overwrite existing files without asking
//   ExtractJob::masks            extract only the members matching these masks
//
// Masks follow the Windows archivers: case-insensitive, "*" and "?", "*.*" matches every name.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ism {

enum class StoredPaths { Full, Relative, NameOnly };

struct AddJob {
  QString archive;
  QStringList sources;  // files, directories, masks in their last part, or "@" + list file
  bool recurse = false;
  StoredPaths paths = StoredPaths::Full;
  QString archive_path;
  QStringList excludes;

  // "A" and the switches in the order the RAR command line takes them, then the archive and
  // the sources, each one argument.
  QStringList rar_arguments() const;
};

struct ExtractJob {
  QString archive;  // the archive, or the first volume of a set
  QString target;   // directory the members go into (created when missing)
  QStringList masks;
  bool overwrite = true;
  // Called now and then while a received archive is being read, with the share of its bytes
  // unpacked so far (0..1), so that a window can show it and stay responsive.
  std::function<void(double)> progress = nullptr;

  QStringList rar_arguments() const;
};

// How long a caller waits for the archiver, from the table of waits: at most `polls` polls
// `interval_ms` apart. The built-in backend works synchronously and ignores it.
struct WaitPlan {
  int interval_ms = 5000;
  int polls = 100;
  // Start the archiver and return at once (the caller does not wait for it).
  bool detach = false;

  qint64 limit_ms() const { return qint64(interval_ms) * polls; }
  static WaitPlan polling(int interval_ms, int polls) { return {interval_ms, polls, false}; }
  static WaitPlan no_wait() { return {0, 0, true}; }
};

struct ArchiverResult {
  enum class State { Done, Started, Failed, TimedOut };
  State state = State::Done;
  QString message;  // for Failed and TimedOut: what went wrong, in words for the user

  bool ok() const { return state == State::Done || state == State::Started; }
  static ArchiverResult done() { return {}; }
  static ArchiverResult failed(QString text) { return {State::Failed, std::move(text)}; }
  static ArchiverResult timed_out(QString text) { return {State::TimedOut, std::move(text)}; }
};

// Matches a name against a Windows archiver mask (see above).
bool mask_matches(const QString& mask, const QString& name);

}  // namespace ism
