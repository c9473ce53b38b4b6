// The built-in archiver: writes ZIP archives (deflate) and reads everything libarchive reads,
// with unar as the fallback reader. Reading goes through the sandbox helper when one is found
// (received archives may be broken or hostile), otherwise in this process.
#pragma once

#include "archive/Archiver.h"

namespace ism {

class BuiltinArchiver final : public Archiver {
 public:
  explicit BuiltinArchiver(ArchiverConfig config);

  ArchiverResult add(const AddJob& job, const WaitPlan& wait) override;
  ArchiverResult extract(const ExtractJob& job, const WaitPlan& wait) override;
  std::optional<std::vector<ArchiveMember>> list(const QString& archive, QString* error) override;
  bool built_in() const override { return true; }

  // The helper in use; empty when reading runs in this process.
  const QString& helper() const { return helper_; }

 private:
  ArchiverConfig config_;
  QString helper_;
};

// Where the sandbox helper lies: the configured path, else "ism-unpack" beside the program, in
// the installed tree's libexec/ism, or in the build tree's tools directory; empty when none.
QString find_unpack_helper(const QString& configured);

}  // namespace ism
