// The windows and commands of keyword search, the PDF library and the full-text search,
// registered with the application object: "findList" (mode "ADM" or "FIND"), "PdfList" ("ADM",
// "FIND", "FIND_AB"), the command "find_det" with the tree's owner ("ISM" or "PDFLIST") and
// the command "ed_seek".
#pragma once

#include <functional>

namespace ism {

class AppHost;
class WindowRegistry;

// save_settings writes the installation's settings file (the library window remembers the
// libraries it opened).
void register_search_windows(WindowRegistry& registry, std::function<void(AppHost&)> save_settings);

}  // namespace ism
