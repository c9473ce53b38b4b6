// The windows of the documents subsystem, registered with the application object.
#pragma once

namespace ism {

class WindowRegistry;

// "ism": the documents window. With `--base N --section M` on the command line it shows that
// base and section after opening.
void register_documents_windows(WindowRegistry& registry);

}  // namespace ism
