/*
 * Opens the data session, then the library on that session's environment, and hands both back
 * together so the environment lives as long as the library.
 */
#include "cmd_library_env.h"

namespace ism::admin {

int fail_with(const xbase::Error& error) { return fail(QString::fromStdString(error.message)); }

std::unique_ptr<LibrarySession> open_library(Context& ctx, const QString& dir, bool create) {
  auto s = std::make_unique<LibrarySession>();
  s->data = open_data_session(ctx);
  if (!s->data) return nullptr;
  s->library = std::make_unique<Library>(*s->data->env);
  const xbase::Status st = create ? s->library->create(dir) : s->library->open(dir);
  if (!st.ok()) {
    fail_with(st.error());
    // Returning drops the session too.
    return nullptr;
  }
  return s;
}

}  // namespace ism::admin
