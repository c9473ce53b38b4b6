// The reference windows in the application's registry: the command "view_kls" (code, top,
// left, start name, must-choose; opened modally, as the menu does), the window "view_kls" for
// `ism --open view_kls:CODE`, and "ref_list" (the toolbar's "References List").
#pragma once

namespace ism {

class WindowRegistry;

void register_references(WindowRegistry& registry);

}  // namespace ism
