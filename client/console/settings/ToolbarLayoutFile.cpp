/*
 * Stores a tool bar's item order and visibility in an INI section and reads them back, both
 * directions building the numbered keys with Key.
 */
#include "console/settings/ToolbarLayoutFile.h"

#include "console/base/IniFile.h"

namespace {

QByteArray Key(const char* prefix, int index) {
    return prefix + QByteArray::number(index);
}

}  // namespace

QList<TToolbarLayoutItem> ReadToolbarLayout(const TIniFile& ini, const QByteArray& section) {
    // A negative count makes the loop run zero times.
    const int count = qMin(ini.ReadInteger(section, "Count", 0), kMaxToolbarLayoutItems);
    QList<TToolbarLayoutItem> items;
    for (int i = 1; i <= count; ++i) {
        const QByteArray name = ini.ReadString(section, Key("Item", i), {});
        if (!name.isEmpty()) items.append({name, ini.ReadBool(section, Key("Visible", i), true)});
    }
    return items;
}

void WriteToolbarLayout(TIniFile& ini, const QByteArray& section, const QList<TToolbarLayoutItem>& items) {
    // Without erasing first, a shorter list would leave the higher-numbered keys of the old one
    // behind.
    ini.EraseSection(section);
    ini.WriteInteger(section, "Count", int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        ini.WriteString(section, Key("Item", i + 1), items[i].Name);
        ini.WriteBool(section, Key("Visible", i + 1), items[i].Visible);
    }
}
