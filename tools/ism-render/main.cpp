// ism-render: the renderer helper. A resident process that converts word-processor and
// spreadsheet documents to PDF for the program's viewers, reports and search, so that
// LibreOffice's start (about a second) is paid once per run rather than once per page, and so
// that a document that crashes or hangs LibreOffice takes down only this process.
//
// It hosts LibreOfficeKit (the in-process API of LibreOffice) with a private profile; when
// LibreOfficeKit cannot be loaded, or with --no-kit, each conversion runs
// "soffice --headless --convert-to pdf" under the same private profile instead.
// The protocol on stdin/stdout is described in src/platform/RenderHelperProcess.h; the
// parent enforces the time limit per document, this process its own memory limit.
#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKitInit.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int g_out = 1;  // the protocol channel; LibreOffice's own chatter goes to stderr

void answer(const json& j) {
  const std::string line = j.dump() + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(g_out, line.data() + done, line.size() - done);
    if (n <= 0) std::exit(1);
    done += static_cast<size_t>(n);
  }
}

std::string file_url(const std::string& path) {
  const std::string abs = fs::absolute(path).lexically_normal().string();
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : abs) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

struct Options {
  std::string profile;
  std::string program_dir = "/usr/lib/libreoffice/program";
  std::string soffice = "soffice";
  bool no_kit = false;
  long memory_mb = 0;
};

// Runs argv and waits; the child dies with this process (the parent kills our process group
// on a time-out, and the death signal covers a child that left it).
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(2, 1);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

json convert_with_soffice(const Options& o, const std::string& input, const std::string& output) {
  const fs::path out_dir = fs::path(output).parent_path() / ".soffice-out";
  std::error_code ec;
  fs::remove_all(out_dir, ec);
  fs::create_directories(out_dir, ec);
  const int rc = run({o.soffice, "--headless", "--norestore", "--nologo", "--nolockcheck",
                      "-env:UserInstallation=" + file_url(o.profile + "/soffice"), "--convert-to",
                      "pdf", "--outdir", out_dir.string(), input});
  const fs::path produced = out_dir / (fs::path(input).stem().string() + ".pdf");
  if (rc != 0 || !fs::exists(produced)) {
    fs::remove_all(out_dir, ec);
    return {{"ok", false}, {"message", "LibreOffice cannot read the document."}};
  }
  fs::rename(produced, output, ec);
  fs::remove_all(out_dir, ec);
  if (ec) return {{"ok", false}, {"message", "The rendered document cannot be stored."}};
  return {{"ok", true}};
}

json convert_with_kit(lok::Office& office, const std::string& input, const std::string& output) {
  std::unique_ptr<lok::Document> doc(office.documentLoad(file_url(input).c_str()));
  if (!doc) {
    char* err = office.getError();
    std::string why = err ? err : "";
    if (err) office.freeError(err);
    std::cerr << "ism-render: cannot load " << input << ": " << why << "\n";
    return {{"ok", false}, {"message", "LibreOffice cannot read the document."}};
  }
  if (!doc->saveAs(file_url(output).c_str(), "pdf")) {
    return {{"ok", false}, {"message", "LibreOffice cannot convert the document to PDF."}};
  }
  return {{"ok", true}};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{"ism-render: converts documents to PDF for the ISM program"};
  app.add_option("--profile", o.profile, "private LibreOffice profile directory")->required();
  app.add_option("--program-dir", o.program_dir, "LibreOffice's program directory");
  app.add_option("--soffice", o.soffice, "the soffice program of the fallback");
  app.add_flag("--no-kit", o.no_kit, "convert through soffice only");
  app.add_option("--memory-mb", o.memory_mb, "address-space limit in MB");
  CLI11_PARSE(app, argc, argv);

  // Our process group, so that the parent can end us together with any soffice we started.
  setpgid(0, 0);
  // The protocol keeps the original stdout; everything else printed goes to stderr.
  g_out = dup(1);
  dup2(2, 1);
#ifndef __SANITIZE_ADDRESS__
  if (o.memory_mb > 0) {
    struct rlimit lim {};
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(o.memory_mb) << 20;
    setrlimit(RLIMIT_AS, &lim);
  }
#endif
  std::error_code ec;
  fs::create_directories(o.profile, ec);

  std::unique_ptr<lok::Office> office;
  if (!o.no_kit && (fs::exists(fs::path(o.program_dir) / "libsofficeapp.so") ||
                    fs::exists(fs::path(o.program_dir) / "libmergedlo.so")))
    office.reset(lok::lok_cpp_init(o.program_dir.c_str(), file_url(o.profile + "/kit").c_str()));
  answer({{"ready", true}, {"engine", office ? "kit" : "soffice"}});

  std::string line;
  while (std::getline(std::cin, line)) {
    json req = json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object()) continue;
    const int id = req.value("id", 0);
    const std::string input = req.value("input", "");
    const std::string output = req.value("output", "");
    json res;
    if (input.empty() || output.empty() || !fs::exists(input))
      res = {{"ok", false}, {"message", "The document to render is missing."}};
    else
      res = office ? convert_with_kit(*office, input, output)
                   : convert_with_soffice(o, input, output);
    res["id"] = id;
    answer(res);
  }
  // LibreOfficeKit's own shutdown is slow and sometimes crashes; the documents are closed and
  // the profile is written, so the process just ends.
  _exit(0);
}
