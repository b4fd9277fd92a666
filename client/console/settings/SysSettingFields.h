#pragma once

#include "console/settings/GlobalSetting.h"
#include "console/settings/SysSettingControls.h"

#include <QByteArray>

#include <array>
#include <span>
#include <variant>

// How a field of the settings dialog is shown, checked and taken.
enum class TSysSettingFieldKind {
    Text,         // an edit or combo box with the setting's text
    TrimmedText,  // the same, taken without the blanks around it
    Number,       // an edit with a whole-number setting
    Secret,       // a password edit: the stored secret changes only when something else is typed
    Switch,       // a check box
    Position,     // a spin edit; a stored position outside its range widens the range
    Item,         // a radio group's item index; -1 (no item checked) keeps the setting
    Word,         // two radio buttons for a word setting ("IAX" or "SIP"), compared ignoring case
    Codec,        // the codec buttons, named after the codecs
    LocalRelay,   // the local relay switch: on only with a local host, and then availability mode 2
    FlightRows,   // the flight-row count: shows the count in effect, takes the one for the next start
};

// What "确定" checks of a changed value: a port (1-65535), a whole number from Min to Max, or a text of at
// most Max characters.
enum class TSysSettingLimit { None, Port, Range, Length };

// The words of a Word field: the setting when its control is checked and when the other one is, and what
// taking a real change tells.
struct TSysSettingWords {
    const char* On;
    const char* Off;
    const char* OffControl;
    bool TSysSettingTaken::*Changed;
};

// One field of the settings dialog: its page, its control, the value the control holds, the setting it
// shows and takes, and its check. The fields are listed in page order, the order the dialog shows them,
// checks them and takes them.
struct TSysSettingField {
    using V = TSysSettingValues;
    using S = TGlobalSetting;

    const char* Page;     // UTF-8
    const char* Control;  // the control's object name; a radio group's items are Control0, Control1 ...
    TSysSettingFieldKind Kind;
    std::variant<QByteArray V::*, int V::*, bool V::*> Value;
    std::variant<QByteArray S::*, int S::*, bool S::*, TStoredSecret S::*> Setting;
    TSysSettingLimit Limit = TSysSettingLimit::None;
    int Min = 0, Max = 0;
    const char* Caption = nullptr;  // UTF-8: how a refusal names the field
    const TSysSettingWords* Words = nullptr;
};

// The dialog's fields but the airline groups, in page order.
std::span<const TSysSettingField> SysSettingFields();

// The codecs the phone page offers, the first one also for a setting that names none of them.
constexpr std::array<const char*, 4> kSysSettingCodecs = {"GSM", "ILIBC", "G711A", "G711U"};
