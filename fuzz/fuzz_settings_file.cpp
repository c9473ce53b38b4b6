// Feeds arbitrary bytes to the settings file reader; whatever it accepted must survive being
// written and read again unchanged.
#include <cstdint>
#include <cstdlib>

#include "settings/Settings.h"
#include "settings/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ism::Globals g;
  ism::parse_settings(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                      g);
  // Hashing plain passwords costs tens of milliseconds; the round trip is checked without them.
  if (g.SPR_passw.is_plain() || g.SPR_analis.is_plain() || g.SPR_passwe.is_plain()) return 0;
  const auto bytes = ism::format_settings(g);
  if (!bytes.ok()) std::abort();
  ism::Globals back;
  const auto r = ism::parse_settings(*bytes, back);
  if (r.lines_skipped != 0 || back.other_settings.size() != g.other_settings.size()) std::abort();
  for (const ism::SettingSpec& s : ism::settings_catalogue()) {
    const bool same = std::visit(
        [&](auto m) {
          if constexpr (std::is_same_v<decltype(m), ism::HashedPassword ism::Globals::*>)
            return (back.*m).stored_form() == (g.*m).stored_form();
          else
            return back.*m == g.*m;
        },
        s.member);
    if (!same) std::abort();
  }
  return 0;
}
