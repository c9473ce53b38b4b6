// An external archiver with the RAR command line (the program named by SPR_rar). Each job
// becomes its argument vector (ArchiveJob.h), started without a shell. The wait ends when the
// program exits, at the latest after the WaitPlan's polls; a program still running then is
// stopped, so no half-written archive is left growing. Extraction goes into a staging
// directory that is checked (no links, within the size limit) before its files are moved
// into the target. Listing uses the built-in reader.
#pragma once

#include "archive/Archiver.h"

namespace ism {

class ExternalArchiver final : public Archiver {
 public:
  explicit ExternalArchiver(ArchiverConfig config);

  ArchiverResult add(const AddJob& job, const WaitPlan& wait) override;
  ArchiverResult extract(const ExtractJob& job, const WaitPlan& wait) override;
  std::optional<std::vector<ArchiveMember>> list(const QString& archive, QString* error) override;
  bool built_in() const override { return false; }

 private:
  ArchiverResult run(const QStringList& args, const WaitPlan& wait);

  ArchiverConfig config_;
};

}  // namespace ism
