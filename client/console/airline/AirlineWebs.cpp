/*
 * Owns the shop objects and finds them by section name or by position. kShops holds the addresses
 * of the global pointers, so creating and freeing through it changes the globals themselves. Its
 * order must match Setting.Airlines, because one index picks both the shop and its settings.
 */
#include "console/airline/AirlineWebs.h"

#include "console/airline/AirlineWeb.h"
#include "console/settings/GlobalSetting.h"

TAirlineWeb *AirlineWebMU = nullptr, *AirlineWebCZ = nullptr, *AirlineWebCA = nullptr,
            *AirlineWebHU = nullptr, *AirlineWebZH = nullptr, *AirlineWebFM = nullptr,
            *AirlineWebKN = nullptr, *AirlineWebSC = nullptr, *AirlineWeb3U = nullptr,
            *AirlineWebHO = nullptr, *AirlineWebPN = nullptr;

namespace {

// In the reading order of the sections.
TAirlineWeb** const kShops[kAirlineCount] = {&AirlineWebMU, &AirlineWebCZ, &AirlineWebCA, &AirlineWebHU,
                                             &AirlineWebZH, &AirlineWebFM, &AirlineWebKN, &AirlineWebSC,
                                             &AirlineWeb3U, &AirlineWebHO, &AirlineWebPN};

}  // namespace

void CreateAirlineWebs() {
    for (int i = 0; i < kAirlineCount; ++i)
        if (!*kShops[i]) *kShops[i] = new TAirlineWeb(Setting.Airlines[i]);
}

void FreeAirlineWebs() {
    for (TAirlineWeb** shop : kShops) {
        // The shops have no QObject parent, so they are freed here; the null afterwards lets
        // CreateAirlineWebs make them again.
        delete *shop;
        *shop = nullptr;
    }
}

TAirlineWeb* AirlineWebForSection(const QByteArray& section) {
    for (int i = 0; i < kAirlineCount; ++i)
        if (Setting.Airlines[i].Section.compare(section, Qt::CaseInsensitive) == 0) return *kShops[i];
    return nullptr;
}

TAirlineWeb* AirlineWebAt(int index) {
    return index >= 0 && index < kAirlineCount ? *kShops[index] : nullptr;
}
