// The search windows' tests: a demo installation (with its PDF library) in a temporary
// folder and a small application host that opens the registered windows by name, as the
// application object does, with a scripted prompter.
#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include "data/DataEnv.h"
#include "documents/ui/DocumentsWindows.h"
#include "installation/Installation.h"
#include "platform/ScriptedPrompter.h"
#include "search/DemoLibrary.h"
#include "search/ui/SearchWindows.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism::test {

// Keeps at most one window for each name, with the names lowered so that "PdfList" and "pdflist"
// are the same window. The globals and the prompter are held by reference and must outlive the
// host.
class SearchHost final : public AppHost {
 public:
  SearchHost(Globals& g, ScriptedPrompter& prompter) : g_(g), prompter_(prompter) {
    register_documents_windows(registry_);
    // Instead of saving settings, the callback counts the requests, which a test can then compare.
    register_search_windows(registry_, [this](AppHost&) { ++settings_saved; });
  }
  // The windows were given this host when they were made, so they are closed while its members
  // still exist.
  ~SearchHost() override { releaseMasFrm(forms_.keys()); }

  Globals& globals() override { return g_; }
  Prompter& prompter() override { return prompter_; }
  const Clock& clock() const override { return clock_; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  // With close set, the window is released and null returned. Otherwise an open window is returned
  // unchanged, with mode ignored, and a new one is made only if the name is registered; an unknown
  // name gives null.
  QWidget* DoSinglForm(const QString& name, bool close, const QString& mode) override {
    const QString key = name.toLower();
    if (close) {
      releaseMasFrm({name});
      return nullptr;
    }
    if (QWidget* w = form(name)) return w;
    const WindowFactory* make = registry_.window(name);
    if (!make) return nullptr;
    QWidget* w = (*make)(*this, mode);
    if (w) forms_.insert(key, w);
    return w;
  }
  QWidget* form(const QString& name) const override { return forms_.value(name.toLower()); }
  void releaseMasFrm(const QStringList& names) override {
    for (const QString& n : names)
      if (QPointer<QWidget> w = forms_.take(n.toLower())) {
        w->close();
        delete w;
      }
  }
  WindowRegistry& registry() override { return registry_; }
  void prev_close(bool) override {}
  bool can_close() const override { return true; }
  QWidget* dialog_parent() const override { return nullptr; }
  void helpcall() override {}
  const QMap<QString, QString>& start_options() const override { return options_; }

  int settings_saved = 0;

 private:
  Globals& g_;
  ScriptedPrompter& prompter_;
  SystemClock clock_;
  WindowRegistry registry_;
  QMap<QString, QPointer<QWidget>> forms_;
  QMap<QString, QString> options_;
};

class SearchInstallation {
 public:
  // The globals are filled in by creating the installation, so the host and the environment are
  // built last, on the finished values.
  SearchInstallation() {
    InstallationOptions options;
    options.root = dir_.path() + QStringLiteral("/ism");
    options.demo = true;
    options.demo_extras = fill_demo_library;
    Installation installation(prompter, clock_);
    const auto st = installation.create(options);
    EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error().message);
    g = installation.globals();
    // At this level korv_editlibr_for() gives "YES"; the library test lowers it to 5 and gets an
    // empty string.
    g.user_rht = 7;
    root = options.root;
    host = std::make_unique<SearchHost>(g, prompter);
    env = std::make_unique<DataEnv>(DataEnv{g, ws, prompter, clock_, pause_, nullptr});
  }

  // The order of the members matters. They are destroyed from the last to the first: the
  // environment and the host with its windows go while the globals and the prompter they use still
  // exist, and the temporary folder goes at the very end.
  QTemporaryDir dir_;
  SystemClock clock_;
  Pause pause_;
  QString root;
  Globals g;
  Workspace ws;
  ScriptedPrompter prompter;
  std::unique_ptr<SearchHost> host;
  std::unique_ptr<DataEnv> env;
};

// Each test gets an installation of its own, so it may add and delete freely without disturbing
// the next one.
class SearchFixture : public ::testing::Test, public SearchInstallation {};

}  // namespace ism::test
